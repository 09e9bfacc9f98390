#pragma once
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <span>
#include <string>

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

// A file opened for reading; closed by the destructor.
class FileByteSource final : public ByteSource {
 public:
  // nullptr when the file cannot be opened or measured.
  static std::unique_ptr<FileByteSource> Open(const std::u16string& fileName);
  ~FileByteSource() override;
  FileByteSource(const FileByteSource&) = delete;
  FileByteSource& operator=(const FileByteSource&) = delete;

  uint64_t Size() const override { return size_; }
  bool Read(uint64_t offset, std::span<std::byte> out) override;

 private:
  FileByteSource(std::FILE* file, uint64_t size) : file_(file), size_(size) {}
  std::FILE* file_;
  uint64_t size_;
};
