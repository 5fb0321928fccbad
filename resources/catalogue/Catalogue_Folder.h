// Catalogue_Folder: how the build-time tools of this folder (the
// demonstration catalogue and its server's web root) put a folder they make
// in place: whole or not at all. Single-threaded.
#pragma once

#include <filesystem>
#include <functional>
#include <system_error>

// Makes the folder `out` anew: `make` fills `out` + ".new" (made empty
// first), which then takes the place of `out`. When `make` throws, the
// half-made folder is removed and `out` stays as it was.
inline void Catalogue_Replace_Folder(const std::filesystem::path& out,
                                     const std::function<void(const std::filesystem::path& fresh)>& make) {
  std::filesystem::path fresh = out;
  fresh += ".new";
  std::filesystem::remove_all(fresh);
  std::filesystem::create_directories(fresh);
  try {
    make(fresh);
  } catch (...) {
    std::error_code ignored;  // the half-made folder is of no use; the error says why
    std::filesystem::remove_all(fresh, ignored);
    throw;
  }
  std::filesystem::remove_all(out);
  std::filesystem::rename(fresh, out);
}
