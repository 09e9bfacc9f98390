/*
 * Lists a folder through the Win32 find functions and makes it the current folder. ListExecutables
 * first checks that the path is a folder, then collects every entry with its attributes and leaves
 * the choice and order of names to SelectProgramNames. Each failing system call ends in Fail,
 * which turns the error code into a PlatformError, while FindHandle closes the search on every way
 * out.
 */
#include <windows.h>

#include "base/PlatformError.h"
#include "base/Text.h"
#include "base/Win32Text.h"
#include "launcher/ProgramNames.h"
#include "launcher/ServicesWin32.h"

namespace {

// Sole owner of a search handle: copying is barred because two owners would close it twice.
class FindHandle {
 public:
  explicit FindHandle(HANDLE handle) : handle_(handle) {}
  ~FindHandle() {
    if (handle_ != INVALID_HANDLE_VALUE) FindClose(handle_);
  }
  FindHandle(const FindHandle&) = delete;
  FindHandle& operator=(const FindHandle&) = delete;
  HANDLE get() const { return handle_; }
  bool valid() const { return handle_ != INVALID_HANDLE_VALUE; }

 private:
  HANDLE handle_;
};

[[noreturn]] void Fail(const std::u16string& folder, DWORD error) {
  wchar_t* text = nullptr;
  // The system allocates the text and stores its address in `text`, hence the cast; it must be
  // released with LocalFree before the throw. Inserts are ignored because no arguments are passed
  // for them.
  const DWORD length = FormatMessageW(
      FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr,
      error, 0, reinterpret_cast<wchar_t*>(&text), 0, nullptr);
  std::u16string message = folder + u": ";
  if (length > 0 && text) {
    std::wstring_view view(text, length);
    // System messages end in a line break, which would otherwise end up inside the exception's
    // text.
    while (!view.empty() && (view.back() == L'\n' || view.back() == L'\r' || view.back() == L' ')) {
      view.remove_suffix(1);
    }
    message += FromWide(view);
  } else {
    message += u"error " + ToU16(static_cast<long long>(error));
  }
  if (text) LocalFree(text);
  throw PlatformError(message);
}

// The basic level skips the short names we do not use; systems before Windows 7 refuse it.
HANDLE OpenFind(const std::wstring& pattern, WIN32_FIND_DATAW& data) {
  HANDLE handle = FindFirstFileExW(pattern.c_str(), FindExInfoBasic, &data, FindExSearchNameMatch, nullptr, 0);
  if (handle == INVALID_HANDLE_VALUE && GetLastError() == ERROR_INVALID_PARAMETER) {
    handle = FindFirstFileExW(pattern.c_str(), FindExInfoStandard, &data, FindExSearchNameMatch, nullptr, 0);
  }
  return handle;
}

}  // namespace

std::vector<std::u16string> Win32FolderListing::ListExecutables(const std::u16string& folder) {
  const std::wstring wideFolder = ToWide(folder);
  const DWORD attributes = GetFileAttributesW(wideFolder.c_str());
  if (attributes == INVALID_FILE_ATTRIBUTES) Fail(folder, GetLastError());
  // The attribute call succeeded here, so there is no last error to report and the code is given
  // by hand.
  if (!(attributes & FILE_ATTRIBUTE_DIRECTORY)) Fail(folder, ERROR_DIRECTORY);

  // "*" rather than "*.exe": the wildcard also matches short 8.3 names, so "x.exe1" would pass.
  std::wstring pattern = wideFolder;
  // A root such as "C:\" already ends in a separator and gets no second one.
  if (!pattern.empty() && pattern.back() != L'\\' && pattern.back() != L'/') pattern += L'\\';
  pattern += L'*';

  WIN32_FIND_DATAW data{};
  FindHandle find(OpenFind(pattern, data));
  std::vector<FolderEntry> entries;
  if (find.valid()) {
    do {
      FolderEntry entry;
      entry.name = FromWide(data.cFileName);
      entry.directory = (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
      entry.hidden = (data.dwFileAttributes & FILE_ATTRIBUTE_HIDDEN) != 0;
      entry.system = (data.dwFileAttributes & FILE_ATTRIBUTE_SYSTEM) != 0;
      entries.push_back(std::move(entry));
    } while (FindNextFileW(find.get(), &data));
    // FindNextFileW returns zero at the end and on failure alike; only this code, read before
    // another call can change it, tells a full list from a broken-off one.
    const DWORD error = GetLastError();
    if (error != ERROR_NO_MORE_FILES) Fail(folder, error);
  } else if (const DWORD error = GetLastError(); error != ERROR_FILE_NOT_FOUND) {
    // "File not found" does not come here: a drive root can be empty, without even a "." entry,
    // and gives an empty list.
    Fail(folder, error);
  }

  if (!SetCurrentDirectoryW(wideFolder.c_str())) Fail(folder, GetLastError());
  return SelectProgramNames(std::move(entries));
}
