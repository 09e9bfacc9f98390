#include <gtest/gtest.h>

#include <string_view>

#include "base/DeviceNames.h"

#ifdef _WIN32
#include <windows.h>

#include <string>
#endif

namespace {

struct DeviceNameCase {
  std::u16string_view name;
  bool device;
};

const DeviceNameCase kCases[] = {
    {u"CON", true},
    {u"prn", true},
    {u"Aux.exe", true},
    {u"nul.tar.gz", true},
    {u"COM1", true},
    {u"com9.EXE", true},
    {u"LPT1.exe", true},
    {u"lpt9.EXE", true},
    {u"CONIN$.exe", true},
    {u"conout$", true},
    {u"COM\u00B9.exe", true},  // superscript one
    {u"LPT\u00B3", true},
    {u"AUX.", true},        // trailing dot folded away
    {u"COM1 .exe", true},   // blanks before the extension folded away
    {u"nul  ", true},       // trailing blanks
    {u"COM0.exe", false},   // no port 0
    {u"LPT10.exe", false},  // only one digit
    {u"COM.exe", false},
    {u"CONSOLE.exe", false},
    {u"CONIN.exe", false},
    {u"AUX1.exe", false},
    {u"XCOM1.exe", false},
    {u"panel.COM1", false},  // a device name as the extension is an ordinary file
    {u" AUX.exe", false},    // leading blanks are kept
    {u"COM\u00B4.exe", false},
    {u"", false},
    {u".exe", false},
};

TEST(DeviceNames, WindowsDevicesAreKnownByNameWhateverTheExtensionAndCase) {
  for (const DeviceNameCase& c : kCases) {
    SCOPED_TRACE(std::string(c.name.begin(), c.name.end()));
    EXPECT_EQ(IsReservedDeviceName(c.name), c.device);
    EXPECT_EQ(IsReservedDevicePath(u"C:\\site\\panels\\" + std::u16string(c.name)), c.device);
    EXPECT_EQ(IsReservedDevicePath(u"panels/" + std::u16string(c.name)), c.device);
  }
  EXPECT_FALSE(IsReservedDevicePath(u"C:\\COM1\\panel.exe")) << "only the last name counts";
}

#ifdef _WIN32
// The platform's own answer: the full path of a device name is the device ("\\.\COM1").
bool PlatformMapsToDevice(std::u16string_view name) {
  const std::wstring wide(name.begin(), name.end());
  wchar_t full[MAX_PATH] = {};
  const DWORD length = GetFullPathNameW(wide.c_str(), MAX_PATH, full, nullptr);
  return length > 4 && length < MAX_PATH && std::wstring_view(full, 4) == L"\\\\.\\";
}

TEST(DeviceNames, AgreeWithThePlatformsFullPaths) {
  for (const DeviceNameCase& c : kCases) {
    if (c.name.empty()) continue;
    SCOPED_TRACE(std::string(c.name.begin(), c.name.end()));
    // Windows maps the superscript digits too, as it documents; wine does not.
    const bool wineDiffers = c.name.find_first_of(u"\u00B9\u00B2\u00B3") != std::u16string_view::npos;
    EXPECT_EQ(PlatformMapsToDevice(c.name), c.device && !wineDiffers);
  }
}
#endif

}  // namespace
