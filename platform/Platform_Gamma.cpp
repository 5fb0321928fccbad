#include "platform/Platform_Gamma.h"

#include "platform/File_Lock.h"
#include "platform/Platform_Files.h"
#include "platform/Platform_Process.h"

#include <unistd.h>
#include <xcb/randr.h>
#include <xcb/xcb.h>

#include <atomic>
#include <charconv>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>

namespace {

std::string Display_Name() {
  const char* d = std::getenv("DISPLAY");
  return d ? d : "";
}

// A connection to $DISPLAY with its first screen, closed when it goes.
struct Connection {
  xcb_connection_t* C = nullptr;
  xcb_window_t Root = 0;

  Connection() {
    if (Display_Name().empty()) return;
    int screen_number = 0;
    C = xcb_connect(nullptr, &screen_number);
    if (xcb_connection_has_error(C)) {
      xcb_disconnect(C);
      C = nullptr;
      return;
    }
    xcb_screen_iterator_t it = xcb_setup_roots_iterator(xcb_get_setup(C));
    for (int i = 0; i < screen_number && it.rem; ++i) xcb_screen_next(&it);
    if (it.rem) Root = it.data->root;
    // CRTC gamma came with RandR 1.2.
    auto* version = xcb_randr_query_version_reply(C, xcb_randr_query_version(C, 1, 2), nullptr);
    const bool gamma = version && (version->major_version > 1 || version->minor_version >= 2);
    std::free(version);
    if (!Root || !gamma) Close();
  }
  ~Connection() { Close(); }
  Connection(const Connection&) = delete;
  Connection& operator=(const Connection&) = delete;
  explicit operator bool() const { return C != nullptr; }
  void Close() {
    if (C) xcb_disconnect(C);
    C = nullptr;
  }
};

template <typename Reply> using Reply_Ptr = std::unique_ptr<Reply, decltype(&std::free)>;
template <typename Reply> Reply_Ptr<Reply> Own(Reply* r) { return Reply_Ptr<Reply>(r, &std::free); }

struct Crtc_Area {
  uint32_t Crtc;
  int X, Y, W, H;
};

// The lit CRTCs with their places on the screen.
std::vector<Crtc_Area> Lit_Crtcs(const Connection& x) {
  std::vector<Crtc_Area> lit;
  auto resources = Own(xcb_randr_get_screen_resources_current_reply(
      x.C, xcb_randr_get_screen_resources_current(x.C, x.Root), nullptr));
  if (!resources) return lit;
  const xcb_randr_crtc_t* crtcs = xcb_randr_get_screen_resources_current_crtcs(resources.get());
  const int count = xcb_randr_get_screen_resources_current_crtcs_length(resources.get());
  for (int i = 0; i < count; ++i) {
    auto info = Own(xcb_randr_get_crtc_info_reply(
        x.C, xcb_randr_get_crtc_info(x.C, crtcs[i], resources->config_timestamp), nullptr));
    if (info && info->mode != XCB_NONE && info->width > 0 && info->height > 0)
      lit.push_back({crtcs[i], info->x, info->y, info->width, info->height});
  }
  return lit;
}

void Send_Ramp(xcb_connection_t* c, const Crtc_Ramp& r) {
  xcb_randr_set_crtc_gamma(c, r.Crtc, static_cast<uint16_t>(r.Red.size()), r.Red.data(), r.Green.data(),
                           r.Blue.data());
}

// How long a change or a set-back waits for another run's turn at the
// gamma files, milliseconds (real time: it waits on other processes, which
// hold the lock for one file write and one round trip to the server). Well
// under a second: a run ends within one of SIGTERM, its set-back included.
constexpr int Gamma_Lock_Ms = 300;
// The most bytes a gamma file of Gamma_Max_Crtcs ramps of Gamma_Max_Size
// entries takes ("65535 " per entry, three tables, a CRTC line each).
constexpr size_t Gamma_File_Max_Bytes = Gamma_Max_Crtcs * (3 * Gamma_Max_Size * 6 + 32) + 4096;

// The folder of this run's folder and the other runs' of the user: its
// "gamma-ramps.lock" is the lock of every run's gamma file.
std::string Runs_Folder_Of(std::string run_folder) {
  if (!run_folder.empty()) run_folder.pop_back(); // the "/" at its end
  return run_folder.substr(0, run_folder.rfind('/') + 1);
}

// The ramps that other runs of this display which still run keep to set
// back, read from their gamma files in `runs_folder`. The caller holds the
// lock. A CRTC listed here shows such a run's ramp now, and the ramp kept
// for it is the desktop's.
std::vector<Crtc_Ramp> Ramps_Held_By_Other_Runs(const std::string& runs_folder) {
  std::vector<Crtc_Ramp> held;
  std::error_code ec;
  for (const auto& entry : std::filesystem::directory_iterator(runs_folder, ec)) {
    const std::string name = entry.path().filename().string();
    if (!name.starts_with("run-")) continue;
    const std::string digits = name.substr(4);
    if (digits.empty() || digits.size() > 9 || digits.find_first_not_of("0123456789") != std::string::npos) continue;
    const int64_t pid = std::stoll(digits);
    if (pid == getpid() || !Process_Running(pid)) continue;
    const auto text = Read_File_Capped(entry.path().string() + "/" + Gamma_File_Name, Gamma_File_Max_Bytes, nullptr);
    if (!text) continue; // that run has changed nothing
    auto ramps = Gamma_File_Parse(*text, nullptr);
    if (!ramps || ramps->Display != Display_Name()) continue;
    for (Crtc_Ramp& r : ramps->Crtcs) held.push_back(std::move(r));
  }
  return held;
}

bool Crtc_Held(const std::vector<Crtc_Ramp>& held, uint32_t crtc) {
  for (const Crtc_Ramp& h : held)
    if (h.Crtc == crtc) return true;
  return false;
}

// Reports a lock not had in time; the caller goes on without it.
void Report_Lock(const File_Lock& lock) {
  if (!lock.Error().empty())
    std::fprintf(stderr, "glowsaver: %s; the screen's gamma is handled without it\n", lock.Error().c_str());
}

// What the last Gamma_Change remembered. The emergency path reads it from
// another thread: it is complete before Armed is set, and Armed is taken by
// exchange, so the ramps are set back once, by whichever path comes first.
struct Change_State {
  std::atomic<bool> Armed{false};
  std::vector<Crtc_Ramp> Set_Back;
  std::string File;
  std::string Runs_Folder; // where the other runs' gamma files are, and the lock
  xcb_connection_t* Emergency = nullptr; // kept open while armed
};

Change_State& Change() {
  static Change_State* state = new Change_State(); // never destroyed: the emergency path may still run
  return *state;
}

bool Read_Number(std::string_view& text, uint32_t& value) {
  while (!text.empty() && text.front() == ' ') text.remove_prefix(1);
  auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (ec != std::errc() || end == text.data()) return false;
  text.remove_prefix(static_cast<size_t>(end - text.data()));
  return true;
}

} // namespace

