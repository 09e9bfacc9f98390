#pragma once
#include <string>

// Starts `file` with the verb "open", no parameters, shown normally, `workingFolder` as its
// current folder, then ends the process with exit code 0. Never returns in the real backend.
// `file` is a full path, or one relative to `workingFolder` beginning ".\" (or "./"), which is
// then the process's current folder too: so a program past MAX_PATH is given (ReachablePath).
class ProgramStarter {
 public:
  virtual ~ProgramStarter() = default;
  virtual void OpenAndExit(const std::u16string& file, const std::u16string& workingFolder) = 0;
};
