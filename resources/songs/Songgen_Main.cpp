// glowsaver_songgen: makes the screensaver's four theme songs. Run by the
// build as
//   glowsaver_songgen TREE
// it writes TREE/Plugins/"Song theme1.dmt" .. "Song theme4.dmt". The songs
// are made on two threads; their bytes do not depend on the threads. A song
// whose bytes are the same as the file already there is not written again
// (only its time is brought up to date, so the build sees it as made); a
// changed one goes to a temporary file that is renamed over the old one.
// On any failure it prints the reason, leaves the old files as they were and
// exits with status 1.
#include <atomic>
#include <cstdio>
#include <exception>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <system_error>
#include <thread>
#include <vector>

#include "resources/songs/Song_Ogg_Writer.h"
#include "resources/songs/Song_Themes.h"

namespace {

struct Songgen_Song {
  const char* File;
  std::vector<uint8_t> (*Make)(std::string* error);
};

std::vector<uint8_t> Songgen_Module(Song_Xm_Module (*theme)(), std::string* error) {
  return Song_Xm_Write(theme(), error);
}

std::vector<uint8_t> Songgen_Ogg(Song_Rendered (*theme)(), uint32_t serial, std::string* error) {
  Song_Rendered song = theme();
  return Song_Ogg_Encode(song.Frames, song.Rate, serial, error);
}

// The theme songs under the names the saver's music list uses.
const Songgen_Song Songgen_Songs[] = {
    {"Song theme1.dmt", [](std::string* e) { return Songgen_Module(Song_Theme_1, e); }},
    {"Song theme2.dmt", [](std::string* e) { return Songgen_Ogg(Song_Theme_2, 0x676C6F02u, e); }},
    {"Song theme3.dmt", [](std::string* e) { return Songgen_Module(Song_Theme_3, e); }},
    {"Song theme4.dmt", [](std::string* e) { return Songgen_Ogg(Song_Theme_4, 0x676C6F04u, e); }},
};

bool Songgen_Same_Bytes(const std::filesystem::path& path, const std::vector<uint8_t>& bytes) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return false;
  std::vector<uint8_t> old((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  return old == bytes;
}

bool Songgen_Store(const std::filesystem::path& path, const std::vector<uint8_t>& bytes, std::string* error) {
  std::error_code ec;
  if (Songgen_Same_Bytes(path, bytes)) {
    std::filesystem::last_write_time(path, std::filesystem::file_time_type::clock::now(), ec);
    if (ec) *error = "cannot touch " + path.string() + ": " + ec.message();
    return !ec;
  }
  std::filesystem::path temporary = path;
  temporary += ".part";
  {
    std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    out.close();
    if (!out) {
      *error = "cannot write " + temporary.string();
      std::filesystem::remove(temporary, ec);
      return false;
    }
  }
  std::filesystem::rename(temporary, path, ec);
  if (ec) {
    *error = "cannot rename " + temporary.string() + ": " + ec.message();
    std::filesystem::remove(temporary, ec);
    return false;
  }
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: glowsaver_songgen <install tree>\n");
    return 2;
  }
  const std::filesystem::path plugins = std::filesystem::path(argv[1]) / "Plugins";
  std::error_code ec;
  std::filesystem::create_directories(plugins, ec);
  if (ec) {
    std::fprintf(stderr, "glowsaver_songgen: cannot make %s: %s\n", plugins.c_str(), ec.message().c_str());
    return 1;
  }

  constexpr size_t count = std::size(Songgen_Songs);
  std::vector<std::vector<uint8_t>> bytes(count);
  std::vector<std::string> errors(count);
  std::atomic<size_t> next{0};
  auto worker = [&] {
    for (size_t i; (i = next++) < count;) {
      try {
        bytes[i] = Songgen_Songs[i].Make(&errors[i]);
        if (bytes[i].empty() && errors[i].empty()) errors[i] = "nothing made";
      } catch (const std::exception& e) {
        errors[i] = e.what();
      }
    }
  };
  std::thread helper(worker);
  worker();
  helper.join();

  for (size_t i = 0; i < count; ++i) {
    if (!errors[i].empty()) {
      std::fprintf(stderr, "glowsaver_songgen: %s: %s\n", Songgen_Songs[i].File, errors[i].c_str());
      return 1;
    }
  }
  for (size_t i = 0; i < count; ++i) {
    std::string error;
    if (!Songgen_Store(plugins / Songgen_Songs[i].File, bytes[i], &error)) {
      std::fprintf(stderr, "glowsaver_songgen: %s\n", error.c_str());
      return 1;
    }
  }
  return 0;
}
