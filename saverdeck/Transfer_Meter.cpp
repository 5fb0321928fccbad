/*
 * Turns a transfer's events into the texts and bar state of a Meter_View. Work_Begin records the
 * announced total and start time and picks the bar kind; each Work call then recomputes speed,
 * byte count and percentage from the start time; Work_End rounds a nearly full bar up.
 */
#include "saverdeck/Transfer_Meter.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

const char* const Connection_Active_Text = "Internet Connection is Active...";
const char* const Connection_Down_Text = "Internet Connection is Fail and Down";
const char* const Waiting_Text = "Waiting for Verification file...";
const char* const Downloading_Text = "Downloading in progress...";

namespace {

// The HALT button appears once the bar has passed this position.
constexpr int Halt_Above = 7;
// A bar this near the end is shown full when the body is complete.
constexpr int Full_From = 97;

std::string With_Separator(std::string text, char separator) {
  for (char& c : text)
    if (c == '.') c = separator;
  return text;
}

}  // namespace

std::string General_Decimal(double value, char separator) {
  char text[64];
  // %.15g drops trailing zeros: 2621440 / 1000 prints as 2621.44.
  std::snprintf(text, sizeof text, "%.15g", value);
  return With_Separator(text, separator);
}

void Transfer_Meter::Work_Begin(int64_t total, double seconds) {
  Total_ = total;
  View_.Total_Size = "File Full Size : " + General_Decimal(static_cast<double>(total) / 1000, Separator_) + " KBytes";
  View_.Bar_Shown = true;
  // Only the percent meter with a positive total gets a percentage bar.
  View_.Bar = !Percent_ ? Meter_Bar::Busy : total > 0 ? Meter_Bar::Percent : Meter_Bar::Moving;
  View_.Speed = "Download speed: 0 Kb/s ";
  Start_ = seconds;
}

void Transfer_Meter::Work(int64_t count, double seconds) {
  View_.Init = Downloading_Text;
  if (!Percent_) View_.Position = 100;
  // Truncation means 0.9 s gives 0, so the early return leaves speed and bytes unchanged while the
  // status line and Busy position still update.
  const int64_t whole = static_cast<int64_t>(std::fabs(seconds - Start_));
  if (whole <= 0) return;
  char speed[64];
  // 2621440 bytes over 10 s: 2621440 / 1024 / 10 = 256.00.
  std::snprintf(speed, sizeof speed, "%.2f", static_cast<double>(count) / 1024 / static_cast<double>(whole));
  View_.Speed = "Download speed: " + With_Separator(speed, Separator_) + " Kb/s";
  // Clamping keeps a count past the total at 100; trunc makes 999 of 1000 bytes 99, not 100.
  if (Percent_ && Total_ > 0)
    View_.Position = static_cast<int>(
        std::clamp(std::trunc(static_cast<double>(count) / static_cast<double>(Total_) * 100), 0.0, 100.0));
  View_.Bytes = "Downloaded : " + General_Decimal(static_cast<double>(count) / 1000, Separator_) + " KBytes";
  if (View_.Bar != Meter_Bar::Moving) View_.Procents = std::to_string(View_.Position) + "%";
  // Without a size the button appears once the body has been arriving a second.
  if (View_.Position > Halt_Above || View_.Bar == Meter_Bar::Moving) View_.Halt_Shown = true;
}

void Transfer_Meter::Work_End() {
  if (View_.Position >= Full_From) View_.Position = 100;
}
