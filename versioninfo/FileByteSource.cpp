// POSIX file access: paths are UTF-8 on these systems; one descriptor, positioned reads.
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/types.h>
#include <unistd.h>

#include <cerrno>

#include "base/Text.h"
#include "versioninfo/ByteSource.h"
#include "versioninfo/PortableVersionInfo.h"

namespace {

uint64_t Nanoseconds(const struct timespec& t) {
  return static_cast<uint64_t>(t.tv_sec) * 1000000000u + static_cast<uint64_t>(t.tv_nsec);
}

// The change time catches rewrites that put the modification time back.
FileStamp StampFrom(const struct stat& st) {
  return {static_cast<uint64_t>(st.st_dev), static_cast<uint64_t>(st.st_ino), Nanoseconds(st.st_mtim),
          Nanoseconds(st.st_ctim)};
}

// A folder opens here but is no file to read.
bool IsReadableFile(const struct stat& st) { return S_ISREG(st.st_mode) && st.st_size >= 0; }

}  // namespace

std::unique_ptr<FileByteSource> FileByteSource::Open(const std::u16string& fileName) {
  if (fileName.find(u'\0') != std::u16string::npos) return nullptr;
  const int fd = ::open(ToUtf8(fileName).c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return nullptr;
  struct stat st {};
  if (::fstat(fd, &st) != 0 || !IsReadableFile(st)) {
    ::close(fd);
    return nullptr;
  }
  return std::unique_ptr<FileByteSource>(new FileByteSource(fd, static_cast<uint64_t>(st.st_size), StampFrom(st)));
}

std::optional<std::pair<uint64_t, FileStamp>> FileByteSource::StampOf(const std::u16string& fileName) {
  if (fileName.find(u'\0') != std::u16string::npos) return std::nullopt;
  struct stat st {};
  if (::stat(ToUtf8(fileName).c_str(), &st) != 0 || !IsReadableFile(st)) return std::nullopt;
  return std::pair{static_cast<uint64_t>(st.st_size), StampFrom(st)};
}

FileByteSource::~FileByteSource() { ::close(static_cast<int>(handle_)); }

bool FileByteSource::ReadAt(uint64_t offset, std::byte* out, size_t count) {
  while (count > 0) {
    const ssize_t got = ::pread(static_cast<int>(handle_), out, count, static_cast<off_t>(offset));
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) return false;  // an error, or the file shrank under us
    out += got;
    offset += static_cast<uint64_t>(got);
    count -= static_cast<size_t>(got);
  }
  return true;
}

// No UI language to ask for here: read what an en-US Windows shows.
uint16_t PlatformUserLanguage() { return 0x0409; }
uint16_t PlatformSystemLanguage() { return 0x0409; }
