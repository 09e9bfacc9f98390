#pragma once
// Area averaging of a picture with alpha: each target pixel is the mean of the source area it
// covers, weighted by how much of each source pixel lies inside. Portable; resources/
// scale_picture.py does the same arithmetic at build time, so both give the same bits.
#include <cstddef>
#include <cstdint>

struct PixelView {
  const std::uint8_t* pixels;  // B, G, R, A per pixel, straight (not premultiplied) alpha
  int width;
  int height;
  std::size_t stride;  // bytes from one row to the next
};

// Writes width x height premultiplied BGRA pixels, top row first, rows packed, to `target`
// (width * height * 4 bytes). False, with nothing written, for empty or impossible sizes.
bool ScaleByAreaAverage(const PixelView& source, int width, int height, std::uint8_t* target);
