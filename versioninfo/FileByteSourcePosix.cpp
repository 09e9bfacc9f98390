// POSIX file access: paths are UTF-8 on these systems; one descriptor, positioned reads.
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/types.h>
#include <unistd.h>

#include <cerrno>
#include <utility>

#include "base/HandlesPosix.h"
#include "base/Text.h"
#include "versioninfo/FileByteSource.h"

namespace {

class PosixFile final : public FileByteSource {
 public:
  PosixFile(UniqueFileDescriptor file, uint64_t size) : FileByteSource(size), file_(std::move(file)) {}

 private:
  bool ReadAt(uint64_t offset, std::byte* out, size_t count) override {
    while (count > 0) {
      const ssize_t got = ::pread(file_.Get(), out, count, static_cast<off_t>(offset));
      if (got < 0 && errno == EINTR) continue;
      if (got <= 0) return false;  // an error, or the file shrank under us
      out += got;
      offset += static_cast<uint64_t>(got);
      count -= static_cast<size_t>(got);
    }
    return true;
  }

  UniqueFileDescriptor file_;
};

FileError NotFound() { return {2, u"The system cannot find the file specified."}; }  // a dangling link too
FileError AccessDenied() { return {5, u"Access is denied."}; }                       // a folder too, as on Windows
FileError NotARegularFile() { return {1, u"The file is not a regular file (a pipe, socket or device)."}; }

// Why open() failed, as the Windows build would say it.
FileError ErrorOf(int error) {
  switch (error) {
    case ENOENT: return NotFound();
    case ENOTDIR: return {3, u"The system cannot find the path specified."};
    case EACCES:
    case EPERM: return AccessDenied();
    case ENAMETOOLONG: return {206, u"The filename or extension is too long."};
    case ELOOP: return {1921, u"The name of the file cannot be resolved by the system."};
    case ENXIO:  // a socket
    case ENODEV: return NotARegularFile();
    default: return FileByteSource::ReadFault();
  }
}

}  // namespace

std::unique_ptr<FileByteSource> FileByteSource::Open(const std::u16string& fileName, FileError& error) {
  if (fileName.find(u'\0') != std::u16string::npos) {
    error = NotFound();
    return nullptr;
  }
  // Without O_NONBLOCK the open of a FIFO waits for a writer, forever; with it nothing blocks, and
  // anything that is not a regular file is turned away before a single read.
  UniqueFileDescriptor file(::open(ToFileSystemName(fileName).c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY));
  if (!file) {
    error = ErrorOf(errno);
    return nullptr;
  }
  struct stat st {};
  if (::fstat(file.Get(), &st) != 0 || !S_ISREG(st.st_mode) || st.st_size < 0) {
    error = S_ISDIR(st.st_mode) ? AccessDenied() : NotARegularFile();
    return nullptr;
  }
  return std::make_unique<PosixFile>(std::move(file), static_cast<uint64_t>(st.st_size));
}

FileError FileByteSource::ReadFault() { return {30, u"The system cannot read from the specified device."}; }
