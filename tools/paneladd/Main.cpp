/*
 * Command line of the tool: reads the options, checks that they fit together, runs one of four
 * actions and reports its outcome. The loop only collects what was given. The checks after it
 * depend on the mode (plan, undo, remove or add), so the order of the options does not matter to
 * them. Each action gives an AddOutcome, from which both the report and the exit status are made.
 * Undo and remove get the catalogue's write lock here, while AddProgram takes it for itself.
 */
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/Text.h"
#include "tools/common/Console.h"
#include "tools/common/Printable.h"
#include "tools/common/ToolMain.h"
#include "tools/paneladd/AddReport.h"
#include "tools/paneladd/PanelAdd.h"
#include "versioninfo/PlatformVersionSource.h"
#include "versioninfo/VersionReading.h"

namespace {

// Printed whole for --help. The option names are spelled again in the parsing loop and the exit
// statuses come from ExitCode, so a change to either has to be made here too.
constexpr char kUsage[] =
    "Usage: paneladd FOLDER PROGRAM --model NAME --firm LABEL [--before LABEL] [--new-model] [--copy] [--dry-run]\n"
    "                [--force] [--json]\n"
    "       paneladd FOLDER --remove --model NAME --firm LABEL [--dry-run] [--json]\n"
    "       paneladd FOLDER --from PLAN [--new-model] [--copy] [--dry-run] [--json]\n"
    "       paneladd FOLDER --undo [--json]\n"
    "\n"
    "Adds PROGRAM to the launcher's catalogue FOLDER/Panel.ini as version LABEL of model NAME. The\n"
    "software name (SOFT) and file version (VERFILE) are read from the program's version block as\n"
    "the launcher reads them; a new model gets its SYS key and a section the launcher's search\n"
    "reaches. paneladd refuses, and changes nothing, when the launcher could never pick the program,\n"
    "when the model's entries are already wrong (panelcheck FOLDER explains them), or when another\n"
    "program in FOLDER/panels would be started for the new version instead.\n"
    "\n"
    "  --model NAME   the model, exactly as the launcher offers it (case counts)\n"
    "  --firm LABEL   the version label the launcher offers under \"Vers.\"\n"
    "  --before LABEL the new version goes before version LABEL in the list (the numbers from there to the\n"
    "                 first free one move one up); without it, at the end\n"
    "  --new-model    NAME may be a model the catalogue does not offer yet (without it, such a name is\n"
    "                 refused and the nearest models are named); creates FOLDER/Panel.ini when there is none\n"
    "  --copy         copy PROGRAM into FOLDER/panels first (never over a different file of that name);\n"
    "                 without it PROGRAM must already be in FOLDER/panels\n"
    "  --dry-run, -n  show the lines that would be added, as a diff, and change nothing\n"
    "  --force        write even when another program would be started for the new version\n"
    "  --json         one JSON document instead of text\n"
    "  --quiet, -q    one line for what was done; a refusal in full on standard error\n"
    "  --remove       take version LABEL out of model NAME (and the model with its last version)\n"
    "  --from PLAN    make every change a CSV file lists (\"-\": standard input), as one write: a header\n"
    "                 row names the columns program, model, label and, if wanted, action (add, remove)\n"
    "                 and before; each row is checked as the single command would check it, on the\n"
    "                 catalogue as the rows before leave it; one row refused, nothing is written.\n"
    "                 Programs are found from the plan's folder; --copy and --new-model apply to every row\n"
    "  --undo         put back the catalogue as it was before paneladd's last write (FOLDER/Panel.ini.bak),\n"
    "                 if nothing changed it since (the whole plan, after --from)\n"
    "  --help         this text\n"
    "  --version      the version of paneladd\n"
    "\n"
    "Every write keeps the previous catalogue as FOLDER/Panel.ini.bak.\n"
    "\n"
    "Exit status: 0 added, already there, removed or undone (with --dry-run: would be); 1 refused,\n"
    "nothing changed;\n"
    "2 bad command line, or a file or folder that cannot be read or written (nothing changed).\n";

// Its result is returned as the exit status, before any action has touched the folder.
int BadCommandLine(std::string_view message) { return UsageError("paneladd", message); }

}  // namespace

