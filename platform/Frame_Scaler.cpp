#include "platform/Frame_Scaler.h"

#include <algorithm>
#include <utility>

namespace {

// The two source pixels around a target pixel's centre along one side, and
// the weight of the second in 256ths; clamped to the source's edge pixels.
struct Tap {
  int First = 0, Second = 0;
  uint32_t Weight = 0;
};

Tap Tap_For(int i, int target, int source) {
  // The centre (i + 1/2) * source / target - 1/2, in 256ths of a pixel.
  const int64_t position = (2 * int64_t{i} + 1) * source * 256 / (2 * int64_t{target}) - 128;
  if (position <= 0) return {0, 0, 0};
  const int first = static_cast<int>(position >> 8);
  if (first >= source - 1) return {source - 1, source - 1, 0};
  return {first, first + 1, static_cast<uint32_t>(position & 255)};
}

uint8_t Blend(uint32_t a, uint32_t b, uint32_t weight) {
  return static_cast<uint8_t>((a * (256 - weight) + b * weight + 128) >> 8);
}

}  // namespace

void Scale_Linear(const Scale_Source& source, const Scale_Target& target, int first_row, int end_row,
                  std::vector<uint8_t>& row_store) {
  if (source.Width <= 0 || source.Height <= 0 || target.Width <= 0 || target.Height <= 0) return;
  first_row = std::max(first_row, 0);
  end_row = std::min(end_row, target.Height);
  const size_t row_bytes = static_cast<size_t>(target.Width) * 4;
  std::vector<Tap> columns(static_cast<size_t>(target.Width));
  for (int x = 0; x < target.Width; ++x) columns[static_cast<size_t>(x)] = Tap_For(x, target.Width, source.Width);
  row_store.resize(2 * row_bytes);
  uint8_t* rows[2] = {row_store.data(), row_store.data() + row_bytes};
  int held[2] = {-1, -1};  // the source row each holds, scaled along x

  auto scale_row = [&](int source_row, uint8_t* out) {
    const int stored = source.Bottom_Up ? source.Height - 1 - source_row : source_row;
    const uint8_t* in = source.Pixels + static_cast<size_t>(stored) * static_cast<size_t>(source.Row_Bytes);
    for (const Tap& tap : columns) {
      const uint8_t* a = in + static_cast<size_t>(tap.First) * 4;
      const uint8_t* b = in + static_cast<size_t>(tap.Second) * 4;
      for (int c = 0; c < 4; ++c) *out++ = Blend(a[c], b[c], tap.Weight);
    }
  };

  for (int y = first_row; y < end_row; ++y) {
    const Tap tap = Tap_For(y, target.Height, source.Height);
    // Rows move down the source as y grows: the second row of one target
    // row is usually the first of a later one.
    if (held[1] == tap.First) {
      std::swap(rows[0], rows[1]);
      std::swap(held[0], held[1]);
    }
    if (held[0] != tap.First) {
      scale_row(tap.First, rows[0]);
      held[0] = tap.First;
    }
    const uint8_t* second = rows[0];
    if (tap.Second != tap.First) {
      if (held[1] != tap.Second) {
        scale_row(tap.Second, rows[1]);
        held[1] = tap.Second;
      }
      second = rows[1];
    }
    uint8_t* out = target.Pixels + static_cast<size_t>(y) * static_cast<size_t>(target.Row_Bytes);
    const uint8_t* first = rows[0];
    const uint32_t weight = tap.Weight;
    for (size_t i = 0; i < row_bytes; ++i) out[i] = Blend(first[i], second[i], weight);
  }
}
