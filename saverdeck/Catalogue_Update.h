// Catalogue_Update: the order of the requests of a catalogue update. The
// catalogue "global.xml" is always fetched; then, for each entry of the
// catalogue on disk, its description and its three screenshots, each only
// when it is missing. A failed description ends the visit of the entries; a
// failed screenshot skips that entry's other screenshots.
//
// An entry without a stem in the catalogue is fetched under the placeholder
// stem Update_Missing_Head, and a catalogue that is not on disk reads as
// one such entry; but only after the catalogue came: when its request
// failed, the placeholder names nothing the server was seen to offer, so
// only the entries with stems of the copy on disk are visited.
//
// The plan only decides what comes next from what the last request did and
// what is on disk; the update window (Transfer_Form) makes the requests and
// saves the files. Entries whose stem the filter refuses are left out (a
// line each in Refused()). GUI thread.
#pragma once

#include "saverdeck/Deck_Startup.h"

#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <vector>

enum class Update_Kind { Catalogue, Description, Screenshot };

struct Update_Request {
  Update_Kind Kind = Update_Kind::Catalogue;
  std::string Target;      // the path on the server
  std::string Local_Path;  // where the body is saved
  size_t Max_Bytes = 0;    // a larger body is refused
};

// The largest bodies an update takes.
inline constexpr size_t Catalogue_Max_Bytes = 1u << 20;
// The stem an entry without one is fetched under.
extern const char* const Update_Missing_Head;

class Update_Plan {
 public:
  // `exists` tells whether a local file is there.
  Update_Plan(const Deck_Folders& folders, std::function<bool(const std::string&)> exists);
  // The next request; std::nullopt when the update is done.
  std::optional<Update_Request> Next();
  // How the request Next gave last ended: true when its body was complete
  // (saved or, being too short, not), false when it failed.
  void Result(bool ok);
  const std::vector<std::string>& Refused() const { return Refused_; }

 private:
  void Read_Entries();

  Deck_Folders Folders_;
  std::function<bool(const std::string&)> Exists_;
  enum class Step { Catalogue, Catalogue_Sent, Entries, Done } Step_ = Step::Catalogue;
  std::vector<std::string> Heads_;  // the entries' stems, in number order
  size_t Entry_ = 0;                // the entry being visited
  int File_ = 0;                    // 0: its description, 1 .. 3: its screenshots
  std::optional<Update_Request> Last_;
  bool Catalogue_Failed_ = false;  // the catalogue's request failed: no placeholder entries
  std::vector<std::string> Refused_;
};
