#pragma once
#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <string>

#include "versioninfo/ByteSource.h"

// Why a file cannot be read: the Windows error code, so every build classifies alike (2 missing,
// 3 no such folder, 5 no permission or a folder, 206 a name too long, 1921 a link that never
// ends, 1 not a regular file: a pipe, socket or device, which is never opened for real; 30 a read
// that failed), and the system's words for it. On POSIX the words are those Windows shows for
// the same case, so the tools read alike in every build.
struct FileError {
  uint32_t code = 0;
  std::u16string message;
};

// A file opened for reading, closed with its owner. Reads are positioned and go through a small
// window, so the headers with the section table, and the resource tree, cost one read each, and
// often the version block too. Reading a small file whole instead costs more than two such reads
// (the copy of the rest of it). The window is part of the object: a file costs one allocation.
// Open and the positioned read are the platform's (FileByteSourcePosix.cpp,
// FileByteSourceWin32.cpp).
class FileByteSource : public ByteSource {
 public:
  // nullptr when the file cannot be opened or measured; `error` then says why.
  static std::unique_ptr<FileByteSource> Open(const std::u16string& fileName, FileError& error);
  // A file that opened and then failed a read.
  static FileError ReadFault();

  uint64_t Size() const override { return size_; }
  bool Read(uint64_t offset, std::span<std::byte> out) override;

 protected:
  explicit FileByteSource(uint64_t size) : size_(size) {}
  // Fills `count` bytes from `offset`; false on an error or a file that shrank under us.
  virtual bool ReadAt(uint64_t offset, std::byte* out, size_t count) = 0;

 private:
  uint64_t size_;
  // Not zeroed: every byte handed out was read.
  std::array<std::byte, 4096> window_;
  uint64_t windowAt_ = 0;
  size_t windowSize_ = 0;
};