Gamma_Ramps Gamma_Read_All() {
  Gamma_Ramps all;
  all.Display = Display_Name();
  Connection x;
  if (!x) return all;
  for (const Crtc_Area& area : Lit_Crtcs(x)) {
    auto reply = Own(xcb_randr_get_crtc_gamma_reply(x.C, xcb_randr_get_crtc_gamma(x.C, area.Crtc), nullptr));
    if (!reply || reply->size == 0) continue;
    const size_t n = reply->size;
    if (static_cast<size_t>(xcb_randr_get_crtc_gamma_red_length(reply.get())) != n ||
        static_cast<size_t>(xcb_randr_get_crtc_gamma_green_length(reply.get())) != n ||
        static_cast<size_t>(xcb_randr_get_crtc_gamma_blue_length(reply.get())) != n)
      continue;
    Crtc_Ramp ramp;
    ramp.Crtc = area.Crtc;
    const uint16_t* r = xcb_randr_get_crtc_gamma_red(reply.get());
    const uint16_t* g = xcb_randr_get_crtc_gamma_green(reply.get());
    const uint16_t* b = xcb_randr_get_crtc_gamma_blue(reply.get());
    ramp.Red.assign(r, r + n);
    ramp.Green.assign(g, g + n);
    ramp.Blue.assign(b, b + n);
    all.Crtcs.push_back(std::move(ramp));
  }
  return all;
}

