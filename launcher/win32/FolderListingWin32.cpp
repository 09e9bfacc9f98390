#include <windows.h>

#include "base/HandlesWin32.h"
#include "base/PlatformError.h"
#include "base/SystemMessageWin32.h"
#include "base/Text.h"
#include "base/TextWin32.h"
#include "launcher/ProgramNames.h"
#include "launcher/win32/FolderListingWin32.h"

namespace {

// The error code comes in as an argument, so it is read before the message is built, which could
// overwrite the thread's last error.
[[noreturn]] void Fail(const std::u16string& folder, DWORD error) {
  throw PlatformError(folder + u": " + SystemMessage(error));
}

// The basic level skips the short names we do not use; systems before Windows 7 refuse it.
HANDLE OpenFind(const std::wstring& pattern, WIN32_FIND_DATAW& data) {
  HANDLE handle = FindFirstFileExW(pattern.c_str(), FindExInfoBasic, &data, FindExSearchNameMatch, nullptr, 0);
  // Only a refused parameter is worth a second try; other errors, such as a denied folder, go back
  // to the caller.
  if (handle == INVALID_HANDLE_VALUE && GetLastError() == ERROR_INVALID_PARAMETER) {
    handle = FindFirstFileExW(pattern.c_str(), FindExInfoStandard, &data, FindExSearchNameMatch, nullptr, 0);
  }
  return handle;
}

}  // namespace

std::vector<FolderEntry> ListFolderEntriesWin32(const std::u16string& folder) {
  const std::wstring wideFolder = ToWide(folder);
  const DWORD attributes = GetFileAttributesW(wideFolder.c_str());
  if (attributes == INVALID_FILE_ATTRIBUTES) Fail(folder, GetLastError());
  if (!(attributes & FILE_ATTRIBUTE_DIRECTORY)) Fail(folder, ERROR_DIRECTORY);

  // "*" rather than "*.exe": the wildcard also matches short 8.3 names, so "x.exe1" would pass.
  std::wstring pattern = wideFolder;
  if (!pattern.empty() && pattern.back() != L'\\' && pattern.back() != L'/') pattern += L'\\';
  pattern += L'*';

  WIN32_FIND_DATAW data{};
  const UniqueFindHandle find(OpenFind(pattern, data));
  std::vector<FolderEntry> entries;
  if (find) {
    do {
      FolderEntry entry;
      entry.name = FromWide(data.cFileName);
      entry.directory = (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
      entry.hidden = (data.dwFileAttributes & FILE_ATTRIBUTE_HIDDEN) != 0;
      entry.system = (data.dwFileAttributes & FILE_ATTRIBUTE_SYSTEM) != 0;
      entries.push_back(std::move(entry));
    } while (FindNextFileW(find.Get(), &data));
    const DWORD error = GetLastError();
    if (error != ERROR_NO_MORE_FILES) Fail(folder, error);
  } else if (const DWORD error = GetLastError(); error != ERROR_FILE_NOT_FOUND) {
    Fail(folder, error);
  }
  return entries;
}

std::vector<std::u16string> Win32FolderListing::ListExecutables(const std::u16string& folder) {
  auto entries = ListFolderEntriesWin32(folder);
  if (!SetCurrentDirectoryW(ToWide(folder).c_str())) Fail(folder, GetLastError());
  return SelectProgramNames(std::move(entries));
}
