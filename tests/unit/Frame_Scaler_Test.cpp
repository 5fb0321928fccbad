// The processor's linear scaling against the sampling OpenGL does with
// GL_LINEAR and clamped edges, worked out in floating point.
#include "platform/Frame_Scaler.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <random>
#include <vector>

namespace {

// Byte c of the pixel that GL_LINEAR samples at the centre of target pixel
// (x, y), rows of both pictures top down.
double Reference(const std::vector<uint8_t>& source, int sw, int sh, int tw, int th, int x, int y, int c) {
  auto along = [](int i, int target, int source_size, int& first, int& second, double& weight) {
    const double position = (i + 0.5) * source_size / target - 0.5;
    const double clamped = std::clamp(position, 0.0, source_size - 1.0);
    first = static_cast<int>(std::floor(clamped));
    second = std::min(first + 1, source_size - 1);
    weight = clamped - first;
  };
  int x0, x1, y0, y1;
  double fx, fy;
  along(x, tw, sw, x0, x1, fx);
  along(y, th, sh, y0, y1, fy);
  auto at = [&](int px, int py) { return source[(static_cast<size_t>(py) * sw + px) * 4 + c]; };
  const double top = at(x0, y0) * (1 - fx) + at(x1, y0) * fx;
  const double bottom = at(x0, y1) * (1 - fx) + at(x1, y1) * fx;
  return top * (1 - fy) + bottom * fy;
}

}  // namespace

TEST(Frame_Scaler, Scales_As_Linear_Texture_Sampling_Does_At_Every_Size_Within_Two_Steps) {
  std::mt19937 random(7);
  const struct {
    int Sw, Sh, Tw, Th;
  } sizes[] = {{960, 540, 1920, 1080}, {37, 23, 80, 41}, {80, 41, 80, 41},
               {15, 9, 16, 10},        {1, 1, 7, 5},     {64, 48, 32, 24}};
  for (const auto& size : sizes) {
    SCOPED_TRACE(std::to_string(size.Sw) + "x" + std::to_string(size.Sh) + " to " + std::to_string(size.Tw) + "x" +
                 std::to_string(size.Th));
    std::vector<uint8_t> top_down(static_cast<size_t>(size.Sw) * size.Sh * 4);
    for (uint8_t& byte : top_down) byte = static_cast<uint8_t>(random());
    // As glReadPixels gives it: the same rows, bottom up.
    std::vector<uint8_t> bottom_up(top_down.size());
    const size_t row = static_cast<size_t>(size.Sw) * 4;
    for (int y = 0; y < size.Sh; ++y) std::copy_n(&top_down[y * row], row, &bottom_up[(size.Sh - 1 - y) * row]);
    // The target has rows longer than its pixels, as an X image may.
    const int target_row = size.Tw * 4 + 12;
    std::vector<uint8_t> whole(static_cast<size_t>(target_row) * size.Th, 0xAB), parts = whole;
    std::vector<uint8_t> store;
    Scale_Linear({bottom_up.data(), size.Sw, size.Sh, size.Sw * 4, true}, {whole.data(), size.Tw, size.Th, target_row},
                 0, size.Th, store);
    // In parts, as threads scale it: the same picture.
    for (int first = 0; first < size.Th; first += 7)
      Scale_Linear({bottom_up.data(), size.Sw, size.Sh, size.Sw * 4, true},
                   {parts.data(), size.Tw, size.Th, target_row}, first, first + 7, store);
    EXPECT_EQ(parts, whole);
    // In bands, as the presenter reads the picture: each band of the target
    // scaled from a copy of only the source rows Source_Rows_For names. The
    // same picture again.
    std::vector<uint8_t> banded(whole.size(), 0xAB);
    for (int top = 0; top < size.Th; top += 5) {
      const int end_row = std::min(top + 5, size.Th);
      int first = 0, end = 0;
      Source_Rows_For(size.Sh, size.Th, top, end_row, first, end);
      ASSERT_LE(0, first);
      ASSERT_LT(first, end);
      ASSERT_LE(end, size.Sh);
      const int first_stored = size.Sh - end;
      std::vector<uint8_t> source_band(bottom_up.begin() + static_cast<ptrdiff_t>(first_stored * row),
                                       bottom_up.begin() + static_cast<ptrdiff_t>((first_stored + end - first) * row));
      Scale_Source source{source_band.data(), size.Sw, size.Sh, size.Sw * 4, true};
      source.First_Stored_Row = first_stored;
      Scale_Linear(source, {banded.data(), size.Tw, size.Th, target_row}, top, end_row, store);
    }
    EXPECT_EQ(banded, whole);
    int worst = 0;
    const int step = size.Tw > 200 ? 7 : 1;
    for (int y = 0; y < size.Th; y += step)
      for (int x = 0; x < size.Tw; x += step)
        for (int c = 0; c < 4; ++c) {
          const double expected = Reference(top_down, size.Sw, size.Sh, size.Tw, size.Th, x, y, c);
          const int got = whole[static_cast<size_t>(y) * target_row + x * 4 + c];
          worst = std::max(worst, static_cast<int>(std::ceil(std::abs(got - expected) - 1e-9)));
        }
    EXPECT_LE(worst, 2) << "two roundings of 8-bit weights";
    // Nothing beyond each row's pixels is written.
    EXPECT_EQ(whole[static_cast<size_t>(target_row) - 1], 0xAB);
  }
}
