#include "versioninfo/FileByteSource.h"

#include <algorithm>
#include <cstring>

bool FileByteSource::Read(uint64_t offset, std::span<std::byte> out) {
  if (offset > size_ || out.size() > size_ - offset) return false;
  if (out.empty()) return true;
  if (offset < windowAt_ || out.size() > windowSize_ || offset - windowAt_ > windowSize_ - out.size()) {
    // Large pieces (the block itself) go straight to the caller.
    if (out.size() >= window_.size()) return ReadAt(offset, out.data(), out.size());
    // A small program comes in whole, from its start: its resources sit at the end.
    const uint64_t at = size_ <= window_.size() ? 0 : offset;
    const size_t count = static_cast<size_t>(std::min<uint64_t>(window_.size(), size_ - at));
    windowSize_ = 0;
    if (!ReadAt(at, window_.data(), count)) return false;
    windowAt_ = at;
    windowSize_ = count;
  }
  std::memcpy(out.data(), window_.data() + (offset - windowAt_), out.size());
  return true;
}
