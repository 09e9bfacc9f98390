// Windows file access: UTF-16 paths through _wfopen; 64-bit offsets, as executables may pass 2 GB.
#include <windows.h>

#include <cstdio>

#include "base/Win32Text.h"
#include "versioninfo/ByteSource.h"
#include "versioninfo/PortableVersionInfo.h"

std::unique_ptr<FileByteSource> FileByteSource::Open(const std::u16string& fileName) {
  if (fileName.find(u'\0') != std::u16string::npos) return nullptr;
  std::FILE* file = _wfopen(ToWide(fileName).c_str(), L"rb");
  if (!file) return nullptr;
  if (_fseeki64(file, 0, SEEK_END) != 0) {
    std::fclose(file);
    return nullptr;
  }
  const long long size = _ftelli64(file);
  if (size < 0) {
    std::fclose(file);
    return nullptr;
  }
  return std::unique_ptr<FileByteSource>(new FileByteSource(file, static_cast<uint64_t>(size)));
}

FileByteSource::~FileByteSource() { std::fclose(file_); }

bool FileByteSource::Read(uint64_t offset, std::span<std::byte> out) {
  if (offset > size_ || out.size() > size_ - offset) return false;
  if (out.empty()) return true;
  if (_fseeki64(file_, static_cast<long long>(offset), SEEK_SET) != 0) return false;
  return std::fread(out.data(), 1, out.size(), file_) == out.size();
}

// The languages the platform's loader tries, so the portable reader picks the block it picks.
uint16_t PlatformUserLanguage() { return GetUserDefaultUILanguage(); }
uint16_t PlatformSystemLanguage() { return GetSystemDefaultLangID(); }
