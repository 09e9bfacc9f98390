/*
 * Serves the tools' console needs with stdio for output and plain read calls for input; bytes go
 * out untranslated, so text and raw bytes share one path.
 */
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "base/PlatformError.h"
#include "base/Text.h"
#include "tools/common/Console.h"

void RestrictDllSearch() {}

std::vector<std::u16string> CommandLineArguments(int argc, char** argv) {
  std::vector<std::u16string> arguments;
  // With argc 0, argc - 1 would turn into a huge size_t and reserve would throw.
  arguments.reserve(argc > 1 ? static_cast<size_t>(argc - 1) : 0);
  for (int i = 1; i < argc; ++i) arguments.push_back(FromFileSystemName(argv[i]));
  return arguments;
}

ColourSituation StdoutColourSituation() {
  ColourSituation situation;
  situation.terminal = isatty(STDOUT_FILENO) == 1;
  // Set for pipes too; ChooseColour looks at terminal first.
  situation.takesSequences = true;
  return situation;
}

void WriteStdout(std::string_view utf8) {
  std::fwrite(utf8.data(), 1, utf8.size(), stdout);
  std::fflush(stdout);
}

void WriteStdoutBytes(std::string_view bytes) { WriteStdout(bytes); }

void WriteStderr(std::string_view utf8) {
  std::fwrite(utf8.data(), 1, utf8.size(), stderr);
  std::fflush(stderr);
}

std::vector<std::byte> ReadStdinBytes() {
  std::vector<std::byte> bytes;
  std::byte buffer[65536];
  for (;;) {
    const ssize_t got = ::read(STDIN_FILENO, buffer, sizeof buffer);
    if (got == 0) return bytes;
    if (got < 0) {
      // A signal interrupted the read before any byte arrived; try again.
      if (errno == EINTR) continue;
      throw PlatformError(u"Unable to read standard input: " + FromUtf8(std::strerror(errno)));
    }
    bytes.insert(bytes.end(), buffer, buffer + got);
  }
}
