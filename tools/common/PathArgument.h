#pragma once
#include <string>

// A path on a tool's command line, made into the path the tool opens and names in its messages.
// On Windows that is the full path the system itself would open (GetFullPathNameW: '/' read as
// '\', trailing dots and blanks dropped, relative parts resolved against the current drive and
// folder); "\\?\" and "\\.\" paths are taken as written. Elsewhere the path is taken as given.
struct PathArgument {
  std::u16string path;
  // Why the argument is no path, for a bad command line; empty when it is one.
  std::string problem;
};

PathArgument ToolPath(const std::u16string& argument);

// The absolute form a tool keeps of a path it was given, so that nothing stays relative to a
// current folder the folder listing changes: ToolPath's on Windows (std::filesystem would read
// "\\?\C:\Site" as a path on the current drive), the lexically normal absolute path elsewhere.
std::u16string AbsolutePath(const std::u16string& path);
