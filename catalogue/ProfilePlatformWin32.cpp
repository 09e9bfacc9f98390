// The profile reader's platform services on Windows.
#include <windows.h>

#include <algorithm>
#include <atomic>
#include <cwchar>
#include <string_view>

#include "base/HandlesWin32.h"
#include "base/PlatformError.h"
#include "base/TextWin32.h"
#include "catalogue/ProfilePlatform.h"

namespace profile_platform {
namespace {

[[noreturn]] void ThrowUnreadable(const std::u16string& path) { throw PlatformError(u"Unable to read " + path); }
[[noreturn]] void ThrowUnwritable(const std::u16string& path) { throw PlatformError(u"Unable to write to " + path); }

}  // namespace

std::optional<std::vector<std::byte>> ReadWholeFile(const std::u16string& path) {
  const std::wstring name = ToWide(path);
  const UniqueFileHandle file(CreateFileW(name.c_str(), GENERIC_READ,
                                          FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                          OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL | FILE_FLAG_SEQUENTIAL_SCAN, nullptr));
  if (!file) {
    const DWORD error = GetLastError();
    if (error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND) return std::nullopt;
    ThrowUnreadable(path);  // a folder of that name (access denied), a locked file, ...
  }
  LARGE_INTEGER size{};
  if (!GetFileSizeEx(file.Get(), &size) || size.QuadPart < 0 ||
      static_cast<unsigned long long>(size.QuadPart) > kMaxProfileBytes) {
    ThrowUnreadable(path);
  }
  std::vector<std::byte> bytes(static_cast<size_t>(size.QuadPart));
  size_t done = 0;
  while (done < bytes.size()) {
    DWORD got = 0;
    const DWORD want = static_cast<DWORD>(bytes.size() - done);
    if (!ReadFile(file.Get(), bytes.data() + done, want, &got, nullptr)) ThrowUnreadable(path);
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

// Whether the process that made a temporary "<file>.~<pid>-<n>.tmp" still runs.
bool WriterRuns(const wchar_t* temporary) {
  const std::wstring_view name(temporary);
  const size_t mark = name.rfind(L".~");
  if (mark == std::wstring_view::npos) return false;
  const DWORD pid = wcstoul(temporary + mark + 2, nullptr, 10);
  if (pid == GetCurrentProcessId()) return false;
  const UniqueKernelHandle process(OpenProcess(SYNCHRONIZE, FALSE, pid));
  if (!process) return GetLastError() == ERROR_ACCESS_DENIED;  // exists, another user's
  return WaitForSingleObject(process.Get(), 0) == WAIT_TIMEOUT;
}

// A write killed half-way leaves its temporary "<file>.~<pid>-<n>.tmp"; the next write deletes
// those whose process has ended (a running one may be another writer at work).
void RemoveStaleTemporaries(const std::wstring& target) {
  const std::wstring pattern = target + L".~*.tmp";
  WIN32_FIND_DATAW found{};
  const UniqueFindHandle search(FindFirstFileW(pattern.c_str(), &found));
  if (!search) return;
  const size_t slash = target.find_last_of(L"\\/");
  const std::wstring folder = slash == std::wstring::npos ? std::wstring() : target.substr(0, slash + 1);
  do {
    if ((found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) == 0 && !WriterRuns(found.cFileName)) {
      DeleteFileW((folder + found.cFileName).c_str());
    }
  } while (FindNextFileW(search.Get(), &found));
}

}  // namespace

void ReplaceFileContents(const std::u16string& path, std::span<const std::byte> bytes) {
  const std::wstring name = ToWide(path);
  // Whether the file may be written is the system's answer to an open for writing (a read-only
  // attribute, an ACL, a folder of that name all refuse it). The open follows links, so the file
  // written is the one a link names, and the link stays.
  std::wstring target = name;
  bool existed = false;
  {
    const UniqueFileHandle existing(CreateFileW(name.c_str(), GENERIC_WRITE,
                                                FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                                OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
    if (existing) {
      if (GetFileType(existing.Get()) != FILE_TYPE_DISK) ThrowUnwritable(path);
      existed = true;
      target = FinalPath(existing.Get(), name);
    } else if (GetLastError() != ERROR_FILE_NOT_FOUND) {
      ThrowUnwritable(path);  // no access, a folder, the folder missing...
    }
  }
  RemoveStaleTemporaries(target);

  static std::atomic<unsigned> counter{0};
  std::wstring temp;
  UniqueFileHandle file;
  for (int attempt = 0; attempt < 100 && !file; ++attempt) {
    temp = target + L".~" + std::to_wstring(GetCurrentProcessId()) + L"-" + std::to_wstring(counter++) + L".tmp";
    file.Reset(CreateFileW(temp.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!file && GetLastError() != ERROR_FILE_EXISTS) break;
  }
  if (!file) ThrowUnwritable(path);
  bool written = true;
  size_t done = 0;
  while (written && done < bytes.size()) {
    DWORD put = 0;
    const DWORD chunk = static_cast<DWORD>(std::min<size_t>(bytes.size() - done, 1u << 24));
    written = WriteFile(file.Get(), bytes.data() + done, chunk, &put, nullptr) && put == chunk;
    done += put;
  }
  written = written && FlushFileBuffers(file.Get());
  // Closed here, not by the owner: a close that fails means the bytes may not be on the disk.
  const bool closed = CloseHandle(file.Release()) != FALSE;
  // ReplaceFileW keeps what the old file is besides its content: attributes, ACL, owner, creation
  // time, alternate streams. A new file is moved in place, through to the disk.
  const bool replaced =
      written && closed &&
      (existed ? ReplaceFileW(target.c_str(), temp.c_str(), nullptr, REPLACEFILE_IGNORE_MERGE_ERRORS, nullptr, nullptr)
               : MoveFileExW(temp.c_str(), target.c_str(), MOVEFILE_WRITE_THROUGH));
  if (!replaced) {
    DeleteFileW(temp.c_str());
    ThrowUnwritable(path);
  }
}

size_t DecodeAnsi(std::string_view bytes, char16_t* out) {
  if (bytes.empty()) return 0;
  // Every ANSI code page gives at most one UTF-16 code unit per byte, so `out` is large enough.
  const int length = static_cast<int>(bytes.size());
  const int got = MultiByteToWideChar(CP_ACP, 0, bytes.data(), length, reinterpret_cast<wchar_t*>(out), length);
  return got > 0 ? static_cast<size_t>(got) : 0;
}

std::string EncodeAnsi(std::u16string_view text) {
  if (text.empty()) return {};
  const auto* wide = reinterpret_cast<const wchar_t*>(text.data());
  const int inLength = static_cast<int>(text.size());
  const int length = WideCharToMultiByte(CP_ACP, 0, wide, inLength, nullptr, 0, nullptr, nullptr);
  if (length <= 0) return {};
  std::string out(static_cast<size_t>(length), '\0');
  const int got = WideCharToMultiByte(CP_ACP, 0, wide, inLength, out.data(), length, nullptr, nullptr);
  out.resize(static_cast<size_t>(got > 0 ? got : 0));
  return out;
}

}  // namespace profile_platform
