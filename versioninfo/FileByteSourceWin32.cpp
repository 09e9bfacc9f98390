// Windows file access: UTF-16 paths; 64-bit offsets, as executables may pass 2 GB; reads at an
// offset through OVERLAPPED, so no seek goes before each one.
#include <windows.h>

#include "base/TextWin32.h"
#include "versioninfo/ByteSource.h"
#include "versioninfo/PortableVersionInfo.h"

namespace {

uint64_t Join(DWORD high, DWORD low) { return (uint64_t{high} << 32) | low; }

// The change time catches rewrites that put the modification time back.
std::optional<FileStamp> ReadStamp(HANDLE file, uint64_t& size) {
  BY_HANDLE_FILE_INFORMATION info{};
  FILE_BASIC_INFO times{};
  // A folder does not open without backup semantics, but say it anyway.
  if (!GetFileInformationByHandle(file, &info) || (info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) ||
      !GetFileInformationByHandleEx(file, FileBasicInfo, &times, sizeof times)) {
    return std::nullopt;
  }
  size = Join(info.nFileSizeHigh, info.nFileSizeLow);
  return FileStamp{info.dwVolumeSerialNumber, Join(info.nFileIndexHigh, info.nFileIndexLow),
                   static_cast<uint64_t>(times.LastWriteTime.QuadPart), static_cast<uint64_t>(times.ChangeTime.QuadPart)};
}

}  // namespace

std::unique_ptr<FileByteSource> FileByteSource::Open(const std::u16string& fileName, uint32_t* error) {
  auto fail = [error](DWORD code) -> std::unique_ptr<FileByteSource> {
    if (error) *error = code;
    return nullptr;
  };
  if (fileName.find(u'\0') != std::u16string::npos) return fail(ERROR_FILE_NOT_FOUND);
  // Others may keep writing or renaming the program while we read its version.
  const HANDLE file = CreateFileW(ToWide(fileName).c_str(), GENERIC_READ,
                                  FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
                                  FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) return fail(GetLastError());
  // A pipe or a device is no program: never read from it.
  if (GetFileType(file) != FILE_TYPE_DISK) {
    CloseHandle(file);
    return fail(ERROR_INVALID_FUNCTION);
  }
  uint64_t size = 0;
  const std::optional<FileStamp> stamp = ReadStamp(file, size);
  if (!stamp) {
    CloseHandle(file);
    return fail(ERROR_ACCESS_DENIED);
  }
  return std::unique_ptr<FileByteSource>(new FileByteSource(reinterpret_cast<intptr_t>(file), size, *stamp));
}

// Windows gives no file index without a handle, so this costs an open: still no read.
std::optional<std::pair<uint64_t, FileStamp>> FileByteSource::StampOf(const std::u16string& fileName) {
  if (fileName.find(u'\0') != std::u16string::npos) return std::nullopt;
  const HANDLE file = CreateFileW(ToWide(fileName).c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                  nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) return std::nullopt;
  uint64_t size = 0;
  const std::optional<FileStamp> stamp = ReadStamp(file, size);
  CloseHandle(file);
  if (!stamp) return std::nullopt;
  return std::pair{size, *stamp};
}

FileByteSource::~FileByteSource() { CloseHandle(reinterpret_cast<HANDLE>(handle_)); }

bool FileByteSource::ReadAt(uint64_t offset, std::byte* out, size_t count) {
  while (count > 0) {
    OVERLAPPED at{};
    at.Offset = static_cast<DWORD>(offset);
    at.OffsetHigh = static_cast<DWORD>(offset >> 32);
    const DWORD ask = count > 0x40000000u ? 0x40000000u : static_cast<DWORD>(count);
    DWORD got = 0;
    if (!ReadFile(reinterpret_cast<HANDLE>(handle_), out, ask, &got, &at) || got == 0) return false;
    out += got;
    offset += got;
    count -= got;
  }
  return true;
}

// The languages the platform's loader tries, so the portable reader picks the block it picks.
uint16_t PlatformUserLanguage() { return GetUserDefaultUILanguage(); }
uint16_t PlatformSystemLanguage() { return GetSystemDefaultLangID(); }
