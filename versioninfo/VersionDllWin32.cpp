// The Windows build asks version.dll itself, loaded from the system folder when first needed:
// it is no KnownDLL, so a static import would take a version.dll beside the program first.
#include <windows.h>
#include <winver.h>

#include <utility>
#include <vector>

#include "base/SystemLibraryWin32.h"
#include "base/SystemMessageWin32.h"
#include "base/TextWin32.h"
#include "versioninfo/VersionDllWin32.h"

namespace {

struct VersionFunctions {
  using SizeFn = DWORD(WINAPI*)(LPCWSTR, LPDWORD);
  using InfoFn = BOOL(WINAPI*)(LPCWSTR, DWORD, DWORD, LPVOID);
  using QueryFn = BOOL(WINAPI*)(LPCVOID, LPCWSTR, LPVOID*, PUINT);
  SizeFn size = SystemFunction<SizeFn>(L"version.dll", "GetFileVersionInfoSizeW");
  InfoFn info = SystemFunction<InfoFn>(L"version.dll", "GetFileVersionInfoW");
  QueryFn query = SystemFunction<QueryFn>(L"version.dll", "VerQueryValueW");
  bool Loaded() const { return size != nullptr && info != nullptr && query != nullptr; }
};

const VersionFunctions& Version() {
  static const VersionFunctions functions;
  return functions;
}

// Codes with which the size call says "this file has no version block", as opposed to "this file
// could not be read": not an executable, no resource section, no version resource.
bool MeansNoBlock(DWORD code) {
  switch (code) {
    case 0:  // the call did not say
    case ERROR_BAD_FORMAT:
    case ERROR_BAD_EXE_FORMAT:
    case ERROR_RESOURCE_DATA_NOT_FOUND:
    case ERROR_RESOURCE_TYPE_NOT_FOUND:
    case ERROR_RESOURCE_NAME_NOT_FOUND:
    case ERROR_RESOURCE_LANG_NOT_FOUND: return true;
    default: return false;
  }
}

VersionReadFailure Failure(DWORD code) { return {SystemMessage(code), code}; }

// version.dll trusts the lengths inside the block, so every pointer it hands back is checked
// against the block before anything reads through it.
class VerQueryValueLookup final : public VersionLookup {
 public:
  std::optional<VersionValue> Find(std::span<const std::byte> block, std::u16string_view path) const override {
    void* found = nullptr;
    UINT length = 0;
    // The block is the buffer GetFileVersionInfoW filled, as VerQueryValueW expects.
    // Blocks come only from ReadVersionBlock, which has made sure the functions are there.
    if (!Version().query(block.data(), ToWide(std::u16string(path)).c_str(), &found, &length)) return std::nullopt;
    return ValueAt(block, found, length);
  }
  // What VerQueryValueW leaves in GetLastError for a path that is not there.
  std::u16string NotFoundMessage() const override { return SystemMessage(ERROR_RESOURCE_TYPE_NOT_FOUND); }
};

class VersionDll final : public VersionSource {
 public:
  VersionBlockRead ReadVersionBlock(const std::u16string& file) override {
    if (!Version().Loaded()) return Failure(ERROR_MOD_NOT_FOUND);
    const std::wstring name = ToWide(file);
    DWORD handle = 0;
    const DWORD size = Version().size(name.c_str(), &handle);
    if (size == 0) {
      const DWORD code = GetLastError();
      if (MeansNoBlock(code)) return NoVersionBlock{};
      return Failure(code);
    }
    std::vector<std::byte> bytes(size);
    if (!Version().info(name.c_str(), 0, size, bytes.data())) return Failure(GetLastError());
    return VersionBlock(std::move(bytes), lookup_);
  }

 private:
  VerQueryValueLookup lookup_;
};

}  // namespace

VersionSource& VersionDllSource() {
  static VersionDll source;
  return source;
}
