// The profile reader's platform services on POSIX systems (the native build and its tests).
#include <dirent.h>
#include <fcntl.h>
#include <signal.h>  // NOLINT(modernize-deprecated-headers): kill() is POSIX, declared here only
#include <sys/stat.h>
#include <sys/types.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <string_view>

#include "base/HandlesPosix.h"
#include "base/PlatformError.h"
#include "base/Text.h"
#include "catalogue/ProfilePlatform.h"

namespace profile_platform {
namespace {

[[noreturn]] void ThrowUnreadable(const std::u16string& path) { throw PlatformError(u"Unable to read " + path); }
[[noreturn]] void ThrowUnwritable(const std::u16string& path) { throw PlatformError(u"Unable to write to " + path); }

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
    ThrowUnreadable(path);
  }
  if (!S_ISREG(st.st_mode)) ThrowUnreadable(path);  // a folder or a device is not a profile
  // O_NONBLOCK: should the name have become a FIFO since, the open must not wait for a writer.
  const UniqueFileDescriptor fd(::open(name.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY));
  if (fd.Get() < 0) ThrowUnreadable(path);
  if (::fstat(fd.Get(), &st) != 0 || !S_ISREG(st.st_mode)) ThrowUnreadable(path);
  if (static_cast<unsigned long long>(st.st_size) > kMaxProfileBytes) ThrowUnreadable(path);
  // One read at the known size; the byte more tells a file that grew since, which alone pays for
  // growing the buffer.
  std::vector<std::byte> bytes(static_cast<size_t>(st.st_size) + 1);
  size_t done = 0;
  while (true) {
    if (done == bytes.size()) bytes.resize(done * 2);
    const ssize_t n = ::read(fd.Get(), bytes.data() + done, bytes.size() - done);
    if (n < 0) {
      if (errno == EINTR) continue;
      ThrowUnreadable(path);
    }
    if (n == 0) break;
    done += static_cast<size_t>(n);
    if (done > kMaxProfileBytes) ThrowUnreadable(path);
  }
  bytes.resize(done);
  return bytes;
}

bool IsExistingFile(const std::u16string& path) {
  struct stat st {};
  return ::stat(ToFileSystemName(path).c_str(), &st) == 0 && !S_ISDIR(st.st_mode);
}

namespace {

constexpr char kTempMark[] = ".~";
constexpr char kTempEnd[] = ".tmp";

std::string FolderOf(const std::string& name) {
  const size_t slash = name.rfind('/');
  if (slash == std::string::npos) return ".";
  return slash == 0 ? "/" : name.substr(0, slash);
}

std::string BaseOf(const std::string& name) {
  const size_t slash = name.rfind('/');
  return slash == std::string::npos ? name : name.substr(slash + 1);
}

// A write killed half-way leaves its temporary "<file>.~<pid>-<n>.tmp" behind; the next write
// removes those whose process has ended (a live one may be another writer at work).
void RemoveStaleTemporaries(const std::string& folder, const std::string& base) {
  DIR* dir = ::opendir(folder.c_str());
  if (dir == nullptr) return;
  const std::string prefix = base + kTempMark;
  while (const dirent* entry = ::readdir(dir)) {
    const std::string_view entryName(entry->d_name);
    if (!entryName.starts_with(prefix) || !entryName.ends_with(kTempEnd)) continue;
    const std::string_view rest = entryName.substr(prefix.size());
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

// The new content over the old, in the file itself: keeps everything the file is (owner, links,
// extended attributes) but is not atomic. Only where a replacement cannot keep the file's owner or
// cannot be made at all.
void RewriteInPlace(int fd, std::span<const std::byte> bytes, const std::u16string& path) {
  size_t done = 0;
  while (done < bytes.size()) {
    const ssize_t n = ::pwrite(fd, bytes.data() + done, bytes.size() - done, static_cast<off_t>(done));
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) ThrowUnwritable(path);
    done += static_cast<size_t>(n);
  }
  if (::ftruncate(fd, static_cast<off_t>(bytes.size())) != 0 || ::fsync(fd) != 0) ThrowUnwritable(path);
}

void SyncFolder(const std::string& folder) {
  const UniqueFileDescriptor dir(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (dir.Get() >= 0) ::fsync(dir.Get());  // some file systems cannot; the rename is done anyway
}

}  // namespace

void ReplaceFileContents(const std::u16string& path, std::span<const std::byte> bytes) {
  std::string name = ToFileSystemName(path);
  // A symbolic link is written through: the file it names gets the content, the link stays.
  struct stat link {};
  if (::lstat(name.c_str(), &link) == 0 && S_ISLNK(link.st_mode)) {
    char* target = ::realpath(name.c_str(), nullptr);
    if (target == nullptr) ThrowUnwritable(path);  // a link to nowhere, or a loop
    name = target;
    std::free(target);
  }
  // Whether the file may be written is the system's decision: it is opened for writing (nothing
  // is changed by that open). A FIFO does not block here and is turned away below.
  const UniqueFileDescriptor existing(::open(name.c_str(), O_WRONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY));
  struct stat st {};
  const bool existed = existing.Get() >= 0;
  if (existed) {
    if (::fstat(existing.Get(), &st) != 0 || !S_ISREG(st.st_mode)) ThrowUnwritable(path);
  } else if (errno != ENOENT) {
    ThrowUnwritable(path);  // no permission, a folder of that name, a read-only file system...
  }

  const std::string folder = FolderOf(name);
  RemoveStaleTemporaries(folder, BaseOf(name));

  static std::atomic<unsigned> counter{0};
  std::string temp;
  int raw = -1;
  for (int attempt = 0; attempt < 100 && raw < 0; ++attempt) {
    temp = name + kTempMark + std::to_string(::getpid()) + "-" + std::to_string(counter++) + kTempEnd;
    raw = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, existed ? 0600 : 0666);
    if (raw < 0 && errno != EEXIST) break;
  }
  if (raw < 0) {
    // A writable file in a folder where nothing can be created: the only way is in place.
    if (existed && (errno == EACCES || errno == EPERM || errno == EROFS))
      return RewriteInPlace(existing.Get(), bytes, path);
    ThrowUnwritable(path);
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
  // Closed here, not by the owner: a write error can show up only in the close.
  const bool closed = ::close(fd.Release()) == 0;
  if (inPlace) {
    ::unlink(temp.c_str());
    return RewriteInPlace(existing.Get(), bytes, path);
  }
  if (!written || !closed || ::rename(temp.c_str(), name.c_str()) != 0) {
    ::unlink(temp.c_str());
    ThrowUnwritable(path);
  }
  // The rename itself reaches the disk only with its folder.
  SyncFolder(folder);
}

size_t DecodeAnsi(std::string_view bytes, char16_t* out) { return DecodeCp1252(bytes, out); }

std::string EncodeAnsi(std::u16string_view text) { return EncodeCp1252(text); }

}  // namespace profile_platform
