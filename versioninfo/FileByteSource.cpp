// POSIX file access: paths are UTF-8 on these systems; 64-bit offsets through fseeko/ftello.
#include <sys/types.h>

#include "base/Text.h"
#include "versioninfo/ByteSource.h"
#include "versioninfo/PortableVersionInfo.h"

std::unique_ptr<FileByteSource> FileByteSource::Open(const std::u16string& fileName) {
  if (fileName.find(u'\0') != std::u16string::npos) return nullptr;
  std::FILE* file = std::fopen(ToUtf8(fileName).c_str(), "rb");
  if (!file) return nullptr;
  if (fseeko(file, 0, SEEK_END) != 0) {
    std::fclose(file);
    return nullptr;
  }
  const off_t size = ftello(file);
  if (size < 0) {  // a folder opens on some systems but cannot be measured
    std::fclose(file);
    return nullptr;
  }
  return std::unique_ptr<FileByteSource>(new FileByteSource(file, static_cast<uint64_t>(size)));
}

FileByteSource::~FileByteSource() { std::fclose(file_); }

bool FileByteSource::Read(uint64_t offset, std::span<std::byte> out) {
  if (offset > size_ || out.size() > size_ - offset) return false;
  if (out.empty()) return true;
  if (fseeko(file_, static_cast<off_t>(offset), SEEK_SET) != 0) return false;
  return std::fread(out.data(), 1, out.size(), file_) == out.size();
}

// No UI language to ask for here: read what an en-US Windows shows.
uint16_t PlatformUserLanguage() { return 0x0409; }
uint16_t PlatformSystemLanguage() { return 0x0409; }
