#pragma once
// Shared by the version reader's tests: files kept in memory, and a source that counts its reads.
#include <map>
#include <memory>
#include <string>

#include "testing/PeImageBuilder.h"
#include "versioninfo/ByteSource.h"
#include "versioninfo/PeVersionSource.h"

// The portable reader over named in-memory files; a name not in the map cannot be opened.
class MemoryFiles {
 public:
  void Put(const std::u16string& name, Bytes bytes) { files_[name] = std::move(bytes); }
  void Remove(const std::u16string& name) { files_.erase(name); }
  PeVersionSource& Source() { return source_; }

 private:
  std::map<std::u16string, Bytes> files_;
  PeVersionSource source_{[this](const std::u16string& name, FileError& error) -> std::unique_ptr<ByteSource> {
    const auto found = files_.find(name);
    if (found == files_.end()) {
      error = {2, u"no such file in memory"};
      return nullptr;
    }
    return std::make_unique<MemoryByteSource>(found->second);
  }};
};

// A file of `size` bytes that starts with `head` and is zero after it; counts the bytes read.
class SparseByteSource final : public ByteSource {
 public:
  SparseByteSource(Bytes head, uint64_t size) : head_(std::move(head)), size_(size) {}
  uint64_t Size() const override { return size_; }
  bool Read(uint64_t offset, std::span<std::byte> out) override {
    if (offset > size_ || out.size() > size_ - offset) return false;
    bytesRead += out.size();
    for (size_t i = 0; i < out.size(); ++i) {
      out[i] = offset + i < head_.size() ? head_[static_cast<size_t>(offset + i)] : std::byte{0};
    }
    return true;
  }
  uint64_t bytesRead = 0;

 private:
  Bytes head_;
  uint64_t size_;
};

// A block with the given strings under 040904E4 and a matching translation.
inline Bytes SimpleBlock(const std::vector<std::pair<std::u16string, std::u16string>>& strings,
                         std::array<uint16_t, 4> version = {1, 2, 3, 4}) {
  return SerializeVersionNode(MakeVersionInfo(version, {{u"040904E4", strings}}, {{{0x0409, 0x04E4}}}));
}
