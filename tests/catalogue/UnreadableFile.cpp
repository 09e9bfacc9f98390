// Files that exist and cannot be read (see CatalogueTestSupport.h).
#include <stdexcept>

#include "base/Text.h"
#include "catalogue/ProfilePlatform.h"
#include "tests/catalogue/CatalogueTestSupport.h"
#ifdef _WIN32
#include "base/HandlesWin32.h"
#else
#include <sys/stat.h>
#endif

// Empty on POSIX, where no kind needs a handle kept open.
struct UnreadableFile::Lock {
#ifdef _WIN32
  UniqueFileHandle file;
#endif
};

const char* Describe(UnreadableKind kind) {
  switch (kind) {
    case UnreadableKind::TooLarge: return "larger than the reader takes";
    case UnreadableKind::Locked: return "held open by a program that shares nothing";
    case UnreadableKind::NotRegular: return "a named pipe";
  }
  // Reached only by a value outside the enumeration. Without a default label, compilers can warn
  // when a new kind has no case.
  return "?";
}

UnreadableFile::UnreadableFile(const std::u16string& path, UnreadableKind kind) {
  switch (kind) {
    case UnreadableKind::TooLarge:
      WriteBytes(path, "[MODEL]\r\nSYS0=Alpha\r\n");
      // Sparse: no disk space is used for the bytes never written.
      std::filesystem::resize_file(ToPath(path), profile_platform::kMaxProfileBytes + 1);
      return;
    case UnreadableKind::Locked:
#ifdef _WIN32
      WriteBytes(path, "[MODEL]\r\nSYS0=Alpha\r\n");
      lock_ = std::make_unique<Lock>();
      lock_->file.Reset(
          CreateFileW(ToPath(path).c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
      if (!lock_->file) throw std::runtime_error("cannot lock the file");
      return;
#else
      throw std::logic_error("no locked files here");
#endif
    case UnreadableKind::NotRegular:
#ifdef _WIN32
      throw std::logic_error("no named pipes in a folder here");
#else
      // Opening a pipe for reading normally waits for a writer, so a reader must check the file
      // type or it would hang.
      if (::mkfifo(ToUtf8(path).c_str(), 0644) != 0) throw std::runtime_error("cannot make a named pipe");
      return;
#endif
  }
}

// Defined here, where Lock is complete, as deleting through lock_ requires; this also closes the
// handle.
UnreadableFile::~UnreadableFile() = default;
