/*
 * Compares ToolPath with the running system: expected paths come from GetFullPathNameW, from fixed
 * strings, or from the process's current folder joined to a name. That folder is read at run time,
 * because relative arguments resolve against it. Device paths, names of devices and arguments with
 * a stray quote have tests of their own, since each follows a different rule.
 */
#include <windows.h>

#include <gtest/gtest.h>

#include <string>

#include "base/TextWin32.h"
#include "tools/common/PathArgument.h"

namespace {

std::u16string SystemFullPath(const std::u16string& path) {
  wchar_t full[4096];
  // On success the call returns the length without the terminator, so the view covers just the
  // path.
  const DWORD length = GetFullPathNameW(ToWide(path).c_str(), 4096, full, nullptr);
  return FromWide(std::wstring_view(full, length));
}

std::u16string CurrentFolder() {
  wchar_t folder[4096];
  const DWORD length = GetCurrentDirectoryW(4096, folder);
  return FromWide(std::wstring_view(folder, length));
}

// The path the system itself would open, as GetFullPathNameW gives it.
TEST(ToolPath, IsThePathWindowsWouldOpen) {
  const std::u16string here = CurrentFolder();
  for (const char16_t* argument :
       {u"C:\\Site", u"C:\\Site.", u"C:\\Site ", u"C:\\Site. . ", u"C:/Site/panels", u"C:\\Site\\..\\Site\\.\\panels",
        u"panels\\x.exe", u"..\\x.exe", u"\\Site", u"x.exe."}) {
    const PathArgument path = ToolPath(argument);
    EXPECT_EQ(path.problem, "") << testing::PrintToString(std::u16string(argument));
    EXPECT_EQ(path.path, SystemFullPath(argument)) << testing::PrintToString(std::u16string(argument));
  }
  // Spelled-out results hold whatever the helper returns: the last dot goes, slashes turn round, a
  // relative path lands under the current folder.
  EXPECT_EQ(ToolPath(u"C:\\Site.").path, u"C:\\Site");
  EXPECT_EQ(ToolPath(u"C:/Site/panels").path, u"C:\\Site\\panels");
  EXPECT_EQ(ToolPath(u"panels\\x.exe").path, here + u"\\panels\\x.exe");
}

TEST(ToolPath, TakesDevicePathsAsWritten) {
  for (const char16_t* argument :
       {u"\\\\?\\C:\\Site", u"\\\\?\\C:\\Site.", u"\\\\?\\C:\\Site\\..", u"\\\\.\\C:\\Site"}) {
    EXPECT_EQ(ToolPath(argument).path, argument) << testing::PrintToString(std::u16string(argument));
  }
}

// A device's name keeps its folder, so the reader sees the name it has to turn away.
TEST(ToolPath, NeverMakesADeviceOfAProgramsName) {
  const std::u16string here = CurrentFolder();
  EXPECT_EQ(ToolPath(u"panels\\COM1.exe").path, here + u"\\panels\\COM1.exe");
  EXPECT_EQ(ToolPath(u"C:/Site/panels/nul.exe").path, u"C:\\Site\\panels\\nul.exe");
  EXPECT_EQ(ToolPath(u"aux").path, here + u"\\aux");
  // COM10 is an ordinary name, and comes out just as COM1 does.
  EXPECT_EQ(ToolPath(u"panels\\COM10.exe").path, here + u"\\panels\\COM10.exe");
}

// cmd.exe hands "C:\Site\" over as C:\Site" (and the rest of the line with it).
TEST(ToolPath, ExplainsAQuoteThatABackslashKept) {
  for (const char16_t* argument : {u"C:\\Site\"", u"C:\\Site\" C:\\Incoming\\x.exe --model M"}) {
    const PathArgument path = ToolPath(argument);
    // The message must show both spellings that work: no final backslash, or a doubled one.
    EXPECT_NE(path.problem.find("\"C:\\Site\" "), std::string::npos) << path.problem;
    EXPECT_NE(path.problem.find("\"C:\\Site\\\\\" "), std::string::npos) << path.problem;
  }
}

}  // namespace
