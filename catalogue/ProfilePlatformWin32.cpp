// The profile reader's platform services on Windows.
#include <windows.h>

#include <algorithm>
#include <atomic>
#include <cstring>
#include <cwchar>
#include <string_view>

#include "base/HandlesWin32.h"
#include "base/PlatformError.h"
#include "base/ReadFailure.h"
#include "base/SystemMessageWin32.h"
#include "base/Text.h"
#include "base/TextWin32.h"
#include "catalogue/ProfilePlatform.h"

namespace profile_platform {
namespace {

// The system's reason in its words, with what to do about it (base/ReadFailure.h).
[[noreturn]] void ThrowUnreadable(const std::u16string& path, DWORD error) {
  const DWORD attributes = GetFileAttributesW(ToWide(path).c_str());
  if (error == ERROR_ACCESS_DENIED && attributes != INVALID_FILE_ATTRIBUTES &&
      (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0) {
    throw PlatformError(UnableToRead(path, u"it is a folder, not a file", 0));
  }
  throw PlatformError(UnableToRead(path, SystemMessage(error), error));
}

}  // namespace

std::optional<std::vector<std::byte>> ReadWholeFile(const std::u16string& path) {
  const std::wstring name = ToWide(path);
  const UniqueFileHandle file(CreateFileW(name.c_str(), GENERIC_READ,
                                          FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                          OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL | FILE_FLAG_SEQUENTIAL_SCAN, nullptr));
  if (!file) {
    const DWORD error = GetLastError();
    if (error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND) return std::nullopt;
    ThrowUnreadable(path, error);  // a folder of that name (access denied), a locked file, ...
  }
  LARGE_INTEGER size{};
  if (!GetFileSizeEx(file.Get(), &size) || size.QuadPart < 0) ThrowUnreadable(path, GetLastError());
  if (static_cast<unsigned long long>(size.QuadPart) > kMaxProfileBytes) {
    throw PlatformError(UnableToRead(path, OverTheReadLimit(static_cast<uint64_t>(size.QuadPart), kMaxProfileBytes),
                                     kErrorFileTooLarge));
  }
  std::vector<std::byte> bytes(static_cast<size_t>(size.QuadPart));
  size_t done = 0;
  while (done < bytes.size()) {
    DWORD got = 0;
    const DWORD want = static_cast<DWORD>(bytes.size() - done);
    if (!ReadFile(file.Get(), bytes.data() + done, want, &got, nullptr)) ThrowUnreadable(path, GetLastError());
    if (got == 0) break;  // the file shrank since its size was taken
    done += got;
  }
  bytes.resize(done);
  return bytes;
}

bool IsExistingFile(const std::u16string& path) {
  const DWORD attributes = GetFileAttributesW(ToWide(path).c_str());
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) == 0;
}

std::u16string OverReadLimit(const std::u16string& path, size_t size) {
  if (size <= kMaxProfileBytes) return {};
  return u"Unable to write to " + path + u": the result would be " + ToU16Unsigned(size) +
         u" bytes, over the 536870912 bytes (512 MB) the launcher reads; nothing was written";
}

namespace {

// "<path>: <why>", the system's reason in its words, with what to do about it.
[[noreturn]] void ThrowUnwritable(const std::u16string& path, DWORD error) {
  std::u16string why = SystemMessage(error);
  switch (error) {
    case ERROR_ACCESS_DENIED: {
      const DWORD attributes = GetFileAttributesW(ToWide(path).c_str());
      if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0) {
        why = u"it is a folder, not a file";
      } else if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_READONLY) != 0) {
        why += u" The file is read-only: clear its read-only attribute (Properties, or attrib -r) and try again.";
      } else {
        why +=
            u" Ask for permission to change the file and to create files in its folder, or run as a user who has it.";
      }
      break;
    }
    case ERROR_SHARING_VIOLATION:
    case ERROR_LOCK_VIOLATION:
    case ERROR_USER_MAPPED_FILE: why += u" Another program has the file open: close it and try again."; break;
    case ERROR_DISK_FULL:
    case ERROR_HANDLE_DISK_FULL: why += u" Make room on the disk and try again."; break;
    case ERROR_WRITE_PROTECT: why += u" Remove the write protection, or write the catalogue elsewhere."; break;
    case ERROR_FILENAME_EXCED_RANGE: why += u" Use a shorter path."; break;
    default: break;
  }
  throw PlatformError(u"Unable to write to " + path + u": " + why);
}

// The file a path names once links are followed, or the path itself when that cannot be told.
std::wstring FinalPath(HANDLE file, const std::wstring& name) {
  std::wstring out(MAX_PATH, L'\0');
  for (int attempt = 0; attempt < 2; ++attempt) {
    const DWORD n = GetFinalPathNameByHandleW(file, out.data(), static_cast<DWORD>(out.size()), FILE_NAME_NORMALIZED);
    if (n == 0) return name;
    if (n < out.size()) {
      out.resize(n);
      return out;
    }
    out.resize(n + 1);
  }
  return name;
}

