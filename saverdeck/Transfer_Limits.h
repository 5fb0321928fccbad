// Transfer_Limits: when the manager gives up on a transfer that is not
// getting anywhere: no byte for a while (silence), too few bytes over a
// window of time (a server that drips), longer than a time scaled to the
// announced size, or past the end of the whole update it belongs to.
//
// Transfer_Watch is a pure function of the bytes counted and the times they
// came at (milliseconds of any one clock); the HTTP client (Http_Fetch)
// feeds it and ends the request with the reason it gives. The limits have
// defaults fit for a slow line; SAVERDECK_TRANSFER_LIMITS sets them for
// tests ("silence_ms=2000,window_ms=3000,min_speed=1024,base_ms=...,
// min_overall_speed=...,update_ms=..."). GUI thread or any.
#pragma once

#include <cstdint>
#include <deque>
#include <optional>
#include <string>
#include <vector>

struct Transfer_Limits {
  int64_t Silence_Ms = 30000;          // no byte this long ends a transfer
  int64_t Window_Ms = 60000;           // the speed is averaged over this time
  int64_t Min_Speed = 1024;            // bytes per second at least, over the window
  int64_t Base_Ms = 120000;            // every transfer may take this long ...
  int64_t Min_Overall_Speed = 8192;    // ... and one more second per this many bytes announced
  int64_t Update_Ms = 30 * 60 * 1000;  // a whole catalogue update, milliseconds
};

// The defaults, with what SAVERDECK_TRANSFER_LIMITS sets; a value it
// cannot read (not a whole number above 0, an unknown name) leaves the
// default and adds a line to *refused.
Transfer_Limits Read_Transfer_Limits(std::vector<std::string>* refused = nullptr);
// The same from a text in that variable's form.
Transfer_Limits Parse_Transfer_Limits(const std::string& text, std::vector<std::string>* refused = nullptr);

// A time in words: "30 s", "1.5 s", "2 min".
std::string Transfer_Time_Words(int64_t ms);

class Transfer_Watch {
 public:
  // A transfer of `max_bytes` at most starts at `now_ms`.
  Transfer_Watch(const Transfer_Limits& limits, int64_t now_ms, int64_t max_bytes);
  // The server announces `total` bytes (0 or less: no size); the overall
  // limit is scaled to it (to max_bytes without one).
  void Announced(int64_t total);
  // `count` bytes have arrived in all by `now_ms`.
  void Bytes(int64_t count, int64_t now_ms);
  // Why the transfer must end at `now_ms`, or nothing while it may go on.
  std::optional<std::string> Check(int64_t now_ms) const;
  // The longest the transfer may take, milliseconds from its start.
  int64_t Overall_Ms() const;

 private:
  Transfer_Limits Limits_;
  int64_t Start_Ms_;
  int64_t Max_Bytes_;
  int64_t Total_ = 0;
  int64_t Count_ = 0;
  int64_t Last_Byte_Ms_;
  // (time, count) samples at least a tenth of a second apart, the oldest
  // dropped once a newer one is older than the window.
  struct Sample {
    int64_t Ms;
    int64_t Count;
  };
  std::deque<Sample> Samples_;
};
