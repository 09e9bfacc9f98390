/*
 * Derives the launcher's folder and title from the path of the running executable, and shows
 * messages under that title. ModulePath supplies the full path for both and is asked again on each
 * call, so nothing is cached.
 */
#include "launcher/win32/CatalogueHostWin32.h"

#include <string>

#include "base/PlatformError.h"
#include "base/TextWin32.h"

namespace {

std::wstring ModulePath() {
  // Paths may be longer than MAX_PATH; grow until the whole name fits.
  std::wstring path(MAX_PATH, L'\0');
  for (;;) {
    const DWORD length = GetModuleFileNameW(nullptr, path.data(), static_cast<DWORD>(path.size()));
    if (length == 0) throw PlatformError(u"Cannot read the launcher's own file name");
    // A truncated name returns the full buffer size, so only a smaller length proves that the name
    // fitted. The length leaves out the terminator.
    if (length < path.size()) {
      path.resize(length);
      return path;
    }
    // Doubling from 260 makes 33280 the last size tried.
    if (path.size() >= 32768) throw PlatformError(u"The launcher's file name is too long");
    path.resize(path.size() * 2);
  }
}

}  // namespace

std::u16string Win32CatalogueHost::ExecutableFolder() {
  const std::wstring path = ModulePath();
  const size_t separator = path.find_last_of(L"\\/");
  return FromWide(separator == std::wstring::npos ? std::wstring() : path.substr(0, separator + 1));
}

std::u16string Win32CatalogueHost::ApplicationTitle() {
  std::wstring name = ModulePath();
  const size_t separator = name.find_last_of(L"\\/");
  if (separator != std::wstring::npos) name.erase(0, separator + 1);
  const size_t dot = name.rfind(L'.');
  // Only the last extension goes: "a.b.exe" becomes "a.b". A name whose only dot comes first is
  // kept, or the title would be empty.
  if (dot != std::wstring::npos && dot > 0) name.erase(dot);
  return FromWide(name);
}

void Win32CatalogueHost::ShowMessage(const std::u16string& text) {
  // Before the window is shown there is no owner to disable: the box is modal for the thread.
  const bool ownerShown = owner_ != nullptr && IsWindowVisible(owner_);
  // These locals must outlive the MessageBoxW call, which reads their buffers.
  const std::wstring message = ToWide(text);
  const std::wstring title = ToWide(ApplicationTitle());
  MessageBoxW(ownerShown ? owner_ : nullptr, message.c_str(), title.c_str(), MB_OK | (ownerShown ? 0u : MB_TASKMODAL));
}
