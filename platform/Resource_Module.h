// Resource_Module: read access to a module of named, typed resources — the
// resource library "ServiceFullSet.bioTarvik" and the add-on skin packs
// (".dtexx"). A module is a zip archive whose entries are stored as
// "TYPE/NAME" ("SWF/Flash_01", "JPEG/Texx_01", "TXT_DATA/txt_001", ...).
//
// Owns the open archive and an index built once at Open: the lower-cased
// "type/name" key of every entry, so that lookups of type and name ignore
// ASCII case as the programs expect. Entries whose name has no "TYPE/" part,
// and folder entries, are not resources and are left out of the index.
//
// Called by the program entry (opening the library), the launch form and the
// scene set-up (pictures, outlines, texts), the preview's movie fallback and
// the settings dialog's skin pages. GUI thread only: an open module is not
// safe to use from two threads at once.
//
// A damaged archive never takes the program down: Open reports why it could
// not read the file, and Read gives no bytes for an entry whose data is
// truncated or fails its checksum. Nor does a hostile one: an entry larger
// than Resource_Entry_Max_Bytes, by the archive's word or by what it inflates
// to, is refused like a damaged one before it can fill the memory.
#pragma once

#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

struct zip; // the archive handle of the zip library

// The largest entry a module may hold: far above any picture, movie or text
// the programs load (their pictures are a few megabytes at most).
inline constexpr uint64_t Resource_Entry_Max_Bytes = 64ull << 20;

class Resource_Module {
 public:
  // Opens a module file; returns null and sets *error (if given) to a readable reason when
  // the file is missing or is not a valid archive.
  static std::unique_ptr<Resource_Module> Open(const std::string& path, std::string* error = nullptr);
  ~Resource_Module();
  Resource_Module(const Resource_Module&) = delete;
  Resource_Module& operator=(const Resource_Module&) = delete;

  bool Has(std::string_view type, std::string_view name) const;
  // Whole entry; std::nullopt when absent or unreadable (a damaged entry, or
  // one past Resource_Entry_Max_Bytes). *error, when given, says which.
  std::optional<std::vector<uint8_t>> Read(std::string_view type, std::string_view name,
                                           std::string* error = nullptr) const;
  std::vector<std::string> Names(std::string_view type) const; // names (as stored) of one type, archive order
  const std::string& Path() const;

 private:
  struct Entry {
    std::string Type_Key; // type, lower-cased
    std::string Name;     // name as stored in the archive
    uint64_t Index;       // entry number in the archive
  };

  Resource_Module(std::string path, zip* archive);

  // The archive is read by one thread at a time (the picture decoders read
  // their pictures on their own threads).
  mutable std::mutex Reading_;

  std::string Path_;
  zip* Archive_;                                  // owned; closed by the destructor
  std::vector<Entry> Entries_;                    // resources in archive order
  std::unordered_map<std::string, size_t> Index_; // "type/name" lower-cased -> Entries_ position
};
