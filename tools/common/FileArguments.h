#pragma once
#include <string>
#include <string_view>
#include <vector>

// File arguments the Windows way. The Windows shells pass "*.exe" to the program as typed, so the
// tools expand wildcards themselves; elsewhere the shell has already expanded them, and a pattern
// still seen is one the user quoted.

// True when `argument` is a pattern to expand: it holds '*' or '?' and, outside Windows (where
// such a name may exist), names no existing file.
bool IsFilePattern(const std::u16string& argument);

// The files that `pattern` matches, in the launcher's order, each as the pattern's folder part as
// written followed by the name. Wildcards count in the last part only. `programsOnly`: only what
// the launcher takes for a program (a long name ending in ".exe", neither hidden nor system).
// Empty when nothing matches or the folder cannot be listed.
std::vector<std::u16string> ExpandFilePattern(const std::u16string& pattern, bool programsOnly);

// True when `argument` names a folder.
bool IsFolder(const std::u16string& argument);
// The programs of `folder` as the launcher would list them, each as `folder` and separator
// followed by the name. Throws PlatformError when the folder cannot be listed.
std::vector<std::u16string> FolderPrograms(const std::u16string& folder);

// For a tool that takes one program: the program `pattern` matches, put in `program`; or, when it
// matches none or several (each named), why not, ending with `several` for the second case.
std::string OneProgramOf(const std::u16string& pattern, std::string_view several, std::u16string& program);
