/*
 * Reads transfer limits from comma-separated "name=value" text, by default the environment
 * variable SAVERDECK_TRANSFER_LIMITS, and formats durations for messages. Transfer_Watch judges
 * one running transfer: it is built at the transfer's start, is fed the announced size and the
 * cumulative byte count, and Check reports the first limit broken, or nothing.
 */
#include "saverdeck/Transfer_Limits.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <sstream>

namespace {

// Samples closer together than this are not kept, milliseconds.
constexpr int64_t Sample_Spacing_Ms = 100;

}  // namespace

Transfer_Limits Parse_Transfer_Limits(const std::string& text, std::vector<std::string>* refused) {
  Transfer_Limits limits;
  struct Field {
    const char* Name;
    int64_t Transfer_Limits::*Value;
  } fields[] = {
      {"silence_ms", &Transfer_Limits::Silence_Ms},
      {"window_ms", &Transfer_Limits::Window_Ms},
      {"min_speed", &Transfer_Limits::Min_Speed},
      {"base_ms", &Transfer_Limits::Base_Ms},
      {"min_overall_speed", &Transfer_Limits::Min_Overall_Speed},
      {"update_ms", &Transfer_Limits::Update_Ms},
  };
  std::istringstream in(text);
  for (std::string item; std::getline(in, item, ',');) {
    // Commas in a row or at the text's ends give empty items, which are skipped without being
    // reported.
    if (item.empty()) continue;
    const size_t equals = item.find('=');
    const std::string name = item.substr(0, equals);
    // An item with no '=' is all name and has an empty value, so it is refused.
    const std::string value = equals == std::string::npos ? std::string() : item.substr(equals + 1);
    bool taken = false;
    for (const Field& field : fields) {
      if (name != field.Name) continue;
      char* end = nullptr;
      errno = 0;
      const long long number = std::strtoll(value.c_str(), &end, 10);
      // Only a whole decimal number that does not overflow and is above zero is taken; otherwise
      // the field keeps its default. A name given twice keeps its last valid value.
      if (!value.empty() && *end == '\0' && errno == 0 && number > 0) {
        limits.*field.Value = number;
        taken = true;
      }
    }
    if (!taken && refused) refused->push_back("transfer limit \"" + item + "\" is not used");
  }
  return limits;
}

Transfer_Limits Read_Transfer_Limits(std::vector<std::string>* refused) {
  const char* text = std::getenv("SAVERDECK_TRANSFER_LIMITS");
  return Parse_Transfer_Limits(text ? text : "", refused);
}

std::string Transfer_Time_Words(int64_t ms) {
  // For example, 120000 gives "2 min", 90000 gives "90 s" and 1500 gives "1.5 s".
  if (ms >= 60000 && ms % 60000 == 0) return std::to_string(ms / 60000) + " min";
  char text[32];
  std::snprintf(text, sizeof text, "%g s", static_cast<double>(ms) / 1000);
  return text;
}

Transfer_Watch::Transfer_Watch(const Transfer_Limits& limits, int64_t now_ms, int64_t max_bytes)
    : Limits_(limits), Start_Ms_(now_ms), Max_Bytes_(max_bytes), Last_Byte_Ms_(now_ms) {
  Samples_.push_back({now_ms, 0});
}

void Transfer_Watch::Announced(int64_t total) { Total_ = total > 0 ? total : 0; }

void Transfer_Watch::Bytes(int64_t count, int64_t now_ms) {
  // The count is cumulative, so only growth counts as a byte arriving.
  if (count > Count_) Last_Byte_Ms_ = now_ms;
  Count_ = count;
  if (now_ms - Samples_.back().Ms >= Sample_Spacing_Ms) Samples_.push_back({now_ms, count});
  // The oldest sample is kept while it is the last one at or before the
  // window's start.
  while (Samples_.size() >= 2 && Samples_[1].Ms <= now_ms - Limits_.Window_Ms) Samples_.pop_front();
}

int64_t Transfer_Watch::Overall_Ms() const {
  const int64_t size = Total_ > 0 ? Total_ : Max_Bytes_;
  const int64_t speed = Limits_.Min_Overall_Speed > 0 ? Limits_.Min_Overall_Speed : 1;
  // The product is split so that size times 1000 cannot overflow: size 2500 at 1000 bytes/s gives
  // Base_Ms + 2000 + 500.
  return Limits_.Base_Ms + size / speed * 1000 + size % speed * 1000 / speed;
}

std::optional<std::string> Transfer_Watch::Check(int64_t now_ms) const {
  if (now_ms - Last_Byte_Ms_ >= Limits_.Silence_Ms)
    return "nothing arrived for " + Transfer_Time_Words(Limits_.Silence_Ms);
  // The speed is judged only once a whole window has passed since the start.
  if (now_ms - Start_Ms_ >= Limits_.Window_Ms) {
    // The count at the window's start: that of the last sample before it.
    int64_t before = 0;
    for (const Sample& sample : Samples_)
      if (sample.Ms <= now_ms - Limits_.Window_Ms) before = sample.Count;
    const int64_t in_window = Count_ - before;
    // Both sides are scaled by 1000, so no division is needed: a 10000 ms window at 100 bytes/s
    // needs 1000 bytes.
    if (in_window * 1000 < Limits_.Min_Speed * Limits_.Window_Ms)
      return "too slow: " + std::to_string(in_window) + " bytes in " + Transfer_Time_Words(Limits_.Window_Ms) +
             ", under " + std::to_string(Limits_.Min_Speed) + " bytes/s";
  }
  if (now_ms - Start_Ms_ >= Overall_Ms())
    return "it took longer than the " + Transfer_Time_Words(Overall_Ms()) + " allowed for " +
           (Total_ > 0 ? std::to_string(Total_) + " bytes" : "a body of unknown size");
  return std::nullopt;
}
