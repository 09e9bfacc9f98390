// The writer keeps the file's identity on POSIX: written through a symbolic link, owner and mode
// kept, the system deciding who may write, and no temporary left for good.
#include <sys/mman.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <cstdio>
#include <memory>
#include <optional>
#include <thread>

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "base/PlatformError.h"
#include "base/Text.h"
#include "catalogue/ProfileFile.h"
#include "catalogue/ProfilePlatform.h"
#include "catalogue/ProfileWriter.h"
#include "tests/catalogue/CatalogueTestSupport.h"

namespace fs = std::filesystem;

namespace {

struct stat StatOf(const std::u16string& path) {
  struct stat st {};
  EXPECT_EQ(::stat(ToUtf8(path).c_str(), &st), 0);
  return st;
}

// 0: written; 1: refused with "Unable to write to <path>: <reason>"; 2: another error.
int TryWrite(const std::u16string& path, std::u16string_view value) {
  try {
    WriteProfileEntry(path, u"A", u"k", value);
    return 0;
  } catch (const PlatformError& e) {
    return e.Message().starts_with(u"Unable to write to " + path + u": ") ? 1 : 2;
  }
}

TEST(ProfileWritePosix, WritesThroughASymbolicLink) {
  TempFolder dir;
  const std::u16string target = dir.File(u"real.ini");
  const std::u16string link = dir.File(u"Panel.ini");
  WriteBytes(target, "[A]\r\nk=1\r\n");
  fs::create_symlink("real.ini", ToPath(link));
  WriteProfileEntry(link, u"A", u"k", u"2");
  EXPECT_TRUE(fs::is_symlink(ToPath(link)));
  EXPECT_EQ(ReadBytes(target), "[A]\r\nk=2\r\n");
  EXPECT_EQ(dir.EntryCount(), 2u);
  // A link to nowhere is refused, and no file appears.
  const std::u16string dangling = dir.File(u"dangling.ini");
  fs::create_symlink("nowhere.ini", ToPath(dangling));
  EXPECT_EQ(TryWrite(dangling, u"1"), 1);
  EXPECT_EQ(dir.EntryCount(), 3u);
}

TEST(ProfileWritePosix, KeepsOwnerAndMode) {
  TempFolder dir;
  const std::u16string path = dir.File(u"Panel.ini");
  WriteBytes(path, "[A]\r\nk=1\r\n");
  ASSERT_EQ(::chmod(ToUtf8(path).c_str(), 0640), 0);
  // As root, a file of another owner: the replacement must not become root's.
  if (::geteuid() == 0) {
    ASSERT_EQ(::chown(ToUtf8(path).c_str(), 65534, 65534), 0);
  }
  const struct stat before = StatOf(path);
  WriteProfileEntry(path, u"A", u"k", u"2");
  const struct stat after = StatOf(path);
  EXPECT_EQ(ReadBytes(path), "[A]\r\nk=2\r\n");
  EXPECT_EQ(after.st_mode & 07777, 0640u);
  EXPECT_EQ(after.st_uid, before.st_uid);
  EXPECT_EQ(after.st_gid, before.st_gid);
}

// Who may write is the system's answer to an open for writing, not a reading of the mode bits.
TEST(ProfileWritePosix, TheSystemDecidesWhoMayWrite) {
  if (::geteuid() != 0) GTEST_SKIP() << "needs root to make files of another owner";
  struct Case {
    const char* name;
    mode_t folderMode;
    mode_t fileMode;
    int outcome;  // as TryWrite, for the ordinary user
  };
  const Case cases[] = {
      // Root's file, readable by all, in a folder anyone may change: not the user's to write.
      {"OthersFileInOpenFolder", 0777, 0644, 1},
      // A file the user may write, in a folder where the user can create nothing: written.
      {"WritableFileInReadOnlyFolder", 0555, 0666, 0},
      {"WritableFileInOpenFolder", 0777, 0666, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TempFolder dir;
    const std::u16string path = dir.File(u"Panel.ini");
    WriteBytes(path, "[A]\r\nk=1\r\n");
    ASSERT_EQ(::chmod(ToUtf8(path).c_str(), c.fileMode), 0);
    ASSERT_EQ(::chmod(dir.Path().c_str(), c.folderMode), 0);
    EXPECT_EQ(AsOrdinaryUser([&] { return TryWrite(path, u"2"); }), c.outcome);
    EXPECT_EQ(ReadBytes(path), c.outcome == 0 ? "[A]\r\nk=2\r\n" : "[A]\r\nk=1\r\n");
    const struct stat after = StatOf(path);
    EXPECT_EQ(after.st_uid, 0u) << "the owner stays";
    EXPECT_EQ(after.st_mode & 07777, c.fileMode);
    EXPECT_EQ(dir.EntryCount(), 1u);
    ::chmod(dir.Path().c_str(), 0755);
  }
}

// A write killed half-way leaves its temporary; the next write removes it, unless the process
// that made it still runs (another writer at work).
TEST(ProfileWritePosix, NextWriteRemovesTemporariesOfEndedWrites) {
  TempFolder dir;
  const std::u16string path = dir.File(u"Panel.ini");
  WriteBytes(path, "[A]\r\nk=1\r\n");
  const pid_t ended = ::fork();
  if (ended == 0) ::_exit(0);
  ASSERT_GT(ended, 0);
  ASSERT_EQ(::waitpid(ended, nullptr, 0), ended);
  const std::u16string stale = dir.File(u".~ini") + ToU16(ended) + u"-0.tmp";
  const std::u16string live = dir.File(u".~ini") + ToU16(::getppid()) + u"-3.tmp";
  const std::u16string other = dir.File(u"Other.ini.~") + ToU16(ended) + u"-0.tmp";
  for (const auto& name : {stale, live, other}) WriteBytes(name, std::string(1 << 16, 'x'));
  WriteProfileEntry(path, u"A", u"k", u"2");
  EXPECT_FALSE(Exists(stale));
  EXPECT_TRUE(Exists(live));
  EXPECT_TRUE(Exists(other)) << "only the writer's own temporaries";
  EXPECT_EQ(ReadBytes(path), "[A]\r\nk=2\r\n");
}

// A write that fails half-way (here: the file size limit, as a full disk would) leaves the old
// file and nothing beside it.
TEST(ProfileWritePosix, FailedWriteLeavesTheOldFileAndNoTemporary) {
  TempFolder dir;
  const std::u16string path = dir.File(u"Panel.ini");
  WriteBytes(path, "[A]\r\nk=1\r\n");
  std::fflush(nullptr);
  const pid_t child = ::fork();
  if (child == 0) {
    ::signal(SIGXFSZ, SIG_IGN);
    const rlimit limit{512, 512};
    ::setrlimit(RLIMIT_FSIZE, &limit);
    ::_exit(TryWrite(path, std::u16string(2000, u'v')));
  }
  int status = 0;
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 1) << "refused with Unable to write to";
  EXPECT_EQ(ReadBytes(path), "[A]\r\nk=1\r\n");
  EXPECT_EQ(dir.EntryCount(), 1u);
}

TEST(ProfileWritePosix, FifoIsRefusedWithoutWaiting) {
  TempFolder dir;
  const std::u16string path = dir.File(u"Panel.ini");
  ASSERT_EQ(::mkfifo(ToUtf8(path).c_str(), 0666), 0);
  EXPECT_EQ(TryWrite(path, u"1"), 1);
  EXPECT_THROW(LoadProfile(path), PlatformError);
  EXPECT_EQ(dir.EntryCount(), 1u);
}

// Content the launcher could not read back is refused before anything is written: a result one
// byte over the limit (pages never touched, so nothing is really allocated) leaves the file, and
// no temporary, behind it; the limit itself is allowed.
TEST(ProfileWritePosix, ResultOverTheReadLimitIsRefusedBeforeWriting) {
  TempFolder dir;
  const std::u16string path = dir.File(u"Panel.ini");
  WriteBytes(path, "[A]\r\nk=1\r\n");
  const size_t size = profile_platform::kMaxProfileBytes + 1;
  void* pages = ::mmap(nullptr, size, PROT_READ, MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
  ASSERT_NE(pages, MAP_FAILED);
  const std::span<const std::byte> over(static_cast<const std::byte*>(pages), size);
  try {
    profile_platform::ReplaceFileContents(path, over);
    ADD_FAILURE() << "no error";
  } catch (const PlatformError& e) {
    EXPECT_EQ(e.Message(), u"Unable to write to " + path +
                               u": the result would be 536870913 bytes, over the 536870912 bytes (512 MB) the launcher "
                               u"reads; nothing was written");
  }
  ::munmap(pages, size);
  EXPECT_EQ(ReadBytes(path), "[A]\r\nk=1\r\n");
  EXPECT_EQ(dir.EntryCount(), 1u);
  EXPECT_EQ(profile_platform::OverReadLimit(path, profile_platform::kMaxProfileBytes), u"");
}

// Writers take turns: while one holds the file, another waits and then gives up; a lock taken on
// a file that was replaced meanwhile is let go for the new file.
TEST(ProfileWritePosix, WritersTakeTurns) {
  TempFolder dir;
  const std::u16string path = dir.File(u"Panel.ini");
  WriteBytes(path, "[A]\r\nk=1\r\n");
  {
    const profile_platform::ProfileWriteLock first(path, std::chrono::milliseconds(0));
    EXPECT_FALSE(first.Busy());
    const profile_platform::ProfileWriteLock second(path, std::chrono::milliseconds(50));
    EXPECT_TRUE(second.Busy());
  }
  {
    // The first writer replaces the file and lets go; the one waiting meanwhile ends up holding
    // the new file, whichever of the two it had opened.
    auto first = std::make_unique<profile_platform::ProfileWriteLock>(path, std::chrono::milliseconds(0));
    std::optional<bool> secondBusy;
    std::thread waiting([&] {
      const profile_platform::ProfileWriteLock second(path, std::chrono::seconds(60));
      secondBusy = second.Busy();
      const profile_platform::ProfileWriteLock third(path, std::chrono::milliseconds(0));
      EXPECT_TRUE(third.Busy()) << "the second writer holds the file at the path";
    });
    profile_platform::ReplaceFileContents(path, AsBytes("[A]\r\nk=1\r\n"));
    first.reset();
    waiting.join();
    EXPECT_EQ(secondBusy, std::optional(false));
  }
  // A missing file has nothing to lock: its creation is exclusive instead.
  const profile_platform::ProfileWriteLock missing(dir.File(u"none.ini"), std::chrono::milliseconds(0));
  EXPECT_FALSE(missing.Busy());
  EXPECT_FALSE(profile_platform::ReplaceFileContentsIfUnchanged(dir.File(u"taken.ini"), AsBytes("x"), AsBytes("y")))
      << "a file expected to be there, and missing";
  WriteBytes(dir.File(u"new.ini"), "[B]\r\n");
  EXPECT_FALSE(profile_platform::ReplaceFileContentsIfUnchanged(dir.File(u"new.ini"), AsBytes("x"), std::nullopt))
      << "a file expected to be missing, and there";
  EXPECT_EQ(ReadBytes(dir.File(u"new.ini")), "[B]\r\n");
  EXPECT_TRUE(profile_platform::ReplaceFileContentsIfUnchanged(dir.File(u"made.ini"), AsBytes("x"), std::nullopt));
  EXPECT_EQ(ReadBytes(dir.File(u"made.ini")), "x");
  EXPECT_FALSE(profile_platform::ReplaceFileContentsIfUnchanged(path, AsBytes("x"), AsBytes("[A]\r\nk=2\r\n")));
  EXPECT_TRUE(profile_platform::ReplaceFileContentsIfUnchanged(path, AsBytes("x"), AsBytes("[A]\r\nk=1\r\n")));
  EXPECT_EQ(ReadBytes(path), "x");
  EXPECT_EQ(dir.EntryCount(), 3u) << "Panel.ini, new.ini, made.ini and no temporary";
}

}  // namespace