std::vector<uint32_t> Gamma_Crtcs_Under(uint32_t x11_window) {
  std::vector<uint32_t> under;
  if (x11_window == 0) return under;
  Connection x;
  if (!x) return under;
  const auto w = static_cast<xcb_window_t>(x11_window);
  auto geometry = Own(xcb_get_geometry_reply(x.C, xcb_get_geometry(x.C, w), nullptr));
  auto place = Own(xcb_translate_coordinates_reply(x.C, xcb_translate_coordinates(x.C, w, x.Root, 0, 0), nullptr));
  if (!geometry || !place) return under;
  const int left = place->dst_x, top = place->dst_y;
  const int right = left + geometry->width, bottom = top + geometry->height;
  for (const Crtc_Area& a : Lit_Crtcs(x))
    if (left < a.X + a.W && a.X < right && top < a.Y + a.H && a.Y < bottom) under.push_back(a.Crtc);
  return under;
}

bool Gamma_Change(const std::vector<Crtc_Ramp>& ramps, const std::vector<Crtc_Ramp>& set_back, std::string* error) {
  auto fail = [&](const std::string& why) {
    if (error) *error = why;
    return false;
  };
  if (ramps.empty()) return fail("no ramp to set");
  Gamma_Set_Back(); // one change at a time: the first one's ramps are the desktop's
  Change_State& s = Change();
  Connection x;
  if (!x) return fail("the display has no gamma ramps");
  const std::string run_folder = Process_Temp_Folder();
  const std::string file = run_folder + Gamma_File_Name;
  const std::string runs_folder = Runs_Folder_Of(run_folder);
  File_Lock lock(runs_folder + Gamma_File_Name, Gamma_Lock_Ms);
  Report_Lock(lock);
  // A CRTC another run has changed already shows that run's ramp, which is
  // what `set_back` was read as when this run read it after that change:
  // the ramp that run keeps is the desktop's, and this run keeps it too.
  std::vector<Crtc_Ramp> keep = set_back;
  const std::vector<Crtc_Ramp> held = Ramps_Held_By_Other_Runs(runs_folder);
  for (Crtc_Ramp& k : keep)
    for (const Crtc_Ramp& h : held)
      if (h.Crtc == k.Crtc) {
        k = h;
        break;
      }
  std::string why;
  if (!Write_File_Atomically(file, Gamma_File_Text({Display_Name(), keep}), &why))
    return fail("cannot keep the screen's gamma ramps to set them back: " + why);
  s.Set_Back = std::move(keep);
  s.File = file;
  s.Runs_Folder = runs_folder;
  s.Emergency = x.C;
  x.C = nullptr; // kept open for Gamma_Set_Back and the emergency path
  s.Armed.store(true);
  for (const Crtc_Ramp& r : ramps) Send_Ramp(s.Emergency, r);
  xcb_flush(s.Emergency);
  return true;
}

void Gamma_Set_Back() {
  Change_State& s = Change();
  if (!s.Armed.exchange(false)) return;
  File_Lock lock(s.Runs_Folder + Gamma_File_Name, Gamma_Lock_Ms);
  Report_Lock(lock);
  // A CRTC that another run still holds stays as it is: that run's show
  // still covers it, and that run sets the desktop's ramp back when it ends.
  const std::vector<Crtc_Ramp> held = Ramps_Held_By_Other_Runs(s.Runs_Folder);
  for (const Crtc_Ramp& r : s.Set_Back)
    if (!Crtc_Held(held, r.Crtc)) Send_Ramp(s.Emergency, r);
  // A round trip, so the server has the ramps before the process goes on
  // (and maybe ends).
  std::free(xcb_get_input_focus_reply(s.Emergency, xcb_get_input_focus(s.Emergency), nullptr));
  xcb_disconnect(s.Emergency);
  s.Emergency = nullptr;
  // Removed under the lock: a run that ends at the same time then sees
  // either this run's file or the desktop's ramp already back.
  std::remove(s.File.c_str());
}