int main(int argc, char** argv) {
  return RunTool("paneladd", argc, argv, [](const std::vector<std::u16string>& arguments) {
    AddRequest request;
    bool json = false;
    bool quiet = false;
    bool remove = false;
    bool undo = false;
    // Optional, so that an option given with an empty value still differs from one not given:
    // --from and --undo refuse a --model or --firm that is there at all, empty or not.
    std::optional<std::u16string> model;
    std::optional<std::u16string> firm;
    std::optional<std::u16string> plan;
    std::optional<std::u16string> before;
    std::vector<std::u16string> operands;
    ArgumentReader reader(arguments);
    while (reader.Next()) {
      const std::u16string& argument = reader.Current();
      // Operands may stand anywhere among the options. How many are right depends on the mode,
      // which is known only after the loop.
      if (!reader.IsOption()) {
        operands.push_back(argument);
      } else if (IsHelpRequest(argument)) {
        // Acts as soon as it is reached: arguments after --help are not looked at, but an unknown
        // option before it is still refused.
        WriteStdout(kUsage);
        return 0;
      } else if (IsVersionRequest(argument)) {
        return PrintVersion("paneladd");
      } else if (argument == u"--json") {
        json = true;
      } else if (argument == u"--copy") {
        request.copy = true;
      } else if (argument == u"--quiet" || argument == u"-q") {
        quiet = true;
      } else if (argument == u"--dry-run" || argument == u"-n") {
        request.dryRun = true;
      } else if (argument == u"--force") {
        request.force = true;
      } else if (argument == u"--new-model") {
        request.newModel = true;
      } else if (argument == u"--remove") {
        remove = true;
      } else if (argument == u"--undo") {
        undo = true;
      } else if (argument == u"--model" || argument.starts_with(u"--model=")) {
        // The emptiness of --model and --firm is tested after the loop, in the modes that use
        // them. --before and --from are tested on the spot, as nothing later asks whether they are
        // empty.
        if (!reader.TakeValue(u"--model", model)) return BadCommandLine("--model needs a model name");
      } else if (argument == u"--firm" || argument.starts_with(u"--firm=")) {
        if (!reader.TakeValue(u"--firm", firm)) return BadCommandLine("--firm needs a version label");
      } else if (argument == u"--before" || argument.starts_with(u"--before=")) {
        if (!reader.TakeValue(u"--before", before) || before->empty())
          return BadCommandLine("--before needs a version label");
      } else if (argument == u"--from" || argument.starts_with(u"--from=")) {
        if (!reader.TakeValue(u"--from", plan) || plan->empty())
          return BadCommandLine("--from needs a PLAN file, or -");
      } else {
        return BadCommandLine("unknown option " + ToUtf8(argument));
      }
    }
    if (remove && undo) return BadCommandLine("--remove and --undo do not go together");
    if (json && quiet) return BadCommandLine("--json and --quiet do not go together");
    // The plan is judged first, so the branches below can take it that there is none.
    if (plan) {
      if (remove || undo)
        return BadCommandLine("--from does not go with --remove or --undo: give the plan's rows actions");
      if (operands.size() != 1)
        return BadCommandLine("--from takes the launcher's FOLDER only: the plan names the programs");
      if (model || firm || before)
        return BadCommandLine("--from takes no --model, --firm or --before: the plan's rows give them");
      // The force flag is not among the values handed to ApplyPlan, so it is refused here rather
      // than dropped without a word.
      if (request.force) {
        return BadCommandLine(
            "--force does not go with --from: a plan's rows are written only when the launcher starts each one's "
            "program");
      }
    } else if (undo) {
      if (operands.size() != 1) return BadCommandLine("--undo takes the launcher's FOLDER only");
      if (model || firm || request.copy || request.force || request.newModel || request.dryRun)
        return BadCommandLine("--undo takes no other option than --json");
    } else {
      // A removal names the folder alone, an addition the folder and the program. This count is
      // what allows operands[0] and operands[1] to be read below.
      if (operands.size() != (remove ? 1U : 2U)) {
        return BadCommandLine(remove ? "--remove takes the launcher's FOLDER only"
                                     : "give the launcher's FOLDER and the PROGRAM to add");
      }
      // Past these two checks both hold a value, which the removal and the addition rely on when
      // they dereference them.
      if (!model || model->empty()) return BadCommandLine("--model NAME is required and cannot be empty");
      if (!firm || firm->empty()) return BadCommandLine("--firm LABEL is required and cannot be empty");
      if (remove && (request.copy || request.force || request.newModel || before))
        return BadCommandLine("--remove takes no --copy, --force, --new-model or --before");
    }

    PlatformFolderListing listing;
    AddOutcome outcome;
    if (plan) {
      // The three flags are given by position, in the order copy, dryRun, newModel: two of them
      // swapped would still compile.
      outcome = ApplyPlan({operands[0], *plan, request.copy, request.dryRun, request.newModel}, PlatformVersionSource(),
                          listing);
    } else if (undo) {
      // When another writer holds the catalogue, WithWriteLock returns an Error outcome and the
      // undo is not run.
      outcome = WithWriteLock(operands[0], [&] { return UndoLastWrite(operands[0]); });
    } else if (remove) {
      // One body for both cases, so that a dry run goes through the same code as the real removal.
      // It writes nothing and therefore takes no lock, and can run while another writer holds the
      // catalogue.
      const auto removeVersion = [&] {
        return RemoveVersion({operands[0], *model, *firm, request.dryRun}, PlatformVersionSource(), listing);
      };
      outcome = request.dryRun ? removeVersion() : WithWriteLock(operands[0], removeVersion);
    } else {
      request.folder = operands[0];
      request.program = operands[1];
      request.model = *model;
      request.firm = *firm;
      if (before) request.before = *before;
      // Not wrapped in WithWriteLock: AddProgram takes the lock itself, and leaves it out for a
      // dry run.
      outcome = AddProgram(request, PlatformVersionSource(), listing);
    }
    // Tested before the result, so that with --json a refusal or an error goes to standard output
    // as JSON too.
    if (json) {
      WriteStdout(AddJsonReport(outcome));
    } else if (outcome.result == AddResult::Refused || outcome.result == AddResult::Error) {
      // A plan's refusals, one line each.
      std::string told;
      // Every line of the message gets the tool's name: "a\nb" becomes two lines, a message
      // without a line break one. On the last round `end` is npos, and substr then takes all that
      // is left.
      for (std::u16string_view rest = outcome.problem.message;;) {
        const size_t end = rest.find(u'\n');
        told += "paneladd: " + Printable(rest.substr(0, end)) + "\n";
        if (end == std::u16string_view::npos) break;
        rest.remove_prefix(end + 1);
      }
      // An error can also come after the write, as when the check of the finished catalogue does
      // not find the new version. Then `written` keeps the closing sentence from being printed.
      WriteStderr(told + (outcome.written ? "" : "Nothing was changed.\n"));
    } else if (quiet) {
      WriteStdout(QuietLine(outcome));
    } else {
      WriteStdout(AddTextReport(outcome, ColourWanted()));
    }
    // The status depends on the outcome alone, not on the form of the report. A version already
    // there and a dry run that would succeed both count as 0.
    return ExitCode(outcome);
  });
}
