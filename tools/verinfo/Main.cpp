// verinfo: prints the version block of each executable named on the command line, one JSON
// object per line. --portable reads with our PE reader instead of the platform's functions.
#include <cstdio>

#include "base/Text.h"
#include "tools/verinfo/VerInfoMain.h"

int main(int argc, char** argv) {
  std::vector<std::u16string> args;
  for (int i = 1; i < argc; ++i) args.push_back(FromFileSystemName(argv[i]));
  return VerInfoMain(args, [](const std::string& line) {
    std::fwrite(line.data(), 1, line.size(), stdout);
    std::fputc('\n', stdout);
  });
}