std::wstring FolderOf(const std::wstring& target) {
  const size_t slash = target.find_last_of(L"\\/");
  return slash == std::wstring::npos ? std::wstring() : target.substr(0, slash + 1);
}

constexpr wchar_t kTempMark[] = L".~ini";

// Whether the process that made a temporary ".~ini<pid>-<n>.tmp" still runs.
bool WriterRuns(const wchar_t* temporary) {
  const DWORD pid = wcstoul(temporary + std::wstring_view(kTempMark).size(), nullptr, 10);
  if (pid == GetCurrentProcessId()) return false;
  const UniqueKernelHandle process(OpenProcess(SYNCHRONIZE, FALSE, pid));
  if (!process) return GetLastError() == ERROR_ACCESS_DENIED;  // exists, another user's
  return WaitForSingleObject(process.Get(), 0) == WAIT_TIMEOUT;
}

// A write killed half-way leaves its temporary ".~ini<pid>-<n>.tmp"; the next write in the folder
// deletes those whose process has ended (a running one may be another writer at work).
void RemoveStaleTemporaries(const std::wstring& folder) {
  const std::wstring pattern = folder + kTempMark + L"*.tmp";
  WIN32_FIND_DATAW found{};
  const UniqueFindHandle search(FindFirstFileW(pattern.c_str(), &found));
  if (!search) return;
  do {
    if ((found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) == 0 && !WriterRuns(found.cFileName)) {
      DeleteFileW((folder + found.cFileName).c_str());
    }
  } while (FindNextFileW(search.Get(), &found));
}

struct FileIdentity {
  DWORD volume = 0;
  DWORD high = 0;
  DWORD low = 0;
  bool operator==(const FileIdentity&) const = default;
};

std::optional<FileIdentity> IdentityOf(HANDLE file) {
  BY_HANDLE_FILE_INFORMATION info{};
  if (!GetFileInformationByHandle(file, &info)) return std::nullopt;
  return FileIdentity{info.dwVolumeSerialNumber, info.nFileIndexHigh, info.nFileIndexLow};
}

