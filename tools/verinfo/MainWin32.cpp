// verinfo for Windows: arguments as UTF-16 from the command line, output as UTF-8 bytes whatever
// the console's code page.
#include <windows.h>
#include <shellapi.h>

#include <fcntl.h>
#include <io.h>

#include <cstdio>

#include "base/HandlesWin32.h"
#include "base/TextWin32.h"
#include "tools/verinfo/VerInfoMain.h"

int main() {
  int argc = 0;
  const UniqueLocalMemory<LPWSTR> argv(CommandLineToArgvW(GetCommandLineW(), &argc));
  std::vector<std::u16string> args;
  for (int i = 1; argv && i < argc; ++i) args.push_back(FromWide(argv.Get()[i]));
  _setmode(_fileno(stdout), _O_BINARY);
  return VerInfoMain(args, [](const std::string& line) {
    std::fwrite(line.data(), 1, line.size(), stdout);
    std::fputc('\n', stdout);
  });
}
