// The profile reader's platform services on Windows.
#include <windows.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstddef>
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

namespace {

UniqueFileHandle OpenShared(const std::wstring& name, DWORD access) {
  return UniqueFileHandle(CreateFileW(name.c_str(), access, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                      nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
}

}  // namespace

bool IsLinkToNothing(const std::u16string& path) {
  const std::wstring name = ToWide(path);
  // Nothing found by the open that follows links, and something by the one that does not.
  if (OpenShared(name, FILE_READ_ATTRIBUTES)) return false;
  if (const DWORD error = GetLastError(); error != ERROR_FILE_NOT_FOUND && error != ERROR_PATH_NOT_FOUND) return false;
  const UniqueFileHandle link(
      CreateFileW(name.c_str(), FILE_READ_ATTRIBUTES, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                  OPEN_EXISTING, FILE_FLAG_OPEN_REPARSE_POINT | FILE_FLAG_BACKUP_SEMANTICS, nullptr));
  return static_cast<bool>(link);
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

FileIdentity IdentityFrom(const BY_HANDLE_FILE_INFORMATION& info) {
  return FileIdentity{info.dwVolumeSerialNumber, info.nFileIndexHigh, info.nFileIndexLow};
}

std::optional<FileIdentity> IdentityOf(HANDLE file) {
  BY_HANDLE_FILE_INFORMATION info{};
  if (!GetFileInformationByHandle(file, &info)) return std::nullopt;
  return IdentityFrom(info);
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

// What a replace carries from the old file to the new one, as ReplaceFileW would: the hidden,
// system and archive attributes, the creation time and the security descriptor (the owner only
// where the user may give it).
struct Carried {
  DWORD attributes = FILE_ATTRIBUTE_NORMAL;
  FILETIME created{};
  std::vector<std::byte> security;  // self-relative; empty when it could not be read
  bool ownerToo = false;            // `security` holds the owner and group as well
};

constexpr DWORD kCarriedAttributes =
    FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM | FILE_ATTRIBUTE_ARCHIVE | FILE_ATTRIBUTE_NOT_CONTENT_INDEXED;

// `info`: the old file's, nullptr when it could not be had.
Carried CarriedFrom(const BY_HANDLE_FILE_INFORMATION* info, const std::wstring& target) {
  Carried carried;
  if (info != nullptr) {
    carried.attributes = info->dwFileAttributes & kCarriedAttributes;
    if (carried.attributes == 0) carried.attributes = FILE_ATTRIBUTE_NORMAL;
    carried.created = info->ftCreationTime;
  }
  for (const bool ownerToo : {true, false}) {
    const SECURITY_INFORMATION what =
        DACL_SECURITY_INFORMATION | (ownerToo ? OWNER_SECURITY_INFORMATION | GROUP_SECURITY_INFORMATION : 0);
    DWORD needed = 0;
    GetFileSecurityW(target.c_str(), what, nullptr, 0, &needed);
    if (needed == 0) continue;
    carried.security.resize(needed);
    if (GetFileSecurityW(target.c_str(), what, carried.security.data(), needed, &needed)) {
      carried.ownerToo = ownerToo;
      return carried;
    }
    carried.security.clear();
  }
  return carried;
}

// The access rules on the new file; its owner too when the system lets us give it.
bool CarrySecurity(const std::wstring& temp, Carried& carried) {
  if (carried.security.empty()) return true;
  auto* descriptor = static_cast<PSECURITY_DESCRIPTOR>(carried.security.data());
  if (carried.ownerToo &&
      SetFileSecurityW(temp.c_str(),
                       DACL_SECURITY_INFORMATION | OWNER_SECURITY_INFORMATION | GROUP_SECURITY_INFORMATION,
                       descriptor)) {
    return true;
  }
  return SetFileSecurityW(temp.c_str(), DACL_SECURITY_INFORMATION, descriptor) != FALSE;
}

// The rename of `temp` over `target`, which stays a name for the old file or the new one. With
// POSIX semantics (Windows 10 on NTFS) the old file may be open in a reader that shares deleting,
// as the launcher and our tools do; elsewhere (older systems, other file systems, wine) such a
// reader keeps the rename out until it closes the file, which it does once it has read it: the
// rename is tried again for a few seconds. False, with the system's error, when it never worked.
bool RenameOver(const std::wstring& temp, const std::wstring& target) {
  {
    const UniqueFileHandle file(CreateFileW(temp.c_str(), DELETE | SYNCHRONIZE,
                                            FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                            OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
    // FILE_RENAME_INFO as FileRenameInfoEx takes it: flags in place of ReplaceIfExists.
    struct RenameInfo {
      DWORD flags;
      HANDLE root;
      DWORD nameLength;
      WCHAR name[1];
    };
    constexpr DWORD kReplaceIfExists = 0x1;
    constexpr DWORD kPosixSemantics = 0x2;
    constexpr auto kFileRenameInfoEx = static_cast<FILE_INFO_BY_HANDLE_CLASS>(22);
    const size_t nameBytes = target.size() * sizeof(WCHAR);
    std::vector<std::byte> buffer(offsetof(RenameInfo, name) + nameBytes + sizeof(WCHAR));
    auto* info = reinterpret_cast<RenameInfo*>(buffer.data());
    info->flags = kReplaceIfExists | kPosixSemantics;
    info->nameLength = static_cast<DWORD>(nameBytes);
    std::memcpy(info->name, target.c_str(), nameBytes);
    if (file && SetFileInformationByHandle(file.Get(), kFileRenameInfoEx, info, static_cast<DWORD>(buffer.size()))) {
      FlushFileBuffers(file.Get());
      return true;
    }
  }
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
  while (true) {
    if (MoveFileExW(temp.c_str(), target.c_str(), MOVEFILE_WRITE_THROUGH | MOVEFILE_REPLACE_EXISTING)) return true;
    const DWORD error = GetLastError();
    if ((error != ERROR_ACCESS_DENIED && error != ERROR_SHARING_VIOLATION) ||
        std::chrono::steady_clock::now() >= deadline) {
      SetLastError(error);
      return false;
    }
    Sleep(1);
  }
}

}  // namespace

bool PutInPlace(const std::u16string& path, std::span<const std::byte> bytes,
                const std::optional<std::optional<std::span<const std::byte>>>& before) {
  const std::wstring name = ToWide(path);
  // Whether the file may be written is the system's answer to an open for writing (a read-only
  // attribute, an ACL, a folder of that name all refuse it). The open follows links, so the file
  // written is the one a link names, and the link stays.
  std::wstring target = name;
  bool existed = false;
  std::optional<FileIdentity> identity;
  Carried carried;
  {
    const UniqueFileHandle existing = OpenShared(name, GENERIC_WRITE);
    if (existing) {
      if (GetFileType(existing.Get()) != FILE_TYPE_DISK) {
        throw PlatformError(u"Unable to write to " + path + u": it is not a file on a disk");
      }
      // Windows refuses that open already; wine run by root lets it through, and a rename would
      // then replace a read-only file.
      BY_HANDLE_FILE_INFORMATION info{};
      const bool known = GetFileInformationByHandle(existing.Get(), &info) != 0;
      if (known && (info.dwFileAttributes & FILE_ATTRIBUTE_READONLY) != 0) ThrowUnwritable(path, ERROR_ACCESS_DENIED);
      existed = true;
      target = FinalPath(existing.Get(), name);
      if (known) identity = IdentityFrom(info);
      carried = CarriedFrom(known ? &info : nullptr, target);
    } else if (const DWORD error = GetLastError(); error != ERROR_FILE_NOT_FOUND) {
      ThrowUnwritable(path, error);  // no access, a folder, the folder missing...
    } else if (IsLinkToNothing(path)) {
      throw LinkToNothingError(path);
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
    file.Reset(CreateFileW(temp.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, carried.attributes, nullptr));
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
  if (written && existed) written = SetFileTime(file.Get(), &carried.created, nullptr, nullptr) != FALSE;
  written = written && FlushFileBuffers(file.Get());
  DWORD error = written ? ERROR_SUCCESS : GetLastError();
  // Closed here, not by the owner: a close that fails means the bytes may not be on the disk.
  const bool closed = CloseHandle(file.Release()) != FALSE;
  if (!closed && error == ERROR_SUCCESS) error = GetLastError();
  if (written && closed && existed && !CarrySecurity(temp, carried)) {
    written = false;
    error = GetLastError();
  }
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
  // One rename, so that the name always leads to the old file or the new one (ReplaceFileW leaves
  // a moment without it).
  if (existed) {
    if (!RenameOver(temp, target)) {
      error = GetLastError();
      DeleteFileW(temp.c_str());
      ThrowUnwritable(path, error);
    }
    return true;
  }
  // A new file goes in place only where no name is: a hard link fails on any name, a link to
  // nothing too (which wine shows to no other call); a file system without hard links gets the
  // move, which fails on an existing file.
  if (CreateHardLinkW(target.c_str(), temp.c_str(), nullptr)) {
    DeleteFileW(temp.c_str());
    return true;
  }
  error = GetLastError();
  if (error == ERROR_ALREADY_EXISTS || error == ERROR_FILE_EXISTS) {
    DeleteFileW(temp.c_str());
    if (!OpenShared(name, FILE_READ_ATTRIBUTES) && GetLastError() == ERROR_FILE_NOT_FOUND) {
      throw LinkToNothingError(path);
    }
    if (before) return false;
    ThrowUnwritable(path, error);
  }
  if (!MoveFileExW(temp.c_str(), target.c_str(), MOVEFILE_WRITE_THROUGH)) {
    error = GetLastError();
    DeleteFileW(temp.c_str());
    if (before && (error == ERROR_ALREADY_EXISTS || error == ERROR_FILE_EXISTS)) return false;
    ThrowUnwritable(path, error);
  }
  return true;
}

// The lock file beside the catalogue: its first byte is locked. The replace never touches it, so
// every writer locks the same object, whatever happened to the catalogue meanwhile.
struct ProfileWriteLock::Held {
  UniqueFileHandle file;
  ~Held() {
    OVERLAPPED at{};
    UnlockFileEx(file.Get(), 0, 1, 0, &at);
  }
  explicit Held(UniqueFileHandle&& f) : file(std::move(f)) {}
  Held(const Held&) = delete;
  Held& operator=(const Held&) = delete;
  Held(Held&&) = delete;
  Held& operator=(Held&&) = delete;
};

ProfileWriteLock::Try ProfileWriteLock::TryOnce(const std::u16string& path, std::unique_ptr<Held>& held) {
  const std::u16string lockPath = path + u".lock";
  UniqueFileHandle file(CreateFileW(ToWide(lockPath).c_str(), GENERIC_READ,
                                    FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_ALWAYS,
                                    FILE_ATTRIBUTE_NORMAL, nullptr));
  if (!file) {
    const DWORD error = GetLastError();
    // No folder: nothing can be written there, and the write says so.
    if (error == ERROR_PATH_NOT_FOUND) return Try::NothingToLock;
    throw PlatformError(u"Unable to write to " + path + u": the lock file " + lockPath +
                        u" that writers take turns by cannot be opened: " + SystemMessage(error));
  }
  OVERLAPPED at{};
  if (LockFileEx(file.Get(), LOCKFILE_EXCLUSIVE_LOCK | LOCKFILE_FAIL_IMMEDIATELY, 0, 1, 0, &at)) {
    held = std::make_unique<Held>(std::move(file));
    return Try::Taken;
  }
  const DWORD error = GetLastError();
  return error == ERROR_LOCK_VIOLATION || error == ERROR_IO_PENDING ? Try::Busy : Try::NoLocks;
}

ProfileWriteLock::ProfileWriteLock(const std::u16string& path, std::chrono::milliseconds wait) {
  Wait(wait, [&] { return TryOnce(path, held_); });
}

ProfileWriteLock::~ProfileWriteLock() = default;

}  // namespace profile_platform
