/*
 * Turns a file argument into the paths a tool works on. A pattern is cut into a folder part and a
 * name part, the folder is listed, the names are filtered, and the folder part goes back in front
 * as typed. Folder arguments take the same program selection without the wildcard step, and
 * OneProgramOf builds on the expansion to insist on a single match.
 */
#include "tools/common/FileArguments.h"

#include <filesystem>
#include <system_error>

#include "base/PlatformError.h"
#include "base/Text.h"
#include "launcher/PlatformFolderListing.h"
#include "launcher/PortableFolderListing.h"
#include "launcher/ProgramNames.h"
#include "tools/common/Printable.h"
#include "tools/common/Wildcard.h"

namespace fs = std::filesystem;

namespace {

#ifdef _WIN32
constexpr std::u16string_view kSeparators = u"\\/";
constexpr bool kShellExpands = false;
std::vector<FolderEntry> ListEntries(const std::u16string& folder) { return ListFolderEntriesWin32(folder); }
#else
constexpr std::u16string_view kSeparators = u"/";
constexpr bool kShellExpands = true;
std::vector<FolderEntry> ListEntries(const std::u16string& folder) { return ListFolderEntriesPortable(folder); }
#endif

// The link itself is examined, so a dangling symbolic link still counts as existing; a failed
// query counts as not existing.
bool Exists(const std::u16string& path) {
  std::error_code error;
  return fs::exists(fs::symlink_status(FileSystemPath(path), error));
}

// "dir\" of "dir\name", "C:" of "C:name", "" of "name".
size_t FolderPartLength(std::u16string_view path) {
  const size_t separator = path.find_last_of(kSeparators);
  if (separator != std::u16string_view::npos) return separator + 1;
  if (kSeparators.size() > 1 && path.size() >= 2 && path[1] == u':') return 2;
  return 0;
}

}  // namespace

bool IsFilePattern(const std::u16string& argument) {
  return HasWildcard(argument) && !(kShellExpands && Exists(argument));
}

std::vector<std::u16string> ExpandFilePattern(const std::u16string& pattern, bool programsOnly) {
  const size_t folderLength = FolderPartLength(pattern);
  const std::u16string prefix = pattern.substr(0, folderLength);
  const std::u16string_view namePattern = std::u16string_view(pattern).substr(folderLength);
  std::vector<FolderEntry> entries;
  try {
    // "C:" alone is the current folder of drive C, which "C:\*" would not list.
    entries = ListEntries(prefix.empty() || prefix.back() == u':' ? prefix + u"." : prefix);
  } catch (const PlatformError&) {
    // A folder that cannot be listed looks the same as no match here, whereas FolderPrograms lets
    // the exception through.
    return {};
  }
  std::erase_if(entries, [&](const FolderEntry& entry) { return !MatchesWildcard(namePattern, entry.name); });
  std::vector<std::u16string> names;
  if (programsOnly) {
    names = SelectProgramNames(std::move(entries));
  } else {
    for (auto& entry : entries) {
      if (!entry.directory) names.push_back(std::move(entry.name));
    }
    SortInListingOrder(names);
  }
  for (auto& name : names) name.insert(0, prefix);
  return names;
}

bool IsFolder(const std::u16string& argument) {
  std::error_code error;
  // Follows links, so a link to a folder counts; an error gives false.
  return fs::is_directory(FileSystemPath(argument), error);
}

std::vector<std::u16string> FolderPrograms(const std::u16string& folder) {
  std::vector<std::u16string> names = SelectProgramNames(ListEntries(folder));
  std::u16string prefix = folder;
  // "bin" gains a separator and "bin/" keeps its own, so none is doubled.
  if (prefix.empty() || kSeparators.find(prefix.back()) == std::u16string_view::npos) prefix += kSeparators.front();
  for (auto& name : names) name.insert(0, prefix);
  return names;
}

// An empty result means success; program is written only then and keeps its old value otherwise.
std::string OneProgramOf(const std::u16string& pattern, std::string_view several, std::u16string& program) {
  const std::vector<std::u16string> programs = ExpandFilePattern(pattern, true);
  if (programs.size() == 1) {
    program = programs.front();
    return {};
  }
  if (programs.empty()) return "no program matches " + Printable(pattern);
  std::string problem = Printable(pattern) + " matches " + std::to_string(programs.size()) + " programs:";
  for (const auto& name : programs) problem += "\n  " + Printable(name);
  return problem + "\n" + std::string(several);
}
