// Catalogue_Names: how the manager names the catalogue's entries: the key
// suffix of an entry number (Two_Digits), the filter every file stem
// passes before it names a file, the per-entry file names, the order
// address, and the figures of the Sys info page as they are shown.
//
// A catalogue comes from a server: a stem ("head_NN") becomes part of file
// names in the data folders, so one holding a path separator, "..", a
// control character or anything outside letters, digits, '-', '_', '.' and
// ' ' is refused and never reaches the file system. Pure functions; GUI
// thread or any.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

// The key suffix of entry n (0 .. 255): "01" .. "09", then "10", "99", "100", "255".
std::string Two_Digits(uint8_t n);
// Whether a catalogue stem may name files: 1 .. 200 bytes of letters,
// digits, '-', '_', '.' and ' ', not "." or "..", holding no "..". When not,
// *why (if given) says what is wrong.
bool Catalogue_Stem_Allowed(std::string_view stem, std::string* why = nullptr);
// The files of an entry's stem in their folders.
std::string Description_File(const std::string& txt_path, const std::string& head);
std::string Screenshot_File(const std::string& screens_path, const std::string& head, int k);  // k = 1, 2, 3
// The requests for the catalogue server: the catalogue, an entry's
// description and screenshot k, and an installer. Names go into the path
// percent-encoded; they have passed Catalogue_Stem_Allowed.
std::string Catalogue_Target();
std::string Description_Target(const std::string& head);
std::string Screenshot_Target(const std::string& head, int k);
std::string Installer_Target(const std::string& file);
// The order page of item `id` for entry `head`; both are percent-encoded
// outside the URL's unreserved characters.
std::string Order_Address(const std::string& id, const std::string& head);
// The maker's two help pages, opened one after the other.
extern const char* const Help_Address_1;
extern const char* const Help_Address_2;

// The Sys info page's memory figures: bytes as whole megabytes of 1000000
// bytes (2147483648 -> "2147 Mb").
std::string Megabytes_Label(uint64_t bytes);
