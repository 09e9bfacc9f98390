// Windows file access: UTF-16 paths; 64-bit offsets, as executables may pass 2 GB; reads at an
// offset through OVERLAPPED, so no seek goes before each one.
#include <windows.h>

#include <utility>

#include "base/HandlesWin32.h"
#include "base/SystemMessageWin32.h"
#include "base/TextWin32.h"
#include "versioninfo/FileByteSource.h"

namespace {

class WindowsFile final : public FileByteSource {
 public:
  WindowsFile(UniqueFileHandle file, uint64_t size) : FileByteSource(size), file_(std::move(file)) {}

 private:
  bool ReadAt(uint64_t offset, std::byte* out, size_t count) override {
    while (count > 0) {
      OVERLAPPED at{};
      at.Offset = static_cast<DWORD>(offset);
      at.OffsetHigh = static_cast<DWORD>(offset >> 32);
      const DWORD ask = count > 0x40000000u ? 0x40000000u : static_cast<DWORD>(count);
      DWORD got = 0;
      if (!ReadFile(file_.Get(), out, ask, &got, &at) || got == 0) return false;
      out += got;
      offset += got;
      count -= got;
    }
    return true;
  }

  UniqueFileHandle file_;
};

FileError ErrorOf(DWORD code) { return {code, SystemMessage(code)}; }

}  // namespace

std::unique_ptr<FileByteSource> FileByteSource::Open(const std::u16string& fileName, FileError& error) {
  if (fileName.find(u'\0') != std::u16string::npos) {
    error = ErrorOf(ERROR_FILE_NOT_FOUND);
    return nullptr;
  }
  // Others may keep writing or renaming the program while we read its version.
  UniqueFileHandle file(CreateFileW(ToWide(fileName).c_str(), GENERIC_READ,
                                    FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
                                    FILE_ATTRIBUTE_NORMAL, nullptr));
  if (!file) {
    error = ErrorOf(GetLastError());
    return nullptr;
  }
  // A pipe or a device is no program: never read from it.
  if (GetFileType(file.Get()) != FILE_TYPE_DISK) {
    error = ErrorOf(ERROR_INVALID_FUNCTION);
    return nullptr;
  }
  // A folder does not open without backup semantics, but say it anyway.
  BY_HANDLE_FILE_INFORMATION info{};
  if (!GetFileInformationByHandle(file.Get(), &info) || (info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)) {
    error = ErrorOf(ERROR_ACCESS_DENIED);
    return nullptr;
  }
  const uint64_t size = (uint64_t{info.nFileSizeHigh} << 32) | info.nFileSizeLow;
  return std::make_unique<WindowsFile>(std::move(file), size);
}

FileError FileByteSource::ReadFault() { return ErrorOf(ERROR_READ_FAULT); }
