#include <windows.h>

#include <string_view>

#include "base/DeviceNames.h"
#include "base/Text.h"
#include "base/TextWin32.h"
#include "tools/common/PathArgument.h"

namespace {

// cmd.exe and the C runtime read \" as a quote that belongs to the argument, so "C:\Site\" arrives
// as C:\Site" with the rest of the line after it. No Windows name holds a quote: the argument
// is refused with the two ways to write it, rather than guessing where it was meant to end.
std::string QuoteTrap(const std::u16string& argument) {
  std::u16string folder = argument.substr(0, argument.find(u'"'));
  while (!folder.empty() && folder.back() == u'\\') folder.pop_back();
  const std::string name = ToUtf8(folder);
  return "the path " + ToUtf8(argument) +
         " holds a quote: a backslash just before a closing quote makes the quote part of the path"
         " (and what follows with it). Write \"" +
         name + "\" without the last backslash, or \"" + name + "\\\\\" with it doubled";
}

bool TakenAsWritten(std::u16string_view path) {
  return path.size() >= 4 && path[0] == u'\\' && path[1] == u'\\' && (path[2] == u'?' || path[2] == u'.') &&
         path[3] == u'\\';
}

std::u16string FullPath(const std::u16string& path) {
  const std::wstring wide = ToWide(path);
  std::wstring full(MAX_PATH, L'\0');
  DWORD length = GetFullPathNameW(wide.c_str(), static_cast<DWORD>(full.size()), full.data(), nullptr);
  if (length >= full.size()) {
    full.resize(length);
    length = GetFullPathNameW(wide.c_str(), static_cast<DWORD>(full.size()), full.data(), nullptr);
  }
  if (length == 0 || length >= full.size()) return path;
  full.resize(length);
  return FromWide(full);
}

}  // namespace

PathArgument ToolPath(const std::u16string& argument) {
  if (argument.find(u'"') != std::u16string::npos) return {argument, QuoteTrap(argument)};
  if (argument.empty() || TakenAsWritten(argument)) return {argument, {}};
  // The system would make "panels\COM1.exe" the device \\.\COM1: only its folder is made full,
  // and the name stays, for the reader to turn away as the device it is.
  const size_t separator = argument.find_last_of(u"\\/");
  const size_t nameStart = separator == std::u16string::npos ? 0 : separator + 1;
  if (IsReservedDeviceName(std::u16string_view(argument).substr(nameStart))) {
    std::u16string folder = FullPath(nameStart == 0 ? u"." : argument.substr(0, nameStart));
    if (!folder.empty() && folder.back() != u'\\') folder += u'\\';
    return {folder + argument.substr(nameStart), {}};
  }
  return {FullPath(argument), {}};
}

std::u16string AbsolutePath(const std::u16string& path) { return ToolPath(path).path; }
