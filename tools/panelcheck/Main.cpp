#include <cstdlib>
#include <exception>
#include <filesystem>
#include <string>

#include "base/PlatformError.h"
#include "launcher/PortableFolderListing.h"
#include "base/Text.h"
#include "tools/panelcheck/CatalogueCheck.h"
#include "tools/panelcheck/Console.h"
#include "tools/panelcheck/ReportWriters.h"
#include "versioninfo/PlatformVersionSource.h"

#ifdef _WIN32
#include "launcher/FolderListingWin32.h"
using PlatformListing = Win32FolderListing;
#else
#include "launcher/PortableFolderListing.h"
using PlatformListing = PortableFolderListing;
#endif

namespace {

constexpr char kUsage[] =
    "Usage: panelcheck [--json] [FOLDER]\n"
    "\n"
    "Explains the launcher's catalogue: for every model and version of FOLDER/Panel.ini, the\n"
    "program of FOLDER/panels that the launcher would start, why every other program is passed\n"
    "over, and the pitfalls of the catalogue. FOLDER is the launcher's folder; by default the\n"
    "current folder. panelcheck only reads.\n"
    "\n"
    "  --json   one JSON document instead of the tables\n"
    "  --help   this text\n"
    "\n"
    "Colours only on a terminal, never when NO_COLOR is set.\n"
    "Exit status: 0 every version has its program and nothing to warn about; 1 warnings;\n"
    "2 errors (no folder, no catalogue, no panels folder, bad command line).\n";

int UsageError(const std::string& message) {
  WriteStderr("panelcheck: " + message + "\nTry 'panelcheck --help'.\n");
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  try {
    bool json = false;
    bool endOfOptions = false;
    std::u16string folder;
    bool folderGiven = false;
    for (const auto& argument : CommandLineArguments(argc, argv)) {
      if (!endOfOptions && argument == u"--") {
        endOfOptions = true;
      } else if (!endOfOptions && (argument == u"--help" || argument == u"-h" || argument == u"/?")) {
        WriteStdout(kUsage);
        return 0;
      } else if (!endOfOptions && argument == u"--json") {
        json = true;
      } else if (!endOfOptions && argument.size() > 1 && argument[0] == u'-') {
        return UsageError("unknown option " + ToUtf8(argument));
      } else if (folderGiven) {
        return UsageError("one folder only; " + ToUtf8(argument) + " is one too many");
      } else {
        folder = argument;
        folderGiven = true;
      }
    }
    if (!folderGiven) folder = FromFileSystemPath(std::filesystem::current_path());

    PlatformListing listing;
    const auto report = CheckCatalogue(folder, PlatformVersionSource(), listing);
    if (json) {
      JsonReport(report, WriteStdout);
    } else {
      const bool colour = StdoutIsColourTerminal() && std::getenv("NO_COLOR") == nullptr;
      TextReport(report, colour, WriteStdout);
    }
    return report.ExitCode();
  } catch (const PlatformError& e) {
    WriteStderr("panelcheck: " + ToUtf8(e.Message()) + "\n");
  } catch (const std::exception& e) {
    WriteStderr(std::string("panelcheck: ") + e.what() + "\n");
  }
  return 2;
}
