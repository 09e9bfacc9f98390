#include "versioninfo/FileByteSource.h"

#include <algorithm>
#include <cstring>

bool FileByteSource::Read(uint64_t offset, std::span<std::byte> out) {
  if (offset > size_ || out.size() > size_ - offset) return false;
  if (out.empty()) return true;
  if (offset < windowAt_ || out.size() > windowSize_ || offset - windowAt_ > windowSize_ - out.size()) {
    // A small program comes in whole: its resources usually sit at the end, a second read away.
    const bool whole = size_ <= kWholeFileSize;
    // Large pieces (the block itself) go straight to the caller.
    if (!whole && out.size() >= kWindowSize) return ReadAt(offset, out.data(), out.size());
    const uint64_t at = whole ? 0 : offset;
    const size_t count = static_cast<size_t>(whole ? size_ : std::min<uint64_t>(kWindowSize, size_ - offset));
    if (windowCapacity_ < count) {
      window_ = std::make_unique_for_overwrite<std::byte[]>(count);
      windowCapacity_ = count;
    }
    windowSize_ = 0;
    if (!ReadAt(at, window_.get(), count)) return false;
    windowAt_ = at;
    windowSize_ = count;
  }
  std::memcpy(out.data(), window_.get() + (offset - windowAt_), out.size());
  return true;
}
