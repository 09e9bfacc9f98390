// The Windows build asks version.dll itself.
#include <windows.h>
#include <winver.h>
// The interface uses the plain names, which winver.h defines as macros.
#undef GetFileVersionInfoSize
#undef GetFileVersionInfo
#undef VerQueryValue

#include "base/SystemMessageWin32.h"
#include "base/TextWin32.h"
#include "versioninfo/VersionReading.h"

namespace {

class VersionDll final : public VersionInfoApi {
 public:
  uint32_t GetFileVersionInfoSize(const std::u16string& fileName) override {
    DWORD handle = 0;
    return ::GetFileVersionInfoSizeW(ToWide(fileName).c_str(), &handle);
  }

  bool GetFileVersionInfo(const std::u16string& fileName, uint32_t size, void* buffer) override {
    return ::GetFileVersionInfoW(ToWide(fileName).c_str(), 0, size, buffer) != FALSE;
  }

  // version.dll does not take the block's size; our callers bound what they read.
  bool VerQueryValue(const void* block, uint32_t /*blockSize*/, const std::u16string& subBlock, const void** value,
                     uint32_t* length) override {
    void* found = nullptr;
    UINT foundLength = 0;
    if (!::VerQueryValueW(block, ToWide(subBlock).c_str(), &found, &foundLength)) {
      if (length) *length = 0;
      return false;
    }
    *value = found;
    if (length) *length = foundLength;
    return true;
  }

  uint32_t LastErrorCode() override { return ::GetLastError(); }

  std::u16string LastErrorMessage() override { return SystemMessage(::GetLastError()); }
};

}  // namespace

VersionInfoApi& PlatformVersionInfo() {
  static VersionDll api;
  return api;
}
