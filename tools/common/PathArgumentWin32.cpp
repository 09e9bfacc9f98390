#include <windows.h>

#include <string_view>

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

}  // namespace

PathArgument ToolPath(const std::u16string& argument) {
  if (argument.find(u'"') != std::u16string::npos) return {argument, QuoteTrap(argument)};
  if (argument.empty() || TakenAsWritten(argument)) return {argument, {}};
  const std::wstring wide = ToWide(argument);
  std::wstring full(MAX_PATH, L'\0');
  DWORD length = GetFullPathNameW(wide.c_str(), static_cast<DWORD>(full.size()), full.data(), nullptr);
  if (length >= full.size()) {
    full.resize(length);
    length = GetFullPathNameW(wide.c_str(), static_cast<DWORD>(full.size()), full.data(), nullptr);
  }
  if (length == 0 || length >= full.size()) return {argument, {}};
  full.resize(length);
  return {FromWide(full), {}};
}

std::u16string AbsolutePath(const std::u16string& path) { return ToolPath(path).path; }
