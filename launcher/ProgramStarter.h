#pragma once
#include <string>

// Starts `file` with the verb "open", no parameters, shown normally, `workingFolder` as its
// current folder, then ends the process with exit code 0. Never returns in the real backend.
class ProgramStarter {
 public:
  virtual ~ProgramStarter() = default;
  virtual void OpenAndExit(const std::u16string& file, const std::u16string& workingFolder) = 0;
};
