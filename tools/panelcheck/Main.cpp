/*
 * Turns the command line into one catalogue check and writes the result as text, JSON or CSV. The
 * arguments are read to the end first; then CheckCatalogue fills one report, and the writer chosen
 * by the flags sends it to standard output. What a stopped check has to say goes to standard error
 * instead. The exit status comes from the report, except that help, version and a bad command line
 * return before the folder is looked at.
 */
#include <filesystem>
#include <string>
#include <vector>

#include "base/Text.h"
#include "launcher/PortableFolderListing.h"
#include "tools/common/Console.h"
#include "tools/common/PathArgument.h"
#include "tools/common/Printable.h"
#include "tools/common/ToolMain.h"
#include "tools/panelcheck/CatalogueCheck.h"
#include "tools/panelcheck/ReportWriters.h"
#include "versioninfo/PlatformVersionSource.h"

namespace {

constexpr char kUsage[] =
    "Usage: panelcheck [--quiet | --json | --csv] [FOLDER]\n"
    "\n"
    "Explains the launcher's catalogue: for every model and version of FOLDER/Panel.ini, the\n"
    "program of FOLDER/panels that the launcher would start, why every other program is passed\n"
    "over, and the pitfalls of the catalogue. FOLDER is the launcher's folder; by default the\n"
    "current folder. panelcheck only reads.\n"
    "\n"
    "The report opens with a summary: the counts, then every error and warning with its line in\n"
    "the catalogue. The full tables follow.\n"
    "\n"
    "  -q, --quiet    the summary alone\n"
    "  --json         one JSON document instead of the text\n"
    "  --csv          the site as a table for a spreadsheet instead: one row per version and\n"
    "                 one per program no version starts (UTF-8, RFC 4180)\n"
    "  -h, --help     this text\n"
    "  -V, --version  the version of panelcheck\n"
    "\n"
    "The report goes to standard output; a check that could not be made is told on standard\n"
    "error. Colours only on a terminal, never when NO_COLOR is set or TERM is dumb.\n"
    "\n"
    "Exit status:\n"
    "  0  every version starts its program and there is nothing to warn about\n"
    "  1  warnings only\n"
    "  2  errors: a version starts nothing or may start the wrong program, the model list is\n"
    "     empty, or there is no catalogue or no panels folder\n"
    "  3  a bad command line, or the check could not be made (no such folder, or one that\n"
    "     cannot be read)\n";

// A bad command line, or a check that could not run at all: worse than 2, errors found.
constexpr int kCouldNotCheck = 3;

}  // namespace

int main(int argc, char** argv) {
  return RunTool("panelcheck", argc, argv, kCouldNotCheck, [](const std::vector<std::u16string>& arguments) {
    bool json = false;
    bool quiet = false;
    bool csv = false;
    std::u16string folder;
    bool folderGiven = false;
    ArgumentReader reader(arguments);
    while (reader.Next()) {
      const std::u16string& argument = reader.Current();
      // Help and version answer as soon as they are met, so what follows them is not read: `--help
      // --json --csv` prints the text and returns 0, while an unknown option before them is
      // reported first.
      if (!reader.OptionsEnded() && IsHelpRequest(argument)) {
        WriteStdout(kUsage);
        return 0;
      } else if (reader.IsOption() && IsVersionRequest(argument)) {
        return PrintVersion("panelcheck");
      } else if (reader.IsOption() && argument == u"--json") {
        json = true;
      } else if (reader.IsOption() && (argument == u"--quiet" || argument == u"-q")) {
        quiet = true;
      } else if (reader.IsOption() && argument == u"--csv") {
        csv = true;
      } else if (reader.IsOption()) {
        // Takes whatever option is left, so the branch of a new option has to stand above this
        // one.
        return UsageError("panelcheck", "unknown option " + ToUtf8(argument), kCouldNotCheck);
      } else if (folderGiven) {
        return UsageError("panelcheck", "one folder only; " + ToUtf8(argument) + " is one too many", kCouldNotCheck);
      } else {
        const PathArgument path = ToolPath(argument);
        if (!path.problem.empty()) return UsageError("panelcheck", path.problem, kCouldNotCheck);
        folder = path.path;
        folderGiven = true;
      }
    }
    // Tested after the loop, so the order of the flags does not matter. Each is a bool, so a
    // repeated flag still counts once: `--json --json` gives 1 and passes, `--json -q` gives 2 and
    // is refused.
    if (int{json} + int{quiet} + int{csv} > 1) {
      return UsageError("panelcheck", "--quiet, --json and --csv do not go together", kCouldNotCheck);
    }
    if (!folderGiven) folder = FromFileSystemPath(std::filesystem::current_path());

    PlatformFolderListing listing;
    const auto report = CheckCatalogue(folder, PlatformVersionSource(), listing);
    // A check that could not be made is no report: its reason goes where errors go.
    if (report.stopped) {
      for (const auto& finding : report.findings) WriteStderr("panelcheck: " + Printable(finding.message) + "\n");
    }
    // A stopped check still writes its JSON document or CSV table, so whoever reads standard
    // output gets the form asked for; the text form alone is left out.
    if (json) {
      JsonReport(report, WriteStdout);
    } else if (csv) {
      CsvReport(report, WriteStdoutBytes);
      // The table has no room for why it is empty: its errors go where errors go.
      if (!report.stopped) {
        // A stopped check has told all its findings above; without the test they would be told
        // twice.
        for (const auto& f : report.findings) {
          if (f.severity == Severity::Error) WriteStderr("panelcheck: " + Printable(f.message) + "\n");
        }
      }
    } else if (!report.stopped) {
      TextParts parts;
      // Leaves the header and the summary. With both tables off, TextReport does not repeat the
      // status line at its end either.
      if (quiet) parts.programs = parts.models = parts.passedOver = parts.accepted = false;
      TextReport(report, ColourWanted(), WriteStdout, parts);
    }
    return report.ExitCode();
  });
}
