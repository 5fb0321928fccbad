// Fuzz target: the user's ~/.xscreensaver and XScreenSaver's app-defaults
// file (any bytes: the user edits the first by hand, and both are read to
// add and take out glowsaver's entry). The input is split at its first NUL
// byte into the user file and the app-defaults file; without a NUL, a small
// app-defaults list stands in.
//
// Besides the sanitizers' watch, it checks what the edits promise: adding
// accepts every text (it holds no NUL) whose list XScreenSaver can run,
// only inserts bytes, puts our entry
// at the end of the list in use and nothing else, and changes nothing the
// second time; removing what was added gives the input back byte for byte
// when it had no entry of ours; removing leaves no entry of ours and
// changes nothing the second time.
#include "Fuzz_Support.h"

#include "platform/Screensaver_Registration.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace {

constexpr std::string_view Program = "/opt/glow saver/glowsaver";

constexpr std::string_view Stand_In_App_Defaults =
    "*programs:\t\\\n"
    "\t\t\t\tmaze --root\t\\n\\\n"
    "- GL: \t\t\t\tsuperquadrics --root\t\\n\n";

bool Has_Ours(const std::vector<Screensaver_Hack>& list) {
  for (const auto& hack : list)
    if (Screensaver_Hack_Runs(hack, Program)) return true;
  return false;
}

bool Inserted_Only(std::string_view before, std::string_view after) {
  if (after.size() <= before.size()) return false;
  size_t prefix = 0;
  while (prefix < before.size() && before[prefix] == after[prefix]) ++prefix;
  return after.substr(after.size() - (before.size() - prefix)) == before.substr(prefix);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view input(reinterpret_cast<const char*>(data), size);
  const size_t split = input.find('\0');
  const std::string_view user = input.substr(0, split);
  const std::string_view defaults = split == std::string_view::npos ? Stand_In_App_Defaults : input.substr(split + 1);

  const auto before = Screensaver_Effective_List(user, defaults);
  const bool had_ours = Has_Ours(before);

  const auto added = Screensaver_Add_Entry(user, defaults, Program);
  if (!added.Ok) {
    // Allowed only for a list XScreenSaver cannot run either: an entry
    // without a command (a lone "-", a pretty name whose quote is not
    // closed) is where a line end cannot move without changing the entry.
    bool unusable = false;
    for (const auto& hack : before) unusable = unusable || hack.Command.empty();
    Fuzz_Check(unusable, "adding accepts every text without a NUL byte whose list has commands");
    Fuzz_Check(!added.Error.empty() && added.Text == user, "a refused addition says why and keeps the text");
  }
  if (added.Ok && added.Changed) {
    Fuzz_Check(!had_ours, "adding changes nothing when the list has our entry");
    Fuzz_Check(Inserted_Only(user, added.Text), "adding only inserts bytes");
    auto expected = before;
    expected.push_back({true, "", "Glowsaver", "'/opt/glow saver/glowsaver' --root"});
    Fuzz_Check(Screensaver_Effective_List(added.Text, defaults) == expected, "adding appends our entry alone");
    const auto again = Screensaver_Add_Entry(added.Text, defaults, Program);
    Fuzz_Check(again.Ok && !again.Changed, "adding twice changes nothing the second time");
    const auto removed = Screensaver_Remove_Entry(added.Text, defaults, Program);
    Fuzz_Check(removed.Ok && removed.Text == user, "removing what was added gives the input back");
  } else if (added.Ok) {
    Fuzz_Check(had_ours && added.Text == user, "adding changes the text unless the list has our entry");
  }

  const auto removed = Screensaver_Remove_Entry(user, defaults, Program);
  if (!removed.Ok) {
    Fuzz_Check(!removed.Error.empty() && removed.Text == user, "a refused removal says why and keeps the text");
    return 0;
  }
  const auto user_list_after = Screensaver_Effective_List(removed.Text, std::nullopt);
  Fuzz_Check(!Has_Ours(user_list_after), "removing leaves no entry of ours in the user's list");
  const auto again = Screensaver_Remove_Entry(removed.Text, defaults, Program);
  Fuzz_Check(again.Ok && !again.Changed, "removing twice changes nothing the second time");
  return 0;
}
