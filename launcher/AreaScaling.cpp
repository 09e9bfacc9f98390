/*
 * Shrinks or enlarges a picture in two passes per target row, using weights worked out beforehand
 * for each axis. TapsFor turns a source and a target length into the run of source pixels under
 * each target pixel, with weights that add up to one but for rounding. ScaleByAreaAverage blends
 * the covered rows into one row of doubles at source width, then blends that row across into each
 * output pixel. Values stay unrounded until the final byte.
 */
#include "launcher/AreaScaling.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace {

// The source pixels one target pixel covers: the first one and the share of each.
struct Taps {
  int first = 0;
  std::vector<double> weights;
};

// Kept operation for operation as in scale_picture.py: the two must round the same way.
std::vector<Taps> TapsFor(int source, int target) {
  // With source 3 and target 2 the scale is 1.5: target 0 covers 0 to 1.5 with weights 2/3 and
  // 1/3, target 1 covers 1.5 to 3 with 1/3 and 2/3.
  const double scale = static_cast<double>(source) / static_cast<double>(target);
  std::vector<Taps> all(static_cast<std::size_t>(target));
  for (int i = 0; i < target; ++i) {
    const double low = static_cast<double>(i) * scale;
    const double high = static_cast<double>(i + 1) * scale;
    Taps& taps = all[static_cast<std::size_t>(i)];
    taps.first = static_cast<int>(std::floor(low));
    // Rounding can put `high` a hair above `source`; without the limit the ceiling would then name
    // a pixel past the end.
    const int last = std::min(source, static_cast<int>(std::ceil(high)));
    for (int j = taps.first; j < last; ++j) {
      taps.weights.push_back((std::min(high, static_cast<double>(j + 1)) - std::max(low, static_cast<double>(j))) /
                             scale);
    }
  }
  return all;
}

}  // namespace

bool ScaleByAreaAverage(const PixelView& source, int width, int height, std::uint8_t* target) {
  if (source.pixels == nullptr || target == nullptr || source.width <= 0 || source.height <= 0 || width <= 0 ||
      height <= 0 || source.stride < static_cast<std::size_t>(source.width) * 4) {
    return false;
  }
  const std::vector<Taps> rowTaps = TapsFor(source.height, height);
  const std::vector<Taps> columnTaps = TapsFor(source.width, width);
  const std::size_t rowValues = static_cast<std::size_t>(source.width) * 4;
  std::vector<double> accumulated(rowValues);
  std::uint8_t* out = target;
  for (const Taps& rowTap : rowTaps) {
    // Rows first: the weighted sum of the premultiplied source rows this target row covers.
    std::fill(accumulated.begin(), accumulated.end(), 0.0);
    for (std::size_t k = 0; k < rowTap.weights.size(); ++k) {
      const double weight = rowTap.weights[k];
      const std::uint8_t* row =
          source.pixels + static_cast<std::size_t>(rowTap.first) * source.stride + k * source.stride;
      for (std::size_t x = 0; x < rowValues; x += 4) {
        const double alpha = row[x + 3];
        // Colour counts by its alpha, so a transparent pixel adds none: opaque 255 averaged
        // equally with a transparent pixel gives 127.5 for both colour and alpha.
        for (std::size_t c = 0; c < 3; ++c) accumulated[x + c] += weight * (row[x + c] * alpha / 255.0);
        accumulated[x + 3] += weight * alpha;
      }
    }
    // Then columns, in ascending source order.
    for (const Taps& columnTap : columnTaps) {
      double total[4] = {0.0, 0.0, 0.0, 0.0};
      for (std::size_t k = 0; k < columnTap.weights.size(); ++k) {
        const std::size_t at = (static_cast<std::size_t>(columnTap.first) + k) * 4;
        for (std::size_t c = 0; c < 4; ++c) total[c] += columnTap.weights[k] * accumulated[at + c];
      }
      // Halves round up, 127.5 to 128, and the clamp keeps the conversion to a byte in range.
      for (const double value : total)
        *out++ = static_cast<std::uint8_t>(std::clamp(std::floor(value + 0.5), 0.0, 255.0));
    }
  }
  return true;
}
