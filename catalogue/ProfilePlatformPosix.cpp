// The profile reader's platform services on POSIX systems (the native build and its tests).
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>

#include "base/PlatformError.h"
#include "base/Text.h"
#include "catalogue/ProfilePlatform.h"

namespace profile_platform {
namespace {

class Fd {
 public:
  explicit Fd(int fd) : fd_(fd) {}
  ~Fd() {
    if (fd_ >= 0) ::close(fd_);
  }
  Fd(const Fd&) = delete;
  Fd& operator=(const Fd&) = delete;
  int Get() const { return fd_; }
  // Closes now and reports whether the close succeeded (a write error can show up only here).
  bool Close() {
    const int fd = fd_;
    fd_ = -1;
    return ::close(fd) == 0;
  }

 private:
  int fd_;
};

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
  Fd fd(::open(name.c_str(), O_RDONLY | O_CLOEXEC));
  if (fd.Get() < 0) ThrowUnreadable(path);
  if (::fstat(fd.Get(), &st) != 0 || !S_ISREG(st.st_mode)) ThrowUnreadable(path);
  if (static_cast<unsigned long long>(st.st_size) > kMaxProfileBytes) ThrowUnreadable(path);
  std::vector<std::byte> bytes(static_cast<size_t>(st.st_size));
  size_t done = 0;
  while (true) {
    if (done == bytes.size()) bytes.resize(done + 4096);  // the file may have grown since fstat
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

void ReplaceFileContents(const std::u16string& path, std::span<const std::byte> bytes) {
  const std::string name = ToFileSystemName(path);
  bool existed = false;
  mode_t mode = 0666;  // a new file: the process's umask applies
  struct stat st {};
  if (::stat(name.c_str(), &st) == 0) {
    if (S_ISDIR(st.st_mode)) ThrowUnwritable(path);
    // A file without any write permission is read-only, as the read-only attribute on Windows,
    // even for root, who could otherwise replace it.
    if ((st.st_mode & 0222) == 0) ThrowUnwritable(path);
    mode = st.st_mode & 07777;
    existed = true;
  } else if (errno != ENOENT) {
    ThrowUnwritable(path);
  }

  static std::atomic<unsigned> counter{0};
  std::string temp;
  int raw = -1;
  for (int attempt = 0; attempt < 100 && raw < 0; ++attempt) {
    temp = name + ".~" + std::to_string(::getpid()) + "-" + std::to_string(counter++) + ".tmp";
    raw = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, existed ? 0600 : mode);
    if (raw < 0 && errno != EEXIST) break;
  }
  if (raw < 0) ThrowUnwritable(path);
  Fd fd(raw);
  const bool written = WriteAll(fd.Get(), bytes) && (!existed || ::fchmod(fd.Get(), mode) == 0) && ::fsync(fd.Get()) == 0;
  if (!fd.Close() || !written || ::rename(temp.c_str(), name.c_str()) != 0) {
    ::unlink(temp.c_str());
    ThrowUnwritable(path);
  }
}

size_t DecodeAnsi(std::string_view bytes, char16_t* out) { return DecodeCp1252(bytes, out); }

std::string EncodeAnsi(std::u16string_view text) { return EncodeCp1252(text); }

}  // namespace profile_platform
