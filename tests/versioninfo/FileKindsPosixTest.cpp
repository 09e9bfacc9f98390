// The reader on what a POSIX folder can hold besides programs, and on names that are bytes.
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <string>
#include <variant>

#include "base/HandlesPosix.h"
#include "base/PlatformError.h"
#include "base/Text.h"
#include "testing/PeImageBuilder.h"
#include "tests/support/TempFolder.h"
#include "tests/versioninfo/VersionTestSupport.h"
#include "versioninfo/VersionReading.h"

namespace {

// Whatever the panels folder holds under a program's name, the reader answers at once and says
// why it cannot read it: a FIFO is never opened for real (an open would wait for a writer), a
// device is turned away before its first read.
TEST(PeVersionSource, FilesThatAreNotProgramsAreUnreadableWithTheirReason) {
  const TempFolder temp("versioninfo-kinds");
  const auto& folder = temp.Path();
  const auto at = [&](const char* name) { return (folder / name).string(); };
  ASSERT_EQ(::mkfifo(at("fifo.exe").c_str(), 0644), 0);
  const UniqueFileDescriptor sock(::socket(AF_UNIX, SOCK_STREAM, 0));
  ASSERT_TRUE(sock);
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  ASSERT_LT(at("socket.exe").size(), sizeof address.sun_path);
  std::strcpy(address.sun_path, at("socket.exe").c_str());
  ASSERT_EQ(::bind(sock.Get(), reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
  std::filesystem::create_symlink("loop_b.exe", folder / "loop_a.exe");
  std::filesystem::create_symlink("loop_a.exe", folder / "loop_b.exe");
  std::filesystem::create_symlink("nowhere.exe", folder / "dangling.exe");
  std::filesystem::create_directory(folder / "folder.exe");
  WriteFile(folder / "good.exe", BuildPeImageWithVersion(SimpleBlock({{u"CompanyName", u"Acme"}})).bytes);
  std::filesystem::create_symlink("good.exe", folder / "link.exe");
  // A device that reads like a file of zeros, and one that reads as empty: opened, never read.
  std::filesystem::create_symlink("/dev/zero", folder / "zero.exe");
  std::filesystem::create_symlink("/dev/null", folder / "null.exe");

  struct Case {
    const char* name;
    uint32_t code;  // 0: the block is read
  };
  const Case cases[] = {
      {"fifo.exe", 1},   {"socket.exe", 1}, {"loop_a.exe", 1921}, {"dangling.exe", 2},
      {"folder.exe", 5}, {"good.exe", 0},   {"link.exe", 0},  // a link to a program is that program
      {"zero.exe", 1},   {"null.exe", 1},
  };
  PeVersionSource source;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::u16string name = FromFileSystemName(at(c.name));
    const VersionBlockRead read = source.ReadVersionBlock(name);
    if (c.code == 0) {
      ASSERT_TRUE(std::holds_alternative<VersionBlock>(read));
      EXPECT_EQ(GetEXEVersionData(source, name).CompanyName, u"Acme");
      continue;
    }
    ASSERT_TRUE(std::holds_alternative<VersionReadFailure>(read));
    EXPECT_EQ(std::get<VersionReadFailure>(read).code, c.code);
    EXPECT_FALSE(std::get<VersionReadFailure>(read).message.empty());
    EXPECT_THROW(GetEXEVersionData(source, name), PlatformError) << "the launcher passes over what it cannot read";
  }
}

// Every byte string survives the way into a name and back, whatever is wrong with it as UTF-8.
TEST(FileSystemNames, KeepEveryByte) {
  const std::string names[] = {
      "plain.exe",        "caf\xE9.exe", "\xC3",     "\xED\xA0\x80",
      "\xF4\x90\x80\x80", "\xC0\xAF",    "\xFF\xFE", "ok \xF0\x9F\x99\x82 \xE2\x82",
      "\xE2\x82\xAC\x80",
  };
  for (const std::string& name : names) {
    const std::u16string kept = FromFileSystemName(name);
    EXPECT_EQ(ToFileSystemName(kept), name);
    EXPECT_EQ(kept.find(u'\xFFFD'), std::u16string::npos) << "no byte is lost to U+FFFD";
  }
  EXPECT_EQ(FromFileSystemName("caf\xE9"), u"caf\xDCE9");
  EXPECT_EQ(FromFileSystemName("caf\xC3\xA9"), u"caf\u00E9") << "UTF-8 reads as UTF-8";
}

// A name that is not UTF-8 is kept as its bytes and opens the file it names.
TEST(PeVersionSource, ReadsFilesWhoseNamesAreNotUtf8) {
  const TempFolder temp("versioninfo-bytes");
  const auto& folder = temp.Path();
  const std::string name = (folder / "caf\xE9.exe").string();  // Latin-1, not UTF-8
  WriteFile(name, BuildPeImageWithVersion(SimpleBlock({{u"CompanyName", u"Acme"}})).bytes);
  const std::u16string kept = FromFileSystemName(name);
  EXPECT_EQ(kept.substr(kept.size() - 5), u"\xDCE9.exe");
  EXPECT_EQ(ToFileSystemName(kept), name);
  PeVersionSource source;
  EXPECT_EQ(GetEXEVersionData(source, kept).CompanyName, u"Acme");
}

}  // namespace
