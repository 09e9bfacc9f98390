#pragma once
#include <string_view>

// Windows maps these names to devices in every folder, whatever the extension: opening
// "panels\COM1.exe" opens the serial port, and a read from AUX or COM1 can wait for ever.
// True for CON, PRN, AUX, NUL, CONIN$, CONOUT$, COM1-COM9 and LPT1-LPT9 (and the superscript
// digits 1-3 Windows also maps), in any case, with or without an extension, after the folding
// Windows applies: trailing dots and blanks of the name, and blanks before the extension, are
// dropped ("nul .txt", "aux." and "Com1.tar.gz" are all devices). `fileName` is one name, not a path.
bool IsReservedDeviceName(std::u16string_view fileName) noexcept;

// Why a file of such a name is passed over, in the words the launcher's tools use.
inline constexpr char16_t kDeviceNameReason[] = u"Windows maps this name to a device";

// The same test on the last name of `path` (after the last '\\', '/' or drive colon).
bool IsReservedDevicePath(std::u16string_view path) noexcept;
