// Transfer_Meter: what the transfer windows show of a running transfer: the
// status line, the speed, the bytes received and announced, the bar's
// position with its percentage, and when the HALT button appears.
//
// A pure function of the transfer's events and the times they come at; the
// transfer windows (Transfer_Form) put its texts into their labels. The
// speed divides by 1024, the sizes by 1000; figures use the user's decimal
// separator. GUI thread or any.
#pragma once

#include <cstdint>
#include <string>

// The status line's texts.
extern const char* const Connection_Active_Text;  // the machine says it is online
extern const char* const Connection_Down_Text;    // it says it is not
extern const char* const Waiting_Text;            // a request is on its way
extern const char* const Downloading_Text;        // its body is arriving

// How the bar shows progress.
enum class Meter_Bar {
  Percent,  // position 0 .. 100 of the announced size
  Busy,     // the update window: full, showing activity only
  Moving,   // no size announced: a moving bar without a percentage
};

struct Meter_View {
  std::string Init;        // the status line
  std::string Speed;       // "Download speed: 256.00 Kb/s"
  std::string Bytes;       // "Downloaded : 2621.44 KBytes"
  std::string Total_Size;  // "File Full Size : 1024 KBytes"
  std::string Procents;    // "50%"
  int Position = 0;        // the bar, 0 .. 100
  Meter_Bar Bar = Meter_Bar::Percent;
  bool Bar_Shown = false;
  bool Halt_Shown = false;  // true once the position has passed 7
};

// A figure in its shortest general form, at most 15 significant digits:
// 2621.44, 1024, 0.5 (with `separator` in place of the point).
std::string General_Decimal(double value, char separator);

class Transfer_Meter {
 public:
  // `percent`: the installer window computes a percentage; the update
  // window only shows activity.
  Transfer_Meter(bool percent, char separator) : Percent_(percent), Separator_(separator) {}

  // The start of a read: `total` bytes announced (0 or less: none), at
  // `seconds` (any clock that counts seconds).
  void Work_Begin(int64_t total, double seconds);
  // `count` bytes have arrived by `seconds`. The speed, the bytes and the
  // percentage change only once a whole second has passed.
  void Work(int64_t count, double seconds);
  // The body is complete: a bar at 97 or more is set to 100.
  void Work_End();

  const Meter_View& View() const { return View_; }
  Meter_View& View() { return View_; }

 private:
  bool Percent_;
  char Separator_;
  int64_t Total_ = 0;
  double Start_ = 0;
  Meter_View View_;
};
