// Saver_Run: how the build-time tools run the saver to take pictures of its
// show (the demonstration catalogue's screenshots, the help page's frames):
// deterministic offscreen runs with an install folder and user folders of
// their own in a temporary folder (the tree's Plugins/ linked in), so nothing
// of the user's and nothing in the tree is read or written. Without a display
// the saver draws through Mesa's surfaceless EGL. Build-time tools;
// single-threaded.
#pragma once

#include <chrono>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

// A temporary folder (under the system's temporary folder, its name starting
// with `prefix`) that is removed with everything in it.
struct Saver_Work_Folder {
  std::filesystem::path Path;
  explicit Saver_Work_Folder(const std::string& prefix);
  ~Saver_Work_Folder();
  Saver_Work_Folder(const Saver_Work_Folder&) = delete;
  Saver_Work_Folder& operator=(const Saver_Work_Folder&) = delete;
};

// The saver's own install folder `work`/install (the tree's Plugins/ beside
// `program` linked in) with a key store naming it and user folders under
// `work`. Returns the environment changes of the runs: no display, software
// GL, that key store and those folders.
std::map<std::string, std::string> Saver_Run_Folders(const std::string& program, const std::filesystem::path& work);

// Writes `bytes` to `path` as they are; throws when it cannot.
void Saver_Run_Write_File(const std::filesystem::path& path, const std::string& bytes);

// Runs the saver with `args` and the environment changed by `changes` (an
// empty value removes the variable), its output going to the file `log`.
// Throws when it cannot start, does not end within `limit` (it is then
// killed), or ends with an error; the message then holds what the saver wrote.
void Saver_Run(const std::string& program, const std::vector<std::string>& args,
               const std::map<std::string, std::string>& changes, const std::filesystem::path& log,
               std::chrono::seconds limit);
