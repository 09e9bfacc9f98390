#include <filesystem>
#include <string>
#include <vector>

#include "base/Text.h"
#include "launcher/PortableFolderListing.h"
#include "tools/common/Console.h"
#include "tools/common/ToolMain.h"
#include "tools/panelcheck/CatalogueCheck.h"
#include "tools/panelcheck/ReportWriters.h"
#include "versioninfo/PlatformVersionSource.h"

namespace {

constexpr char kUsage[] =
    "Usage: panelcheck [--json] [FOLDER]\n"
    "\n"
    "Explains the launcher's catalogue: for every model and version of FOLDER/Panel.ini, the\n"
    "program of FOLDER/panels that the launcher would start, why every other program is passed\n"
    "over, and the pitfalls of the catalogue. FOLDER is the launcher's folder; by default the\n"
    "current folder. panelcheck only reads.\n"
    "\n"
    "  --json     one JSON document instead of the tables\n"
    "  --help     this text\n"
    "  --version  the version of panelcheck\n"
    "\n"
    "Colours only on a terminal, never when NO_COLOR is set.\n"
    "Exit status: 0 every version has its program and nothing to warn about; 1 warnings;\n"
    "2 errors (no folder, no catalogue, no panels folder); 3 bad command line.\n";

// A bad command line, or a check that could not run at all: worse than 2, errors found.
constexpr int kCouldNotCheck = 3;

}  // namespace

int main(int argc, char** argv) {
  return RunTool("panelcheck", argc, argv, kCouldNotCheck, [](const std::vector<std::u16string>& arguments) {
    bool json = false;
    std::u16string folder;
    bool folderGiven = false;
    ArgumentReader reader(arguments);
    while (reader.Next()) {
      const std::u16string& argument = reader.Current();
      if (!reader.OptionsEnded() && IsHelpRequest(argument)) {
        WriteStdout(kUsage);
        return 0;
      } else if (reader.IsOption() && IsVersionRequest(argument)) {
        return PrintVersion("panelcheck");
      } else if (reader.IsOption() && argument == u"--json") {
        json = true;
      } else if (reader.IsOption()) {
        return UsageError("panelcheck", "unknown option " + ToUtf8(argument), kCouldNotCheck);
      } else if (folderGiven) {
        return UsageError("panelcheck", "one folder only; " + ToUtf8(argument) + " is one too many", kCouldNotCheck);
      } else {
        folder = argument;
        folderGiven = true;
      }
    }
    if (!folderGiven) folder = FromFileSystemPath(std::filesystem::current_path());

    PlatformFolderListing listing;
    const auto report = CheckCatalogue(folder, PlatformVersionSource(), listing);
    if (json) {
      JsonReport(report, WriteStdout);
    } else {
      TextReport(report, ColourWanted(), WriteStdout);
    }
    return report.ExitCode();
  });
}
