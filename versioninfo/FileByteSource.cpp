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

// The Windows code for why open() failed, so messages read alike in every build.
uint32_t WindowsCodeOf(int error) {
  switch (error) {
    case ENOENT: return 2;          // ERROR_FILE_NOT_FOUND (a dangling link too)
    case ENOTDIR: return 3;         // ERROR_PATH_NOT_FOUND
    case EACCES:
    case EPERM: return 5;           // ERROR_ACCESS_DENIED
    case ENAMETOOLONG: return 206;  // ERROR_FILENAME_EXCED_RANGE
    case ELOOP: return 1921;        // ERROR_CANT_RESOLVE_FILENAME
    case ENXIO:                     // a socket
    case ENODEV: return 1;          // not a file to read
    default: return 30;             // ERROR_READ_FAULT
  }
}

std::unique_ptr<FileByteSource> Fail(uint32_t* error, uint32_t code) {
  if (error) *error = code;
  return nullptr;
}

}  // namespace

std::unique_ptr<FileByteSource> FileByteSource::Open(const std::u16string& fileName, uint32_t* error) {
  if (fileName.find(u'\0') != std::u16string::npos) return Fail(error, 2);
  // Without O_NONBLOCK the open of a FIFO waits for a writer, forever; with it nothing blocks, and
  // anything that is not a regular file is turned away before a single read.
  const int fd = ::open(ToFileSystemName(fileName).c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
  if (fd < 0) return Fail(error, WindowsCodeOf(errno));
  struct stat st {};
  if (::fstat(fd, &st) != 0 || !IsReadableFile(st)) {
    const bool folder = S_ISDIR(st.st_mode);
    ::close(fd);
    return Fail(error, folder ? 5 : 1);  // a folder is "access denied" on Windows too
  }
  return std::unique_ptr<FileByteSource>(new FileByteSource(fd, static_cast<uint64_t>(st.st_size), StampFrom(st)));
}

std::optional<std::pair<uint64_t, FileStamp>> FileByteSource::StampOf(const std::u16string& fileName) {
  if (fileName.find(u'\0') != std::u16string::npos) return std::nullopt;
  struct stat st {};
  if (::stat(ToFileSystemName(fileName).c_str(), &st) != 0 || !IsReadableFile(st)) return std::nullopt;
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
