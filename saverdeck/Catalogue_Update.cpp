/*
 * Steps a catalogue update as a small state machine: Next hands out one request at a time, and
 * Result applies to the request the last Next returned. Step_ moves from Catalogue to
 * Catalogue_Sent, then Entries, then Done, while Entry_ and File_ mark where the visit stands, so
 * each call to Next resumes just after the last request. The entry list is read from disk only
 * after the catalogue request has ended, so a freshly fetched catalogue is the one whose entries
 * are visited.
 */
#include "saverdeck/Catalogue_Update.h"

#include "saverdeck/Catalogue_Names.h"
#include "saverdeck/Deck_Catalogue.h"
#include "saverdeck/Deck_Pictures.h"

const char* const Update_Missing_Head = "dunmere-orb";

Update_Plan::Update_Plan(const Deck_Folders& folders, std::function<bool(const std::string&)> exists)
    : Folders_(folders), Exists_(std::move(exists)) {}

void Update_Plan::Read_Entries() {
  const Deck_Catalogue catalogue =
      Read_Catalogue(Folders_.Data_Path + "global.xml", &Refused_, Catalogue_Failed_ ? nullptr : Update_Missing_Head);
  for (const Catalogue_Entry& entry : catalogue.Entries) Heads_.push_back(entry.Head);
}

std::optional<Update_Request> Update_Plan::Next() {
  // Last_ is cleared so that a Result after the final nullopt changes nothing.
  Last_.reset();
  if (Step_ == Step::Catalogue) {
    Step_ = Step::Catalogue_Sent;
    Last_ = Update_Request{Update_Kind::Catalogue, Catalogue_Target(), Folders_.Data_Path + "global.xml",
                           Catalogue_Max_Bytes};
    return Last_;
  }
  if (Step_ == Step::Catalogue_Sent) {
    // The catalogue's request has ended either way: go on with the copy on disk.
    Read_Entries();
    Step_ = Step::Entries;
  }
  while (Step_ == Step::Entries && Entry_ < Heads_.size()) {
    const std::string& head = Heads_[Entry_];
    if (File_ == 0) {
      // File_ moves past the description before the check, so the next call resumes at screenshot
      // 1 whether or not the description was requested.
      File_ = 1;
      const std::string path = Description_File(Folders_.Txt_Path, head);
      if (!Exists_(path)) {
        Last_ = Update_Request{Update_Kind::Description, Description_Target(head), path, Description_Max_Bytes};
        return Last_;
      }
    }
    while (File_ <= 3) {
      // File_ is advanced before returning, so the next call goes on with screenshot k + 1.
      const int k = File_++;
      const std::string path = Screenshot_File(Folders_.Screens_Path, head, k);
      if (!Exists_(path)) {
        Last_ = Update_Request{Update_Kind::Screenshot, Screenshot_Target(head, k), path, Screenshot_Max_Bytes};
        return Last_;
      }
    }
    ++Entry_;
    File_ = 0;
  }
  Step_ = Step::Done;
  return std::nullopt;
}

void Update_Plan::Result(bool ok) {
  // A success changes nothing, since the plan already points past that request.
  if (ok || !Last_) return;
  switch (Last_->Kind) {
    case Update_Kind::Catalogue:
      Catalogue_Failed_ = true;  // the update goes on with the copy on disk
      break;
    case Update_Kind::Description:
      Step_ = Step::Done;  // no further entries are visited
      break;
    case Update_Kind::Screenshot:
      File_ = 4;  // the entry's other screenshots are skipped
      break;
  }
}
