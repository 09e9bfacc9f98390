#pragma once
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "launcher/PlatformFolderListing.h"

// What the console tools share around their own work: the command line, the exit status of a
// mistake, and the last word on a failure.

// Runs the tool's `body` on its arguments. A failure that escapes it is written to standard error
// as "<tool>: <message>", and the exit status is `failureStatus`, the tool's "could not do its job"
// (2 when not given).
int RunTool(std::string_view tool, int argc, char** argv, int failureStatus,
            const std::function<int(const std::vector<std::u16string>&)>& body);
int RunTool(std::string_view tool, int argc, char** argv,
            const std::function<int(const std::vector<std::u16string>&)>& body);

// "<tool>: <message>" and where to find help, on standard error; returns `status`, the tool's exit
// status for a bad command line (2, or the tool's top code when 2 means something else to it).
int UsageError(std::string_view tool, std::string_view message, int status = 2);

// "--help", "-h", or on Windows "/?".
bool IsHelpRequest(std::u16string_view argument);
// "--version" or "-V".
bool IsVersionRequest(std::u16string_view argument);
// "<tool> <version>" on standard output, the product's one version (resources/Version.h); returns
// the exit status 0.
int PrintVersion(std::string_view tool);

// Colours only on a terminal or console that shows them (ChooseColour), never when NO_COLOR is
// set and non-empty or TERM is "dumb".
bool ColourWanted();

// The arguments in order. A first "--" ends the options and is passed over; before it, an argument
// that begins with '-' and is more than "-" is an option. The arguments are not copied: they must
// outlive the reader (a tool may be given thousands of file names). On Windows "/?" is an option.
class ArgumentReader {
 public:
  explicit ArgumentReader(std::span<const std::u16string> arguments) : arguments_(arguments) {}

  // Moves to the next argument; false after the last.
  bool Next();
  const std::u16string& Current() const { return arguments_[at_]; }
  bool OptionsEnded() const { return optionsEnded_; }
  bool IsOption() const;
  // The value of option `name`, given as "NAME VALUE" (the next argument, whatever it is) or as
  // "NAME=VALUE"; false when the current argument is neither or the value is missing.
  bool TakeValue(std::u16string_view name, std::optional<std::u16string>& value);

 private:
  std::span<const std::u16string> arguments_;
  size_t next_ = 0;
  size_t at_ = 0;
  bool optionsEnded_ = false;
};
