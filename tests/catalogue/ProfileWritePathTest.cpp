// The one write pipeline: edits as splices of the content read, the proof that the result reads
// as intended, and deciding again when a program that takes no lock changed the file.
#include <gtest/gtest.h>

#include <filesystem>
#include <stdexcept>
#include <thread>

#include "base/PlatformError.h"
#include "base/Text.h"

#include "catalogue/ProfileWritePath.h"
#include "catalogue/ProfileWriter.h"
#include "tests/catalogue/CatalogueTestSupport.h"

namespace {

std::string AsString(const std::vector<std::byte>& bytes) {
  return {reinterpret_cast<const char*>(bytes.data()), bytes.size()};
}

// Writes made in turn give the same bytes as splices of the content they started from, whether
// they touch one another (a new section and its keys) or lie apart.
TEST(ProfileWritePath, WritesInTurnBecomeSplicesOfTheContentRead) {
  struct Case {
    const char* name;
    std::string file;
    std::vector<ProfileWrite> writes;
  };
  const std::string catalogue = "[MODEL]\r\nSYS0=A\r\n[PAN0]\r\nMOD=A\r\nFIRM0=1\r\n; end\r\n";
  const Case cases[] = {
      {"NewModelAndSection",
       catalogue,
       {{u"MODEL", u"SYS1", u"B"}, {u"PAN1", u"MOD", u"B"}, {u"PAN1", u"FIRM0", u"2"}, {u"PAN1", u"SOFT0", u"s"}}},
      {"ApartInTwoSections", catalogue, {{u"PAN0", u"FIRM1", u"2"}, {u"MODEL", u"SYS1", u"B"}}},
      {"ReplaceThenAddAfterIt", catalogue, {{u"PAN0", u"FIRM0", u"9"}, {u"PAN0", u"SOFT0", u"s"}}},
      {"SameKeyTwice", catalogue, {{u"PAN0", u"FIRM0", u"9"}, {u"PAN0", u"FIRM0", u"10"}}},
      {"LastLineWithoutEnd", "[A]\nk=1", {{u"A", u"j", u"2"}, {u"B", u"x", u"3"}, {u"A", u"i", u"4"}}},
      {"EmptyFile", "", {{u"A", u"j", u"2"}, {u"A", u"k", u"3"}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<std::byte> inTurn(AsBytes(c.file).begin(), AsBytes(c.file).end());
    for (const ProfileWrite& w : c.writes) inTurn = UpdateProfileBytes(inTurn, w.section, w.key, w.value);
    const std::vector<ProfileEdit> edits = EditsForWrites(AsBytes(c.file), c.writes);
    EXPECT_EQ(EscapedBytes(AsString(ApplyEdits(AsBytes(c.file), edits))), EscapedBytes(AsString(inTurn)));
  }
  const std::vector<ProfileEdit> overlapping = {{2, 3, {}}, {4, 0, {}}};
  EXPECT_THROW(ApplyEdits(AsBytes(catalogue), overlapping), std::invalid_argument);
  const std::vector<ProfileEdit> outside = {{catalogue.size(), 1, {}}};
  EXPECT_THROW(ApplyEdits(AsBytes(catalogue), outside), std::invalid_argument);
}

// The proof: what the writer says it changes may change, and nothing else.
TEST(ProfileWritePath, ProofAcceptsTheIntendedChangeOnly) {
  const std::string before =
      "[MODEL]\r\nSYS0=A\r\nSYS1=B\r\n[PAN0]\r\nMOD=A\r\nFIRM0=1\r\nFIRM1=2\r\nX\r\n"
      "[PAN1]\r\nMOD=B\r\n[PAN2]\r\nMOD=C\r\n";
  struct Case {
    const char* name;
    std::string after;
    ProfileReadChanges intended;
    bool same;
    std::optional<size_t> notReadBack;
  };
  const Case cases[] = {
      {"NothingChanged", before, {}, true, std::nullopt},
      {"CommentAddedReadsTheSame", before + "; note\r\n", {}, true, std::nullopt},
      {"UnintendedValueChange",
       "[MODEL]\r\nSYS0=Z\r\nSYS1=B\r\n[PAN0]\r\nMOD=A\r\nFIRM0=1\r\nFIRM1=2\r\nX\r\n"
       "[PAN1]\r\nMOD=B\r\n[PAN2]\r\nMOD=C\r\n",
       {},
       false,
       std::nullopt},
      {"KeyWithoutValueTellsFromMissing",
       "[MODEL]\r\nSYS0=A\r\nSYS1=B\r\n[PAN0]\r\nMOD=A\r\nFIRM0=1\r\nFIRM1=2\r\nX=\r\n"
       "[PAN1]\r\nMOD=B\r\n[PAN2]\r\nMOD=C\r\n",
       {},
       false,
       std::nullopt},
      {"FirstVersionOutLaterMovedDown",
       "[MODEL]\r\nSYS0=A\r\nSYS1=B\r\n[PAN0]\r\nMOD=A\r\nFIRM0=2\r\nX\r\n[PAN1]\r\nMOD=B\r\n[PAN2]\r\nMOD=C\r\n",
       {{}, {}, {}, {{u"PAN0", u"FIRM0", std::nullopt}}},
       false,
       0},
      {"FirstVersionOutLaterMovedDownProperly",
       "[MODEL]\r\nSYS0=A\r\nSYS1=B\r\n[PAN0]\r\nMOD=A\r\nFIRM0=2\r\nX\r\n[PAN1]\r\nMOD=B\r\n[PAN2]\r\nMOD=C\r\n",
       {{}, {}, {{u"PAN0", u"FIRM1", u"FIRM0"}}, {}},
       true,
       std::nullopt},
      {"SectionOutLaterMovedDown",
       "[MODEL]\r\nSYS0=A\r\n[PAN0]\r\nMOD=A\r\nFIRM0=1\r\nFIRM1=2\r\nX\r\n[PAN1]\r\nMOD=C\r\n",
       {{u"PAN1"}, {{u"PAN2", u"PAN1"}}, {}, {{u"MODEL", u"SYS1", std::nullopt}}},
       true,
       std::nullopt},
      {"SectionMovedButNotSaid",
       "[MODEL]\r\nSYS0=A\r\n[PAN0]\r\nMOD=A\r\nFIRM0=1\r\nFIRM1=2\r\nX\r\n[PAN1]\r\nMOD=C\r\n",
       {{u"PAN1"}, {}, {}, {{u"MODEL", u"SYS1", std::nullopt}}},
       false,
       std::nullopt},
      {"ValueDoesNotReadBack", before + "[N]\r\nk= v \r\n", {{}, {}, {}, {{u"n", u"K", u" v "}}}, false, 0},
      {"ValueReadsBackNamesFolded",
       before + "[N]\r\nk= v \r\n",
       {{}, {}, {}, {{u"n", u"K", u"v"}}},
       true,
       std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const ProfileReadsProof proof = ProveReads(AsBytes(before), AsBytes(c.after), c.intended);
    EXPECT_EQ(proof.same, c.same);
    EXPECT_EQ(proof.notReadBack, c.notReadBack);
  }
}

// A program that takes no lock edits the file between the read and the replace: the write decides
// again on what it left, as often for every caller, and then gives up with nothing written.
TEST(ProfileWritePath, ChangedFileIsDecidedAgainThenGivenUp) {
  TempFolder dir;
  const std::u16string path = dir.File(u"Panel.ini");
  WriteBytes(path, "[A]\r\nk=1\r\n");
  int decisions = 0;
  const auto addKey = [&](const ProfileContent& current, bool editMeanwhile) {
    ++decisions;
    ProfileChange change;
    change.edits.push_back(PlanProfileUpdate(*current, u"A", u"j", u"2"));
    change.intended.entries.push_back({u"A", u"j", u"2"});
    if (editMeanwhile) WriteBytes(path, "[A]\r\nk=" + std::to_string(decisions + 1) + "\r\n");
    return std::optional(change);
  };
  ProfileWriteResult result =
      WriteProfile(path, [&](const ProfileContent& current) { return addKey(current, decisions == 0); });
  EXPECT_EQ(result.status, ProfileWriteStatus::Written);
  EXPECT_EQ(decisions, 2);
  EXPECT_EQ(ReadBytes(path), "[A]\r\nk=2\r\nj=2\r\n") << "the edit made meanwhile is kept";
  EXPECT_EQ(AsString(result.written), ReadBytes(path));

  decisions = 0;
  result = WriteProfile(path, [&](const ProfileContent& current) { return addKey(current, true); });
  EXPECT_EQ(result.status, ProfileWriteStatus::KeptChanging);
  EXPECT_EQ(decisions, kProfileWriteAttempts);
  EXPECT_EQ(ReadBytes(path), "[A]\r\nk=" + std::to_string(kProfileWriteAttempts + 1) + "\r\n");
  EXPECT_EQ(Printable(result.message),
            Printable(u"Unable to write to " + path +
                      u": another program keeps changing it; nothing was written, try again when it is done"));

  result = WriteProfile(path, [](const ProfileContent&) { return std::optional<ProfileChange>(); });
  EXPECT_EQ(result.status, ProfileWriteStatus::Declined);
  EXPECT_EQ(dir.EntryCount(), 1u) << "no temporary left";
}

// A turn taken again by the thread that holds one for the path shares it; another thread waits.
TEST(ProfileWritePath, TurnIsSharedWithinTheThreadOnly) {
  TempFolder dir;
  const std::u16string path = dir.File(u"Panel.ini");
  WriteBytes(path, "[A]\r\nk=1\r\n");
  const ProfileWriteTurn outer(path, std::chrono::milliseconds(0));
  ASSERT_FALSE(outer.Busy());
  bool busy = false;
  std::thread other([&] { busy = ProfileWriteTurn(path, std::chrono::milliseconds(20)).Busy(); });
  other.join();
  EXPECT_TRUE(busy);
  WriteProfileEntry(path, u"A", u"j", u"2");
  EXPECT_EQ(ReadBytes(path), "[A]\r\nk=1\r\nj=2\r\n");
}

// A symbolic link whose target is missing is refused with its own reason and stays a link: a
// write would otherwise put a plain file in its place.
TEST(ProfileWritePath, LinkToNothingIsNeverReplaced) {
  TempFolder dir;
  const std::u16string path = dir.File(u"Panel.ini");
  std::error_code error;
  std::filesystem::create_symlink(std::filesystem::path(dir.File(u"gone.ini")), std::filesystem::path(path), error);
  if (error) GTEST_SKIP() << "no symbolic links here: " << error.message();
  int decisions = 0;
  const ProfileWriteResult result = WriteProfile(path, [&](const ProfileContent& current) {
    ++decisions;
    ProfileChange change;
    change.edits.push_back(PlanProfileUpdate(current.value_or(std::span<const std::byte>()), u"A", u"k", u"1"));
    change.intended.entries.push_back({u"A", u"k", u"1"});
    return std::optional(change);
  });
  EXPECT_EQ(result.status, ProfileWriteStatus::LinkToNothing);
  EXPECT_EQ(Printable(result.message), Printable(u"Unable to write to " + path + u": it is a link to nothing"));
  EXPECT_EQ(decisions, 0);
  try {
    WriteProfileEntry(path, u"A", u"k", u"1");
    ADD_FAILURE() << "written through a link to nothing";
  } catch (const PlatformError& e) {
    EXPECT_EQ(Printable(e.Message()), Printable(result.message));
  }
  EXPECT_TRUE(std::filesystem::is_symlink(std::filesystem::path(path)));
  EXPECT_FALSE(Exists(dir.File(u"gone.ini")));
}

}  // namespace
