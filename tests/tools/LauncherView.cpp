/*
 * Lists the executables in panels once, then has a single TIni load one model after another and
 * looks up the program of each complete version in that list.
 */
#include "LauncherView.h"

#include <system_error>

#include "base/Text.h"
#include "catalogue/Ini.h"
#include "launcher/PortableFolderListing.h"
#include "launcher/ProgramSearch.h"
#include "tools/common/FolderHost.h"
#include "versioninfo/PlatformVersionSource.h"

namespace fs = std::filesystem;

std::vector<std::string> LauncherView(const fs::path& folder) {
  FolderHost host(folder.u16string());
  TIni ini(CataloguePath(host), host, PlatformVersionSource());
  ini.GetSys();
  // A copy, because the loop below calls ini.Update on the object that holds this list.
  const std::vector<std::u16string> models = ini.Panel.Model;
  const std::u16string panels = (folder / "panels").u16string();
  PortableFolderListing listing;
  const auto names = listing.ListExecutables(panels);
  std::error_code ignored;
  // Windows does not remove a directory that is some process's current one, and tests pass
  // temporary folders here.
  fs::current_path(fs::temp_directory_path(), ignored);  // the listing made panels current
  std::vector<std::string> view;
  for (const auto& model : models) {
    ini.Update(model);
    const TPanelini& panel = ini.Panel;
    if (panel.FirmVer.empty()) view.push_back(ToUtf8(model) + "|");
    for (size_t i = 0; i < panel.FirmVer.size(); ++i) {
      const auto pair = PairAt(panel, i);
      std::string line = ToUtf8(model) + "|" + ToUtf8(panel.FirmVer[i]) + "|";
      // An incomplete pair leaves the line at "Alpha|1.0|", while a complete one without a hit
      // gives "Alpha|1.0|Configurator|2.1.0|".
      if (pair.Complete()) {
        const auto outcome =
            SearchProgram(PlatformVersionSource(), panels, names, *pair.softwName, *pair.verFile, false);
        line += ToUtf8(*pair.softwName) + "|" + ToUtf8(*pair.verFile) + "|" +
                (outcome.hit ? ToUtf8(names[*outcome.hit]) : std::string());
      }
      view.push_back(line);
    }
  }
  return view;
}
