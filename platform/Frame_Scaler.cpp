#include "platform/Frame_Scaler.h"

#include <algorithm>
#include <cstring>
#include <utility>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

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

#if defined(__SSE2__)
// Blend on eight 16-bit lanes at once: a * (256 - w) + b * w + 128 is at
// most 255 * 256 + 128, which fits 16 bits without a sign.
inline __m128i Blend_Lanes(__m128i a, __m128i b, __m128i weight, __m128i rest) {
  const __m128i sum = _mm_add_epi16(_mm_mullo_epi16(a, rest), _mm_mullo_epi16(b, weight));
  return _mm_srli_epi16(_mm_add_epi16(sum, _mm_set1_epi16(128)), 8);
}
#endif

// out = first blended with second by weight (256ths), byte by byte.
void Blend_Rows(const uint8_t* first, const uint8_t* second, uint8_t* out, size_t bytes, uint32_t weight) {
  size_t i = 0;
#if defined(__SSE2__)
  const __m128i zero = _mm_setzero_si128();
  const __m128i w = _mm_set1_epi16(static_cast<short>(weight));
  const __m128i rest = _mm_set1_epi16(static_cast<short>(256 - weight));
  for (; i + 16 <= bytes; i += 16) {
    const __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i*>(first + i));
    const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(second + i));
    const __m128i low = Blend_Lanes(_mm_unpacklo_epi8(a, zero), _mm_unpacklo_epi8(b, zero), w, rest);
    const __m128i high = Blend_Lanes(_mm_unpackhi_epi8(a, zero), _mm_unpackhi_epi8(b, zero), w, rest);
    _mm_storeu_si128(reinterpret_cast<__m128i*>(out + i), _mm_packus_epi16(low, high));
  }
#endif
  for (; i < bytes; ++i) out[i] = Blend(first[i], second[i], weight);
}

// One source row scaled along x into out (4 bytes a pixel).
void Scale_Row(const uint8_t* in, const std::vector<Tap>& columns, uint8_t* out) {
  size_t x = 0;
#if defined(__SSE2__)
  // Two pixels at a time, each pixel's four bytes in four 16-bit lanes.
  const __m128i zero = _mm_setzero_si128();
  auto pixel = [&](int i) {
    int p;
    std::memcpy(&p, in + static_cast<size_t>(i) * 4, 4);
    return p;
  };
  for (; x + 2 <= columns.size(); x += 2) {
    const Tap& t0 = columns[x];
    const Tap& t1 = columns[x + 1];
    const __m128i a = _mm_unpacklo_epi8(_mm_set_epi32(0, 0, pixel(t1.First), pixel(t0.First)), zero);
    const __m128i b = _mm_unpacklo_epi8(_mm_set_epi32(0, 0, pixel(t1.Second), pixel(t0.Second)), zero);
    const auto w0 = static_cast<short>(t0.Weight), w1 = static_cast<short>(t1.Weight);
    const __m128i w = _mm_set_epi16(w1, w1, w1, w1, w0, w0, w0, w0);
    const __m128i rest = _mm_sub_epi16(_mm_set1_epi16(256), w);
    _mm_storel_epi64(reinterpret_cast<__m128i*>(out + x * 4), _mm_packus_epi16(Blend_Lanes(a, b, w, rest), zero));
  }
#endif
  for (; x < columns.size(); ++x) {
    const Tap& tap = columns[x];
    const uint8_t* a = in + static_cast<size_t>(tap.First) * 4;
    const uint8_t* b = in + static_cast<size_t>(tap.Second) * 4;
    for (int c = 0; c < 4; ++c) out[x * 4 + c] = Blend(a[c], b[c], tap.Weight);
  }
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
    const int stored = (source.Bottom_Up ? source.Height - 1 - source_row : source_row) - source.First_Stored_Row;
    Scale_Row(source.Pixels + static_cast<size_t>(stored) * static_cast<size_t>(source.Row_Bytes), columns, out);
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
    if (tap.Weight == 0)
      std::memcpy(out, rows[0], row_bytes);
    else
      Blend_Rows(rows[0], second, out, row_bytes, tap.Weight);
  }
}

void Source_Rows_For(int source_height, int target_height, int first_row, int end_row, int& first, int& end) {
  first = end = 0;
  first_row = std::max(first_row, 0);
  end_row = std::min(end_row, target_height);
  if (source_height <= 0 || first_row >= end_row) return;
  // Each target row takes the two rows around its centre, which move down
  // the source as the target row does.
  first = Tap_For(first_row, target_height, source_height).First;
  end = Tap_For(end_row - 1, target_height, source_height).Second + 1;
}
