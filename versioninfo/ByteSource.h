#pragma once
#include <cstddef>
#include <cstdint>
#include <span>

// Random access to the bytes of one file, read piece by piece: the PE reader asks only for the
// few ranges it needs, so a large executable costs no more than a small one.
class ByteSource {
 public:
  virtual ~ByteSource() = default;
  virtual uint64_t Size() const = 0;
  // Fills `out` from `offset`; false unless every byte is there.
  virtual bool Read(uint64_t offset, std::span<std::byte> out) = 0;
};

// Bytes already in memory (tests, the fuzzer). The bytes must outlive the source.
class MemoryByteSource final : public ByteSource {
 public:
  explicit MemoryByteSource(std::span<const std::byte> bytes) : bytes_(bytes) {}
  uint64_t Size() const override { return bytes_.size(); }
  bool Read(uint64_t offset, std::span<std::byte> out) override;

 private:
  std::span<const std::byte> bytes_;
};
