/*
 * Serves bounds-checked reads from memory by copying.
 */
#include "versioninfo/ByteSource.h"

#include <cstring>

bool MemoryByteSource::Read(uint64_t offset, std::span<std::byte> out) {
  // Subtracting, not adding, keeps a huge offset from wrapping.
  if (offset > bytes_.size() || out.size() > bytes_.size() - offset) return false;
  if (!out.empty()) std::memcpy(out.data(), bytes_.data() + offset, out.size());
  return true;
}
