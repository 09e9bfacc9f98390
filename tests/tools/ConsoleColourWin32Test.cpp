/*
 * Puts a file, then a pipe, in place of the process's standard output and checks that
 * StdoutColourSituation reports no terminal for either.
 */
#include <windows.h>

#include <gtest/gtest.h>

#include "base/HandlesWin32.h"
#include "tools/common/Console.h"

namespace {

// Standard output swapped for `handle` while the test runs.
class StdoutSwap {
 public:
  // The old handle is read in the initializer, before the body replaces it.
  explicit StdoutSwap(HANDLE handle) : previous_(GetStdHandle(STD_OUTPUT_HANDLE)) {
    SetStdHandle(STD_OUTPUT_HANDLE, handle);
  }
  StdoutSwap(const StdoutSwap&) = delete;
  StdoutSwap& operator=(const StdoutSwap&) = delete;
  ~StdoutSwap() { SetStdHandle(STD_OUTPUT_HANDLE, previous_); }

 private:
  HANDLE previous_;
};

// Output sent to a file or pipe is no console, whatever the variables say.
TEST(ConsoleColour, ARedirectedOutputIsNoConsole) {
  wchar_t folder[MAX_PATH];
  wchar_t name[MAX_PATH];
  ASSERT_NE(GetTempPathW(MAX_PATH, folder), 0U);
  // Given 0, GetTempFileNameW creates the file itself, so CREATE_ALWAYS below replaces it and
  // closing the handle deletes it.
  ASSERT_NE(GetTempFileNameW(folder, L"col", 0, name), 0U);
  {
    const UniqueKernelHandle file(
        CreateFileW(name, GENERIC_READ | GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_FLAG_DELETE_ON_CLOSE, nullptr));
    ASSERT_TRUE(file);
    // Declared after the file, so destroyed first: standard output is restored before the handle
    // closes.
    const StdoutSwap swap(file.Get());
    EXPECT_FALSE(StdoutColourSituation().terminal);
  }
  HANDLE read = nullptr;
  HANDLE write = nullptr;
  ASSERT_TRUE(CreatePipe(&read, &write, nullptr, 0));
  const UniqueKernelHandle readEnd(read);
  const UniqueKernelHandle writeEnd(write);
  const StdoutSwap swap(writeEnd.Get());
  EXPECT_FALSE(StdoutColourSituation().terminal);
}

}  // namespace
