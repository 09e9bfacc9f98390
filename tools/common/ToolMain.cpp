/*
 * Wraps a console tool's body, turning escaped failures into a message and an exit status, and
 * answers the shared questions of help, version and colour. ArgumentReader works as a cursor:
 * Next() must have returned true before Current(), IsOption() or TakeValue() is used, and
 * TakeValue() may itself move the cursor on.
 */
#include "tools/common/ToolMain.h"

#include <cstdlib>
#include <exception>

#include "base/PlatformError.h"
#include "base/Text.h"
#include "resources/Version.h"
#include "tools/common/Console.h"

int RunTool(std::string_view tool, int argc, char** argv, int failureStatus,
            const std::function<int(const std::vector<std::u16string>&)>& body) {
  RestrictDllSearch();
  const std::string prefix = std::string(tool) + ": ";
  try {
    // The arguments are decoded inside the try, so a failure there is reported like one of the
    // body's.
    return body(CommandLineArguments(argc, argv));
  } catch (const PlatformError& e) {
    WriteStderr(prefix + ToUtf8(e.Message()) + "\n");
  } catch (const std::exception& e) {
    WriteStderr(prefix + e.what() + "\n");
  }
  return failureStatus;
}

int RunTool(std::string_view tool, int argc, char** argv,
            const std::function<int(const std::vector<std::u16string>&)>& body) {
  return RunTool(tool, argc, argv, 2, body);
}

int UsageError(std::string_view tool, std::string_view message, int status) {
  const std::string name(tool);
  WriteStderr(name + ": " + std::string(message) + "\nTry '" + name + " --help'.\n");
  return status;
}

namespace {
#ifdef _WIN32
// The Windows way of asking for help; elsewhere "/?" is a path.
constexpr std::u16string_view kWindowsHelp = u"/?";
#else
constexpr std::u16string_view kWindowsHelp;
#endif
}  // namespace

bool IsHelpRequest(std::u16string_view argument) {
  // Off Windows kWindowsHelp is empty; without the test, an empty argument would count as a
  // request for help.
  return argument == u"--help" || argument == u"-h" || (!kWindowsHelp.empty() && argument == kWindowsHelp);
}

bool IsVersionRequest(std::u16string_view argument) { return argument == u"--version" || argument == u"-V"; }

int PrintVersion(std::string_view tool) {
  WriteStdout(std::string(tool) + " " LAUNCHER_VERSION_TEXT " (" LAUNCHER_PRODUCT_NAME ")\n");
  return 0;
}

bool ColourWanted() {
  ColourSituation situation = StdoutColourSituation();
  situation.noColor = std::getenv("NO_COLOR");
  situation.term = std::getenv("TERM");
  return ChooseColour(situation) != ColourWay::None;
}

bool ArgumentReader::Next() {
  while (next_ < arguments_.size()) {
    at_ = next_++;
    // Only the first "--" is passed over: "a -- -- b" yields a, --, b.
    if (optionsEnded_ || arguments_[at_] != u"--") return true;
    optionsEnded_ = true;
  }
  return false;
}

bool ArgumentReader::IsOption() const {
  const std::u16string& argument = Current();
  return !optionsEnded_ && ((argument.size() > 1 && argument[0] == u'-') || IsHelpRequest(argument));
}

bool ArgumentReader::TakeValue(std::u16string_view name, std::optional<std::u16string>& value) {
  const std::u16string& argument = Current();
  if (argument == name) {
    if (next_ >= arguments_.size()) return false;
    // Moving on here keeps Next() from handing out the value as an argument of its own.
    at_ = next_++;
    value = arguments_[at_];
    return true;
  }
  // The '=' must follow directly: "--outer=x" is no match for "--out", while "--out=" gives an
  // empty value.
  if (argument.size() > name.size() && argument.compare(0, name.size(), name) == 0 && argument[name.size()] == u'=') {
    value = argument.substr(name.size() + 1);
    return true;
  }
  return false;
}
