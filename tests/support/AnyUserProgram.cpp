/*
 * Keeps a map from each requested path to its copy in one shared folder, so a repeated request
 * returns the first copy without touching the disk.
 */
#include "tests/support/AnyUserProgram.h"

#include <filesystem>
#include <map>

#include "tests/support/TempFolder.h"

std::string ProgramAnyUserMayRun(const std::string& program) {
  namespace fs = std::filesystem;
  static TempFolder folder("any-user");
  static std::map<std::string, std::string> copies;
  if (const auto found = copies.find(program); found != copies.end()) return found->second;
  constexpr auto kAnyoneMayRun = fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                                 fs::perms::others_read | fs::perms::others_exec;
  fs::permissions(folder.Path(), kAnyoneMayRun);
  // The number of copies so far keeps programs of equal name apart: /a/tool and then /b/tool
  // become 0-tool and 1-tool.
  const fs::path copy = folder.Path() / (std::to_string(copies.size()) + "-" + fs::path(program).filename().string());
  fs::copy_file(program, copy);
  fs::permissions(copy, kAnyoneMayRun);
  return copies[program] = copy.string();
}
