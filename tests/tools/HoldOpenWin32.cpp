// Test helper: holds a file open, sharing it as asked, while another program runs; its standard
// handles are passed on.
//   hold_open FILE none|read PROGRAM [ARGS...]
// Exit status: the program's, or 100 when the file cannot be opened or the program not started.
#include <windows.h>

#include <string>

#include "base/HandlesWin32.h"
#include "tests/support/InheritedStdHandlesWin32.h"

namespace {

constexpr int kFailed = 100;

// The test's arguments hold no quotes; spaces are kept by quoting every argument.
std::wstring CommandLine(int argc, wchar_t** argv, int first) {
  std::wstring line;
  for (int i = first; i < argc; ++i) {
    if (!line.empty()) line += L' ';
    line += L'"';
    line += argv[i];
    line += L'"';
  }
  return line;
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
  if (argc < 4) return kFailed;
  const DWORD share = std::wstring(argv[2]) == L"read" ? FILE_SHARE_READ : 0;
  const UniqueFileHandle file(CreateFileW(argv[1], GENERIC_READ | GENERIC_WRITE, share, nullptr, OPEN_EXISTING,
                                          FILE_ATTRIBUTE_NORMAL, nullptr));
  if (!file) return kFailed;

  std::wstring command = CommandLine(argc, argv, 3);
  STARTUPINFOW startup = StartupWithOurStandardHandles();
  PROCESS_INFORMATION info{};
  if (!CreateProcessW(nullptr, command.data(), nullptr, nullptr, TRUE, 0, nullptr, nullptr, &startup, &info))
    return kFailed;
  const UniqueKernelHandle process(info.hProcess);
  const UniqueKernelHandle thread(info.hThread);
  WaitForSingleObject(process.Get(), INFINITE);
  DWORD code = kFailed;
  GetExitCodeProcess(process.Get(), &code);
  return static_cast<int>(code);
}