void Gamma_Emergency_Set_Back() {
  Change_State& s = Change();
  if (!s.Armed.exchange(false)) return;
  for (const Crtc_Ramp& r : s.Set_Back) Send_Ramp(s.Emergency, r);
  xcb_flush(s.Emergency);
}

void Gamma_Set_Back_Left_By_Ended_Runs() {
  for (const std::string& folder : Ended_Run_Folders()) {
    const std::string file = folder + Gamma_File_Name;
    std::ifstream in(file, std::ios::binary);
    if (in) {
      std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
      std::string why;
      auto left = Gamma_File_Parse(text, &why);
      if (!left) {
        std::fprintf(stderr, "glowsaver: %s: %s; the screen's gamma is left as it is\n", file.c_str(), why.c_str());
      } else if (left->Display != Display_Name()) {
        continue; // for a start on that display
      } else if (Connection x; x) {
        for (const Crtc_Ramp& r : left->Crtcs) Send_Ramp(x.C, r);
        std::free(xcb_get_input_focus_reply(x.C, xcb_get_input_focus(x.C), nullptr));
      } else {
        continue; // the display is not reachable now: the next start tries again
      }
    }
    Remove_Folder(folder);
  }
}

std::string Gamma_File_Text(const Gamma_Ramps& ramps) {
  std::string text = "gamma ramps 1\ndisplay " + ramps.Display + "\n";
  for (const Crtc_Ramp& r : ramps.Crtcs) {
    text += "crtc " + std::to_string(r.Crtc) + " " + std::to_string(r.Red.size()) + "\n";
    for (const auto* table : {&r.Red, &r.Green, &r.Blue}) {
      for (size_t i = 0; i < table->size(); ++i) {
        if (i) text += ' ';
        text += std::to_string((*table)[i]);
      }
      text += '\n';
    }
  }
  return text + "end\n";
}

std::optional<Gamma_Ramps> Gamma_File_Parse(std::string_view text, std::string* error) {
  auto fail = [&](const std::string& why) -> std::optional<Gamma_Ramps> {
    if (error) *error = why;
    return std::nullopt;
  };
  size_t line_number = 0;
  auto next_line = [&](std::string_view& line) {
    if (text.empty()) return false;
    size_t end = text.find('\n');
    if (end == std::string_view::npos) return false; // every line ends with a line feed
    line = text.substr(0, end);
    text.remove_prefix(end + 1);
    ++line_number;
    return true;
  };
  auto at = [&](const std::string& why) { return "line " + std::to_string(line_number) + ": " + why; };
  std::string_view line;
  if (!next_line(line) || line != "gamma ramps 1") return fail("not a gamma ramp file");
  if (!next_line(line) || !line.starts_with("display ")) return fail(at("the display is missing"));
  Gamma_Ramps ramps;
  ramps.Display = std::string(line.substr(8));
  for (;;) {
    if (!next_line(line)) return fail(at("the file ends before its end line"));
    if (line == "end") break;
    uint32_t crtc = 0, size = 0;
    if (!line.starts_with("crtc ")) return fail(at("a CRTC line was expected"));
    line.remove_prefix(5);
    if (!Read_Number(line, crtc) || !Read_Number(line, size) || !line.empty())
      return fail(at("a CRTC line needs its number and its ramp size"));
    if (size == 0 || size > Gamma_Max_Size) return fail(at("the ramp size is out of range"));
    if (ramps.Crtcs.size() == Gamma_Max_Crtcs) return fail(at("too many CRTCs"));
    Crtc_Ramp ramp;
    ramp.Crtc = crtc;
    for (auto* table : {&ramp.Red, &ramp.Green, &ramp.Blue}) {
      if (!next_line(line)) return fail(at("a colour table is missing"));
      table->reserve(size);
      const std::string wrong = at("a colour table needs " + std::to_string(size) + " numbers 0..65535");
      uint32_t v = 0;
      while (!line.empty()) {
        if (table->size() == size || !Read_Number(line, v) || v > 0xFFFF) return fail(wrong);
        table->push_back(static_cast<uint16_t>(v));
      }
      if (table->size() != size) return fail(wrong);
    }
    ramps.Crtcs.push_back(std::move(ramp));
  }
  if (!text.empty()) return fail(at("text after the end line"));
  return ramps;
}
