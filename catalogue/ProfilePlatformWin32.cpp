// The profile reader's platform services on Windows.
#include <windows.h>

#include <algorithm>
#include <atomic>

#include "base/PlatformError.h"
#include "base/Win32Text.h"
#include "catalogue/ProfilePlatform.h"

namespace profile_platform {
namespace {

class Handle {
 public:
  explicit Handle(HANDLE h) : h_(h) {}
  ~Handle() {
    if (Valid()) CloseHandle(h_);
  }
  Handle(const Handle&) = delete;
  Handle& operator=(const Handle&) = delete;
  bool Valid() const { return h_ != INVALID_HANDLE_VALUE && h_ != nullptr; }
  HANDLE Get() const { return h_; }
  bool Close() {
    const HANDLE h = h_;
    h_ = INVALID_HANDLE_VALUE;
    return CloseHandle(h) != FALSE;
  }

 private:
  HANDLE h_;
};

[[noreturn]] void ThrowUnreadable(const std::u16string& path) { throw PlatformError(u"Unable to read " + path); }
[[noreturn]] void ThrowUnwritable(const std::u16string& path) { throw PlatformError(u"Unable to write to " + path); }

}  // namespace

std::optional<std::vector<std::byte>> ReadWholeFile(const std::u16string& path) {
  const std::wstring name = ToWide(path);
  Handle file(CreateFileW(name.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                          nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL | FILE_FLAG_SEQUENTIAL_SCAN, nullptr));
  if (!file.Valid()) {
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

void ReplaceFileContents(const std::u16string& path, std::span<const std::byte> bytes) {
  const std::wstring name = ToWide(path);
  DWORD attributes = GetFileAttributesW(name.c_str());
  if (attributes != INVALID_FILE_ATTRIBUTES) {
    if (attributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_READONLY)) ThrowUnwritable(path);
  } else {
    const DWORD error = GetLastError();
    if (error != ERROR_FILE_NOT_FOUND) ThrowUnwritable(path);  // e.g. the folder does not exist
    attributes = FILE_ATTRIBUTE_NORMAL;
  }

  static std::atomic<unsigned> counter{0};
  std::wstring temp;
  HANDLE raw = INVALID_HANDLE_VALUE;
  for (int attempt = 0; attempt < 100 && raw == INVALID_HANDLE_VALUE; ++attempt) {
    temp = name + L".~" + std::to_wstring(GetCurrentProcessId()) + L"-" + std::to_wstring(counter++) + L".tmp";
    raw = CreateFileW(temp.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (raw == INVALID_HANDLE_VALUE && GetLastError() != ERROR_FILE_EXISTS) break;
  }
  if (raw == INVALID_HANDLE_VALUE) ThrowUnwritable(path);
  Handle file(raw);
  bool written = true;
  size_t done = 0;
  while (written && done < bytes.size()) {
    DWORD put = 0;
    const DWORD chunk = static_cast<DWORD>(std::min<size_t>(bytes.size() - done, 1u << 24));
    written = WriteFile(file.Get(), bytes.data() + done, chunk, &put, nullptr) && put == chunk;
    done += put;
  }
  written = written && FlushFileBuffers(file.Get());
  const bool closed = file.Close();
  // The replacement keeps the old file's attributes (hidden, archive, ...).
  if (!written || !closed || !SetFileAttributesW(temp.c_str(), attributes) ||
      !MoveFileExW(temp.c_str(), name.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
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
