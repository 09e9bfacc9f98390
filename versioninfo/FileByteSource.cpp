#include "versioninfo/FileByteSource.h"

#include <algorithm>
#include <cstring>

bool FileByteSource::Read(uint64_t offset, std::span<std::byte> out) {
  if (offset > size_ || out.size() > size_ - offset) return false;
  if (out.empty()) return true;
  if (offset < windowAt_ || out.size() > windowSize_ || offset - windowAt_ > windowSize_ - out.size()) {
    windowSize_ = 0;
    if (size_ <= kWholeFileSize) {
      // A small program comes in whole: its resources usually sit at the end, a second read away.
      whole_ = std::make_unique_for_overwrite<std::byte[]>(static_cast<size_t>(size_));
      if (!ReadAt(0, whole_.get(), static_cast<size_t>(size_))) return false;
      windowAt_ = 0;
      windowSize_ = static_cast<size_t>(size_);
    } else if (out.size() >= window_.size()) {
      // Large pieces (the block itself) go straight to the caller.
      return ReadAt(offset, out.data(), out.size());
    } else {
      const size_t count = static_cast<size_t>(std::min<uint64_t>(window_.size(), size_ - offset));
      if (!ReadAt(offset, window_.data(), count)) return false;
      windowAt_ = offset;
      windowSize_ = count;
    }
  }
  const std::byte* window = whole_ ? whole_.get() : window_.data();
  std::memcpy(out.data(), window + (offset - windowAt_), out.size());
  return true;
}
