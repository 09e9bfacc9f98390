/*
 * Serves small reads from a window refilled at the requested offset; ReadAt does the file access.
 */
#include "versioninfo/FileByteSource.h"

#include <algorithm>
#include <cstring>

bool FileByteSource::Read(uint64_t offset, std::span<std::byte> out) {
  if (offset > size_ || out.size() > size_ - offset) return false;
  if (out.empty()) return true;
  if (offset < windowAt_ || out.size() > windowSize_ || offset - windowAt_ > windowSize_ - out.size()) {
    // Emptied first: a failed refill may leave the window partly overwritten.
    windowSize_ = 0;
    if (out.size() >= window_.size()) {
      // Large pieces (the block itself) go straight to the caller.
      return ReadAt(offset, out.data(), out.size());
    }
    // Clipped at the file's end: offset 9000 of 10000 loads 1000 bytes.
    const size_t count = static_cast<size_t>(std::min<uint64_t>(window_.size(), size_ - offset));
    if (!ReadAt(offset, window_.data(), count)) return false;
    windowAt_ = offset;
    windowSize_ = count;
  }
  std::memcpy(out.data(), window_.data() + (offset - windowAt_), out.size());
  return true;
}
