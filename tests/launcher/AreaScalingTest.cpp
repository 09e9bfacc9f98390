/*
 * Checks ScaleByAreaAverage on tiny images whose results can be worked out by hand. A table gives
 * source pixels, sizes and the expected bytes, and Scale turns a row of that table into a call
 * with tightly packed rows. A second test passes arguments that must be refused with false.
 */
#include "launcher/AreaScaling.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

namespace {

using Pixels = std::vector<std::uint8_t>;  // B, G, R, A per pixel

Pixels Scale(const Pixels& source, int sourceWidth, int sourceHeight, int width, int height) {
  // The filler 0xEE (238) appears in no expected result, so a byte the scaler leaves unwritten
  // makes the comparison fail.
  Pixels target(static_cast<size_t>(width) * static_cast<size_t>(height) * 4, 0xEE);
  const PixelView view{source.data(), sourceWidth, sourceHeight, static_cast<size_t>(sourceWidth) * 4};
  EXPECT_TRUE(ScaleByAreaAverage(view, width, height, target.data()));
  return target;
}

struct ScalingCase {
  const char* what;
  Pixels source;
  int sourceWidth, sourceHeight, width, height;
  Pixels expected;
};

// Sources are not premultiplied, results are, and fractions round to nearest: (255 + 0) / 2 =
// 127.5 gives 128. In the 3 to 2 case a target pixel spans 1.5 source pixels, so the first is (0 *
// 1 + 90 * 0.5) / 1.5 = 30.
const ScalingCase kCases[] = {
    {"same size: premultiplied, 200 * 128 / 255 = 100.4", {200, 100, 50, 128}, 1, 1, 1, 1, {100, 50, 25, 128}},
    {"two opaque pixels to one: their mean", {10, 20, 30, 255, 30, 40, 50, 255}, 2, 1, 1, 1, {20, 30, 40, 255}},
    // 3 -> 2: the first target pixel covers source 0 whole and half of source 1.
    {"fractional shares",
     {0, 0, 0, 255, 90, 90, 90, 255, 180, 180, 180, 255},
     3,
     1,
     2,
     1,
     {30, 30, 30, 255, 150, 150, 150, 255}},
    // A transparent pixel adds nothing to the colour: no dark fringe at the fade.
    {"transparent neighbour", {255, 255, 255, 255, 0, 0, 0, 0}, 1, 2, 1, 1, {128, 128, 128, 128}},
    {"one pixel made larger",
     {40, 80, 120, 255},
     1,
     1,
     2,
     2,
     {40, 80, 120, 255, 40, 80, 120, 255, 40, 80, 120, 255, 40, 80, 120, 255}},
};

TEST(ScaleByAreaAverage, AveragesPremultipliedPixelsByTheAreaTheyCover) {
  for (const ScalingCase& c : kCases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(Scale(c.source, c.sourceWidth, c.sourceHeight, c.width, c.height), c.expected);
  }
}

TEST(ScaleByAreaAverage, RefusesEmptySizesAndShortRows) {
  // 16 bytes hold exactly 2 x 2 pixels with rows of 8 bytes, so each call below breaks one
  // condition.
  const Pixels source(16, 0);
  std::uint8_t target[16] = {};
  EXPECT_FALSE(ScaleByAreaAverage({source.data(), 2, 2, 8}, 0, 1, target));
  EXPECT_FALSE(ScaleByAreaAverage({source.data(), 2, 2, 8}, 1, -1, target));
  EXPECT_FALSE(ScaleByAreaAverage({source.data(), 0, 2, 8}, 1, 1, target));
  EXPECT_FALSE(ScaleByAreaAverage({source.data(), 2, 2, 4}, 1, 1, target)) << "a row shorter than its pixels";
  EXPECT_FALSE(ScaleByAreaAverage({nullptr, 2, 2, 8}, 1, 1, target));
}

}  // namespace
