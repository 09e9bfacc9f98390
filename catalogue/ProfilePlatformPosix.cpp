// The profile reader's platform services on POSIX systems (the native build and its tests).
#include <dirent.h>
#include <fcntl.h>
#include <signal.h>  // NOLINT(modernize-deprecated-headers): kill() is POSIX, declared here only
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/types.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <string_view>
#include <utility>
#include <vector>

#include "base/HandlesPosix.h"
#include "base/PlatformError.h"
#include "base/ReadFailure.h"
#include "base/Text.h"
#include "catalogue/ProfilePlatform.h"

namespace profile_platform {
namespace {

// The reason in the words Windows has for it where it has one, with what to do about it
// (base/ReadFailure.h), so that the tools read alike in every build.
[[noreturn]] void ThrowUnreadable(const std::u16string& path, int error) {
  if (error == EACCES || error == EPERM)
    throw PlatformError(UnableToRead(path, u"Access is denied.", kErrorAccessDenied));
  throw PlatformError(UnableToRead(path, FromUtf8(std::strerror(error)), 0));
}

[[noreturn]] void ThrowNotAFile(const std::u16string& path, const struct stat& st) {
  throw PlatformError(UnableToRead(path,
                                   S_ISDIR(st.st_mode) ? u"it is a folder, not a file"
                                                       : u"The file is not a regular file (a pipe, socket or device).",
                                   0));
}

[[noreturn]] void ThrowTooLarge(const std::u16string& path, uint64_t size) {
  throw PlatformError(UnableToRead(path, OverTheReadLimit(size, kMaxProfileBytes), kErrorFileTooLarge));
}

bool WriteAll(int fd, std::span<const std::byte> bytes) {
  size_t done = 0;
  while (done < bytes.size()) {
    const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
    if (n < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    done += static_cast<size_t>(n);
  }
  return true;
}

}  // namespace

std::optional<std::vector<std::byte>> ReadWholeFile(const std::u16string& path) {
  const std::string name = ToFileSystemName(path);
  struct stat st {};
  if (::stat(name.c_str(), &st) != 0) {
    if (errno == ENOENT || errno == ENOTDIR) return std::nullopt;
    ThrowUnreadable(path, errno);
  }
  if (!S_ISREG(st.st_mode)) ThrowNotAFile(path, st);  // a folder or a device is not a profile
  // O_NONBLOCK: should the name have become a FIFO since, the open must not wait for a writer.
  const UniqueFileDescriptor fd(::open(name.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY));
  if (fd.Get() < 0) ThrowUnreadable(path, errno);
  if (::fstat(fd.Get(), &st) != 0) ThrowUnreadable(path, errno);
  if (!S_ISREG(st.st_mode)) ThrowNotAFile(path, st);
  if (static_cast<unsigned long long>(st.st_size) > kMaxProfileBytes)
    ThrowTooLarge(path, static_cast<uint64_t>(st.st_size));
  // One read at the known size; the byte more tells a file that grew since, which alone pays for
  // growing the buffer.
  std::vector<std::byte> bytes(static_cast<size_t>(st.st_size) + 1);
  size_t done = 0;
  while (true) {
    if (done == bytes.size()) bytes.resize(done * 2);
    const ssize_t n = ::read(fd.Get(), bytes.data() + done, bytes.size() - done);
    if (n < 0) {
      if (errno == EINTR) continue;
      ThrowUnreadable(path, errno);
    }
    if (n == 0) break;
    done += static_cast<size_t>(n);
    if (done > kMaxProfileBytes) ThrowTooLarge(path, done);
  }
  bytes.resize(done);
  return bytes;
}

bool IsExistingFile(const std::u16string& path) {
  struct stat st {};
  return ::stat(ToFileSystemName(path).c_str(), &st) == 0 && !S_ISDIR(st.st_mode);
}

bool IsLinkToNothing(const std::u16string& path) {
  const std::string name = ToFileSystemName(path);
  struct stat st {};
  if (::lstat(name.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) return false;
  return ::stat(name.c_str(), &st) != 0 && errno == ENOENT;
}

namespace {

// "<path>: <why>", the system's reason (errno) in words, with what to do about it.
[[noreturn]] void ThrowUnwritable(const std::u16string& path, int error) {
  std::u16string why;
  switch (error) {
    case EACCES:
    case EPERM:
      why = u"no permission to write the file or to create a file in its folder (" + FromUtf8(std::strerror(error)) +
            u"): ask the owner for write access, or write as a user who has it";
      break;
    case EROFS: why = u"the file system is read-only: write the catalogue where it can be changed"; break;
    case ENOSPC:
    case EDQUOT: why = u"the disk is full (or the quota used up): make room and try again"; break;
    case ENAMETOOLONG:
      why = u"the path is longer than the system allows (" + FromUtf8(std::strerror(error)) +
            u"): use a shorter path or a link";
      break;
    case EISDIR: why = u"it is a folder, not a file"; break;
    case ELOOP: why = u"a symbolic link on its path leads in a circle"; break;
    case EFBIG:
      why = u"the file would be larger than this process may write (" + FromUtf8(std::strerror(error)) + u")";
      break;
    default: why = FromUtf8(std::strerror(error)); break;
  }
  throw PlatformError(u"Unable to write to " + path + u": " + why);
}

constexpr char kTempMark[] = ".~ini";
constexpr char kTempEnd[] = ".tmp";

std::string FolderOf(const std::string& name) {
  const size_t slash = name.rfind('/');
  if (slash == std::string::npos) return ".";
  return slash == 0 ? "/" : name.substr(0, slash);
}

// A write killed half-way leaves its temporary ".~ini<pid>-<n>.tmp" behind; the next write in the
// folder removes those whose process has ended (a live one may be another writer at work).
void RemoveStaleTemporaries(const std::string& folder) {
  DIR* dir = ::opendir(folder.c_str());
  if (dir == nullptr) return;
  while (const dirent* entry = ::readdir(dir)) {
    const std::string_view entryName(entry->d_name);
    if (!entryName.starts_with(kTempMark) || !entryName.ends_with(kTempEnd)) continue;
    const std::string_view rest = entryName.substr(std::string_view(kTempMark).size());
    long pid = 0;
    size_t digits = 0;
    while (digits < rest.size() && rest[digits] >= '0' && rest[digits] <= '9' && pid < 100000000) {
      pid = pid * 10 + (rest[digits++] - '0');
    }
    if (digits == 0 || digits >= rest.size() || rest[digits] != '-') continue;
    if (pid == ::getpid() || ::kill(static_cast<pid_t>(pid), 0) == 0 || errno != ESRCH) continue;
    ::unlinkat(::dirfd(dir), entry->d_name, 0);
  }
  ::closedir(dir);
}

// Whether the file `name` is still the file `st` and holds exactly `expected`, read in pieces so
// that a large file costs no second copy in memory.
bool StillHolds(const std::string& name, const struct stat& st, std::span<const std::byte> expected) {
  const UniqueFileDescriptor fd(::open(name.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY));
  struct stat now {};
  if (fd.Get() < 0 || ::fstat(fd.Get(), &now) != 0) return false;
  if (now.st_dev != st.st_dev || now.st_ino != st.st_ino) return false;
  if (static_cast<unsigned long long>(now.st_size) != expected.size()) return false;
  std::vector<std::byte> piece(size_t{1} << 20);
  size_t done = 0;
  while (true) {
    const ssize_t n = ::read(fd.Get(), piece.data(), piece.size());
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return false;
    if (n == 0) return done == expected.size();
    const auto got = static_cast<size_t>(n);
    if (got > expected.size() - done || std::memcmp(piece.data(), expected.data() + done, got) != 0) return false;
    done += got;
  }
}

// The new content over the old, in the file itself: keeps everything the file is (owner, links,
// extended attributes) but is not atomic. Only where a replacement cannot keep the file's owner or
// cannot be made at all.
void RewriteInPlace(int fd, std::span<const std::byte> bytes, const std::u16string& path) {
  size_t done = 0;
  while (done < bytes.size()) {
    const ssize_t n = ::pwrite(fd, bytes.data() + done, bytes.size() - done, static_cast<off_t>(done));
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) ThrowUnwritable(path, n < 0 ? errno : ENOSPC);
    done += static_cast<size_t>(n);
  }
  if (::ftruncate(fd, static_cast<off_t>(bytes.size())) != 0 || ::fsync(fd) != 0) ThrowUnwritable(path, errno);
}

void SyncFolder(const std::string& folder) {
  const UniqueFileDescriptor dir(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (dir.Get() >= 0) ::fsync(dir.Get());  // some file systems cannot; the rename is done anyway
}

// Puts the finished temporary at `name`, where no file may be: a hard link fails when a file of
// that name has appeared since. A file system without hard links gets the nearest: a look first.
bool CreateExclusively(const std::string& temp, const std::string& name) {
  if (::link(temp.c_str(), name.c_str()) == 0) {
    ::unlink(temp.c_str());
    return true;
  }
  if (errno == EEXIST) return false;
  struct stat st {};
  if (::lstat(name.c_str(), &st) == 0) return false;
  return ::rename(temp.c_str(), name.c_str()) == 0;
}

// The lock files this thread holds, by the path they were taken for: a replace made while
// holding one moves the lock to the new file (locked before it takes the name), so that the
// writer's turn lasts as long as it holds the lock, however many writes it makes.
thread_local std::vector<std::pair<std::u16string, UniqueFileDescriptor*>> heldLocks;

UniqueFileDescriptor* HeldLockFor(const std::u16string& path) {
  for (const auto& [lockedPath, fd] : heldLocks) {
    if (SamePath(lockedPath, path)) return fd;
  }
  return nullptr;
}

}  // namespace

bool PutInPlace(const std::u16string& path, std::span<const std::byte> bytes,
                const std::optional<std::optional<std::span<const std::byte>>>& before) {
  std::string name = ToFileSystemName(path);
  // A symbolic link is written through: the file it names gets the content, the link stays.
  struct stat link {};
  if (::lstat(name.c_str(), &link) == 0 && S_ISLNK(link.st_mode)) {
    char* target = ::realpath(name.c_str(), nullptr);
    if (target == nullptr) {
      const int error = errno;
      if (error == ENOENT) throw LinkToNothingError(path);
      ThrowUnwritable(path, error);
    }
    name = target;
    std::free(target);
  }
  // Whether the file may be written is the system's decision: it is opened for writing (nothing
  // is changed by that open). A FIFO does not block here and is turned away below.
  const UniqueFileDescriptor existing(::open(name.c_str(), O_WRONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY));
  struct stat st {};
  const bool existed = existing.Get() >= 0;
  if (existed) {
    if (::fstat(existing.Get(), &st) != 0) ThrowUnwritable(path, errno);
    if (!S_ISREG(st.st_mode)) throw PlatformError(u"Unable to write to " + path + u": it is not a regular file");
  } else if (errno != ENOENT) {
    ThrowUnwritable(path, errno);  // no permission, a folder of that name, a read-only file system...
  }
  if (before && existed != before->has_value()) return false;
  if (before && *before && !StillHolds(name, st, **before)) return false;

  const std::string folder = FolderOf(name);
  RemoveStaleTemporaries(folder);

  static std::atomic<unsigned> counter{0};
  std::string temp;
  int raw = -1;
  for (int attempt = 0; attempt < 100 && raw < 0; ++attempt) {
    temp = folder + "/" + kTempMark + std::to_string(::getpid()) + "-" + std::to_string(counter++) + kTempEnd;
    raw = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, existed ? 0600 : 0666);
    if (raw < 0 && errno != EEXIST) break;
  }
  if (raw < 0) {
    const int error = errno;
    // A writable file in a folder where nothing can be created: the only way is in place.
    if (existed && (error == EACCES || error == EPERM || error == EROFS)) {
      if (before && *before && !StillHolds(name, st, **before)) return false;
      RewriteInPlace(existing.Get(), bytes, path);
      return true;
    }
    ThrowUnwritable(path, error);
  }
  UniqueFileDescriptor fd(raw);
  bool inPlace = false;
  bool written = WriteAll(fd.Get(), bytes);
  if (written && existed) {
    // The replacement is the same file to everyone: owner, group and mode as before (chown
    // first: it clears set-id bits). An owner we may not give it means writing in place.
    if (::fchown(fd.Get(), st.st_uid, st.st_gid) != 0) {
      inPlace = true;
    } else {
      written = ::fchmod(fd.Get(), st.st_mode & 07777) == 0;
    }
  }
  written = written && (inPlace || ::fsync(fd.Get()) == 0);
  int error = written ? 0 : errno;
  UniqueFileDescriptor lockOnNew;
  UniqueFileDescriptor* const held = HeldLockFor(path);  // this process's lock on the catalogue, if any
  if (written && !inPlace && held != nullptr && ::flock(fd.Get(), LOCK_EX | LOCK_NB) == 0) {
    lockOnNew.Reset(::dup(fd.Get()));  // the lock goes with the open file, which the duplicate keeps
  }
  // Closed here, not by the owner: a write error can show up only in the close.
  const bool closed = ::close(fd.Release()) == 0;
  if (!closed && error == 0) error = errno;
  if (!written || !closed || inPlace) ::unlink(temp.c_str());
  if (!written || !closed) ThrowUnwritable(path, error);
  // The last look before the replace: an edit made by a program that takes no lock since the
  // caller read the file means nothing is written.
  if (before && *before && !StillHolds(name, st, **before)) {
    if (!inPlace) ::unlink(temp.c_str());
    return false;
  }
  if (inPlace) {
    RewriteInPlace(existing.Get(), bytes, path);
    return true;
  }
  if (!existed && before) {
    if (!CreateExclusively(temp, name)) {
      ::unlink(temp.c_str());
      return false;
    }
  } else if (::rename(temp.c_str(), name.c_str()) != 0) {
    error = errno;
    ::unlink(temp.c_str());
    ThrowUnwritable(path, error);
  }
  if (held != nullptr && lockOnNew.Get() >= 0) {
    *held = std::move(lockOnNew);  // lets go of the old file, now at no name
  }
  // The rename itself reaches the disk only with its folder.
  SyncFolder(folder);
  return true;
}

struct ProfileWriteLock::Held {
  UniqueFileDescriptor fd;
};

ProfileWriteLock::Try ProfileWriteLock::TryOnce(const std::u16string& path, std::unique_ptr<Held>& held) {
  const std::string name = ToFileSystemName(path);
  UniqueFileDescriptor fd(::open(name.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY));
  if (fd.Get() < 0) return Try::NothingToLock;  // missing, or not ours to read: the read says which
  if (::flock(fd.Get(), LOCK_EX | LOCK_NB) != 0) {
    if (errno == EINTR) return Try::Again;
    return errno == EWOULDBLOCK ? Try::Busy : Try::NoLocks;
  }
  // The writer before us may have replaced the file while we waited on the old one.
  struct stat locked {};
  struct stat current {};
  if (::fstat(fd.Get(), &locked) != 0 || ::stat(name.c_str(), &current) != 0 || locked.st_dev != current.st_dev ||
      locked.st_ino != current.st_ino) {
    return Try::Again;
  }
  held = std::make_unique<Held>(Held{std::move(fd)});
  heldLocks.emplace_back(path, &held->fd);
  return Try::Taken;
}

ProfileWriteLock::ProfileWriteLock(const std::u16string& path, std::chrono::milliseconds wait) {
  Wait(wait, [&] { return TryOnce(path, held_); });
}

// Closing the file lets go of the lock.
ProfileWriteLock::~ProfileWriteLock() {
  if (held_) std::erase_if(heldLocks, [&](const auto& entry) { return entry.second == &held_->fd; });
}

}  // namespace profile_platform
