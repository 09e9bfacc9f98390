// A catalogue that cannot be read: panelcheck and paneladd both say why, in the same words, and
// what to do. Native; the Windows build's reasons (a file held open by another program) are
// tested under wine (CatalogueReadErrorWine.cmake).
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

#include <gtest/gtest.h>

#include "MiniJson.h"
#include "ToolRun.h"
#include "tests/support/AnyUserProgram.h"
#include "tests/support/TempFolder.h"

namespace fs = std::filesystem;

namespace {

struct Case {
  const char* name;
  void (*make)(const fs::path& catalogue);
  bool asOtherUser;  // root may read anything: a denial needs an ordinary user
  std::string why;   // after "Unable to read <path>: "
};

void Unreadable(const fs::path& catalogue) {
  std::ofstream(catalogue) << "[MODEL]\nSYS0=Alpha\n";
  fs::permissions(catalogue, fs::perms::owner_write);
}

// Sparse: over the limit without the disk space.
void TooLarge(const fs::path& catalogue) {
  std::ofstream(catalogue) << "[MODEL]\nSYS0=Alpha\n";
  fs::resize_file(catalogue, (std::uintmax_t{512} << 20) + 1);
}

TEST(CatalogueReadError, PanelcheckAndPaneladdSayWhyAndWhatToDoAlike) {
  const Case cases[] = {
      {"no read access", Unreadable, true,
       "Access is denied. Ask for permission to read the file, or run as a user who has it."},
      {"over the size the launcher reads", TooLarge, false,
       "The file is 536870913 bytes, over the 536870912 bytes (512 MB) that the launcher reads. Make it smaller: "
       "take out what the launcher does not read (comments, other sections)."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const TempFolder temp("catalogue-read-error");
    fs::permissions(temp.Path(), fs::perms::all);  // another user may look inside
    const fs::path catalogue = temp.Path() / "Panel.ini";
    fs::create_directory(temp.Path() / "panels");
    fs::copy_file(fs::path(PANELCHECK_PROGRAMS) / "cfg21.exe", temp.Path() / "cfg21.exe");
    c.make(catalogue);
    const bool asUser = c.asOtherUser && ::geteuid() == 0;
    const std::string as = asUser ? "setpriv --reuid=65534 --regid=65534 --clear-groups " : "";
    const auto program = [&](const char* exe) { return ShellQuote(asUser ? ProgramAnyUserMayRun(exe) : exe); };

    const ToolRun check = RunShell(as + program(PANELCHECK_EXE) + " --json " + ShellQuote(temp.Path().string()));
    const ToolRun add =
        RunShell(as + program(PANELADD_EXE) + " " + ShellQuote(temp.Path().string()) + " " +
                 ShellQuote((temp.Path() / "cfg21.exe").string()) + " --model Alpha --firm 1.0 --json 2>/dev/null");
    EXPECT_EQ(check.status, 2);
    EXPECT_EQ(add.status, 2);
    const std::string expected = "The catalogue cannot be read: Unable to read " + catalogue.string() + ": " + c.why;
    Json report;
    ASSERT_NO_THROW(report = ParseJson(check.out)) << check.out;
    ASSERT_EQ(report["findings"].array.size(), 1u) << check.out;
    EXPECT_EQ(report["findings"][0]["code"].Str(), "catalogue-unreadable");
    EXPECT_EQ(report["findings"][0]["message"].Str(), expected);
    Json answer;
    ASSERT_NO_THROW(answer = ParseJson(add.out)) << add.out;
    EXPECT_EQ(answer["code"].Str(), "catalogue-unreadable");
    EXPECT_EQ(answer["message"].Str(), expected);
  }
}

}  // namespace
