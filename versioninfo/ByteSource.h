#pragma once
#include <cstddef>
#include <cstdint>
#include <optional>
#include <memory>
#include <span>
#include <string>
#include <utility>

// Same stamp and size: the same bytes, as far as the file system can tell.
struct FileStamp {
  uint64_t volume = 0;
  uint64_t file = 0;
  uint64_t modified = 0;
  uint64_t changed = 0;
  bool operator==(const FileStamp&) const = default;
};

// Random access to the bytes of one file, read piece by piece: the PE reader asks only for the
// few ranges it needs, so a large executable costs no more than a small one.
class ByteSource {
 public:
  virtual ~ByteSource() = default;
  virtual uint64_t Size() const = 0;
  // Fills `out` from `offset`; false unless every byte is there.
  virtual bool Read(uint64_t offset, std::span<std::byte> out) = 0;
  // Which file this is and when it last changed; nullopt when that cannot be told.
  virtual std::optional<FileStamp> Stamp() const { return std::nullopt; }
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

// A file opened for reading; closed by the destructor. Reads are positioned and go through a
// small window, so the headers, the section table and a resource directory cost one read each;
// a small file is read whole at once.
class FileByteSource final : public ByteSource {
 public:
  // nullptr when the file cannot be opened or measured; `error`, when given, then receives the
  // Windows error code of the reason (2 missing, 5 no permission or a folder, 1921 a link that
  // never ends, 1 not a regular file: a pipe, socket or device, which is never opened for real).
  static std::unique_ptr<FileByteSource> Open(const std::u16string& fileName, uint32_t* error = nullptr);
  // The size and stamp of a file without opening it; nullopt when it is no readable file.
  static std::optional<std::pair<uint64_t, FileStamp>> StampOf(const std::u16string& fileName);
  ~FileByteSource() override;
  FileByteSource(const FileByteSource&) = delete;
  FileByteSource& operator=(const FileByteSource&) = delete;

  uint64_t Size() const override { return size_; }
  bool Read(uint64_t offset, std::span<std::byte> out) override;
  std::optional<FileStamp> Stamp() const override { return stamp_; }

 private:
  static constexpr size_t kWindowSize = 4096;
  static constexpr uint64_t kWholeFileSize = uint64_t{64} * 1024;
  FileByteSource(intptr_t handle, uint64_t size, FileStamp stamp) : handle_(handle), size_(size), stamp_(stamp) {}
  bool ReadAt(uint64_t offset, std::byte* out, size_t count);  // the platform's positioned read

  intptr_t handle_;  // a descriptor, or a HANDLE on Windows
  uint64_t size_;
  FileStamp stamp_;
  std::unique_ptr<std::byte[]> window_;  // not zeroed: every byte handed out was read
  size_t windowCapacity_ = 0;
  uint64_t windowAt_ = 0;
  size_t windowSize_ = 0;
};