UniqueFileHandle OpenShared(const std::wstring& name, DWORD access) {
  return UniqueFileHandle(CreateFileW(name.c_str(), access, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                      nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
}

// Whether `target` is still the file `identity` and holds exactly `expected`, read in pieces so
// that a large file costs no second copy in memory.
bool StillHolds(const std::wstring& target, const std::optional<FileIdentity>& identity,
                std::span<const std::byte> expected) {
  const UniqueFileHandle file = OpenShared(target, GENERIC_READ);
  if (!file || IdentityOf(file.Get()) != identity) return false;
  LARGE_INTEGER size{};
  if (!GetFileSizeEx(file.Get(), &size) || static_cast<unsigned long long>(size.QuadPart) != expected.size()) {
    return false;
  }
  std::vector<std::byte> piece(size_t{1} << 20);
  size_t done = 0;
  while (true) {
    DWORD got = 0;
    if (!ReadFile(file.Get(), piece.data(), static_cast<DWORD>(piece.size()), &got, nullptr)) return false;
    if (got == 0) return done == expected.size();
    if (got > expected.size() - done || std::memcmp(piece.data(), expected.data() + done, got) != 0) return false;
    done += got;
  }
}

// The replace; `before` unset: no check.
bool Replace(const std::u16string& path, std::span<const std::byte> bytes,
             const std::optional<std::optional<std::span<const std::byte>>>& before) {
  if (const std::u16string why = OverReadLimit(path, bytes.size()); !why.empty()) throw PlatformError(why);
  const std::wstring name = ToWide(path);
  // Whether the file may be written is the system's answer to an open for writing (a read-only
  // attribute, an ACL, a folder of that name all refuse it). The open follows links, so the file
  // written is the one a link names, and the link stays.
  std::wstring target = name;
  bool existed = false;
  std::optional<FileIdentity> identity;
  {
    const UniqueFileHandle existing = OpenShared(name, GENERIC_WRITE);
    if (existing) {
      if (GetFileType(existing.Get()) != FILE_TYPE_DISK) {
        throw PlatformError(u"Unable to write to " + path + u": it is not a file on a disk");
      }
      existed = true;
      target = FinalPath(existing.Get(), name);
      identity = IdentityOf(existing.Get());
    } else if (const DWORD error = GetLastError(); error != ERROR_FILE_NOT_FOUND) {
      ThrowUnwritable(path, error);  // no access, a folder, the folder missing...
    }
  }
  if (before && existed != before->has_value()) return false;
  if (before && *before && !StillHolds(target, identity, **before)) return false;
  const std::wstring folder = FolderOf(target);
  RemoveStaleTemporaries(folder);

  static std::atomic<unsigned> counter{0};
  std::wstring temp;
  UniqueFileHandle file;
  for (int attempt = 0; attempt < 100 && !file; ++attempt) {
    temp = folder + kTempMark + std::to_wstring(GetCurrentProcessId()) + L"-" + std::to_wstring(counter++) + L".tmp";
    file.Reset(CreateFileW(temp.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!file && GetLastError() != ERROR_FILE_EXISTS) break;
  }
  if (!file) ThrowUnwritable(path, GetLastError());
  bool written = true;
  size_t done = 0;
  while (written && done < bytes.size()) {
    DWORD put = 0;
    const DWORD chunk = static_cast<DWORD>(std::min<size_t>(bytes.size() - done, 1u << 24));
    written = WriteFile(file.Get(), bytes.data() + done, chunk, &put, nullptr) && put == chunk;
    done += put;
  }
  written = written && FlushFileBuffers(file.Get());
  DWORD error = written ? ERROR_SUCCESS : GetLastError();
  // Closed here, not by the owner: a close that fails means the bytes may not be on the disk.
  const bool closed = CloseHandle(file.Release()) != FALSE;
  if (!closed && error == ERROR_SUCCESS) error = GetLastError();
  if (!written || !closed) {
    DeleteFileW(temp.c_str());
    ThrowUnwritable(path, error);
  }
  // The last look before the replace: an edit made by a program that takes no lock since the
  // caller read the file means nothing is written.
  if (before && *before && !StillHolds(target, identity, **before)) {
    DeleteFileW(temp.c_str());
    return false;
  }
  // ReplaceFileW keeps what the old file is besides its content: attributes, ACL, owner, creation
  // time, alternate streams. A new file is moved in place, through to the disk, and only if no
  // file of that name has appeared since.
  const bool replaced =
      existed ? ReplaceFileW(target.c_str(), temp.c_str(), nullptr, REPLACEFILE_IGNORE_MERGE_ERRORS, nullptr, nullptr)
              : MoveFileExW(temp.c_str(), target.c_str(), MOVEFILE_WRITE_THROUGH);
  if (!replaced) {
    error = GetLastError();
    DeleteFileW(temp.c_str());
    if (!existed && before && (error == ERROR_ALREADY_EXISTS || error == ERROR_FILE_EXISTS)) return false;
    ThrowUnwritable(path, error);
  }
  return true;
}

}  // namespace

void ReplaceFileContents(const std::u16string& path, std::span<const std::byte> bytes) {
  Replace(path, bytes, std::nullopt);
}

bool ReplaceFileContentsIfUnchanged(const std::u16string& path, std::span<const std::byte> bytes,
                                    const std::optional<std::span<const std::byte>>& before) {
  return Replace(path, bytes, before);
}

// A byte far past the end of any catalogue: locking it keeps other writers' locks out, while
// reads and writes of the content (which a lock on Windows would block) are not touched.
constexpr DWORD kLockOffsetHigh = 0x40000000;

struct ProfileWriteLock::Held {
  UniqueFileHandle file;
  ~Held() {
    OVERLAPPED at{};
    at.OffsetHigh = kLockOffsetHigh;
    UnlockFileEx(file.Get(), 0, 1, 0, &at);
  }
  explicit Held(UniqueFileHandle&& f) : file(std::move(f)) {}
  Held(const Held&) = delete;
  Held& operator=(const Held&) = delete;
  Held(Held&&) = delete;
  Held& operator=(Held&&) = delete;
};

ProfileWriteLock::ProfileWriteLock(const std::u16string& path, std::chrono::milliseconds wait) {
  const std::wstring name = ToWide(path);
  const auto deadline = std::chrono::steady_clock::now() + wait;
  while (true) {
    UniqueFileHandle file = OpenShared(name, GENERIC_READ);
    if (!file) return;  // missing, or not ours to read: the read says which
    OVERLAPPED at{};
    at.OffsetHigh = kLockOffsetHigh;
    if (LockFileEx(file.Get(), LOCKFILE_EXCLUSIVE_LOCK | LOCKFILE_FAIL_IMMEDIATELY, 0, 1, 0, &at)) {
      // The writer before us may have replaced the file while we waited on the old one.
      const UniqueFileHandle current = OpenShared(name, FILE_READ_ATTRIBUTES);
      const auto locked = IdentityOf(file.Get());
      if (current && locked && IdentityOf(current.Get()) == locked) {
        held_ = std::make_unique<Held>(std::move(file));
        return;
      }
      UnlockFileEx(file.Get(), 0, 1, 0, &at);
      continue;
    }
    if (GetLastError() != ERROR_LOCK_VIOLATION && GetLastError() != ERROR_IO_PENDING) return;  // no locks there
    if (std::chrono::steady_clock::now() >= deadline) {
      busy_ = true;
      return;
    }
    Sleep(5);
  }
}

ProfileWriteLock::~ProfileWriteLock() = default;

}  // namespace profile_platform
