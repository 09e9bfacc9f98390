#include <cstdlib>
#include <exception>
#include <optional>
#include <string>
#include <vector>

#include "base/PlatformError.h"
#include "base/Text.h"
#include "tools/paneladd/AddReport.h"
#include "tools/paneladd/PanelAdd.h"
#include "tools/panelcheck/Console.h"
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
    "Usage: paneladd FOLDER PROGRAM --model NAME --firm LABEL [--copy] [--dry-run] [--force] [--json]\n"
    "\n"
    "Adds PROGRAM to the launcher's catalogue FOLDER/Panel.ini as version LABEL of model NAME. The\n"
    "software name (SOFT) and file version (VERFILE) are read from the program's version block as\n"
    "the launcher reads them; a new model gets its SYS key and a section the launcher's search\n"
    "reaches. paneladd refuses, and changes nothing, when the launcher could never pick the program,\n"
    "when the model's entries are already wrong (panelcheck FOLDER explains them), or when another\n"
    "program in FOLDER/panels would be started for the new version instead.\n"
    "\n"
    "  --model NAME   the model, exactly as the launcher offers it (case counts); new or existing\n"
    "  --firm LABEL   the version label the launcher offers under \"Vers.\"\n"
    "  --copy         copy PROGRAM into FOLDER/panels first (never over a different file of that name);\n"
    "                 without it PROGRAM must already be in FOLDER/panels\n"
    "  --dry-run      show the lines that would be added, as a diff, and change nothing\n"
    "  --force        write even when another program would be started for the new version\n"
    "  --json         one JSON document instead of text\n"
    "  --help         this text\n"
    "\n"
    "Exit status: 0 added (with --dry-run: would be added); 1 refused, nothing changed;\n"
    "2 bad command line, or a file or folder that cannot be read or written (nothing changed).\n";

int UsageError(const std::string& message) {
  WriteStderr("paneladd: " + message + "\nTry 'paneladd --help'.\n");
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  try {
    AddRequest request;
    bool json = false;
    bool endOfOptions = false;
    std::optional<std::u16string> model;
    std::optional<std::u16string> firm;
    std::vector<std::u16string> operands;
    const auto arguments = CommandLineArguments(argc, argv);
    for (size_t i = 0; i < arguments.size(); ++i) {
      const std::u16string& argument = arguments[i];
      const bool option = !endOfOptions && argument.size() > 1 && argument[0] == u'-';
      if (!option) {
        operands.push_back(argument);
        continue;
      }
      // "--model NAME" or "--model=NAME".
      const auto valueOf = [&](std::u16string_view name, std::optional<std::u16string>& value) {
        if (argument == name) {
          if (i + 1 >= arguments.size()) return false;
          value = arguments[++i];
          return true;
        }
        if (argument.size() > name.size() && argument.compare(0, name.size(), name) == 0 && argument[name.size()] == u'=') {
          value = argument.substr(name.size() + 1);
          return true;
        }
        return false;
      };
      if (argument == u"--") {
        endOfOptions = true;
      } else if (argument == u"--help" || argument == u"-h" || argument == u"/?") {
        WriteStdout(kUsage);
        return 0;
      } else if (argument == u"--json") {
        json = true;
      } else if (argument == u"--copy") {
        request.copy = true;
      } else if (argument == u"--dry-run") {
        request.dryRun = true;
      } else if (argument == u"--force") {
        request.force = true;
      } else if (argument == u"--model" || argument.starts_with(u"--model=")) {
        if (!valueOf(u"--model", model)) return UsageError("--model needs a model name");
      } else if (argument == u"--firm" || argument.starts_with(u"--firm=")) {
        if (!valueOf(u"--firm", firm)) return UsageError("--firm needs a version label");
      } else {
        return UsageError("unknown option " + ToUtf8(argument));
      }
    }
    if (operands.size() != 2) return UsageError("give the launcher's FOLDER and the PROGRAM to add");
    if (!model || model->empty()) return UsageError("--model NAME is required and cannot be empty");
    if (!firm || firm->empty()) return UsageError("--firm LABEL is required and cannot be empty");
    request.folder = operands[0];
    request.program = operands[1];
    request.model = *model;
    request.firm = *firm;

    PlatformListing listing;
    const AddOutcome outcome = AddProgram(request, PlatformVersionSource(), listing);
    if (json) {
      WriteStdout(AddJsonReport(outcome));
    } else if (outcome.result == AddResult::Refused || outcome.result == AddResult::Error) {
      WriteStderr("paneladd: " + ToUtf8(outcome.problem.message) + (outcome.written ? "\n" : "\nNothing was changed.\n"));
    } else {
      const bool colour = StdoutIsColourTerminal() && std::getenv("NO_COLOR") == nullptr;
      WriteStdout(AddTextReport(outcome, colour));
    }
    return ExitCode(outcome);
  } catch (const PlatformError& e) {
    WriteStderr("paneladd: " + ToUtf8(e.Message()) + "\n");
  } catch (const std::exception& e) {
    WriteStderr(std::string("paneladd: ") + e.what() + "\n");
  }
  return 2;
}
