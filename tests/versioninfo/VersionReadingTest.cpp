/*
 * Checks the way from a file name to the version strings and the formatted version number. A
 * source opens the file, looks for the version resource in the image and answers with a block,
 * with no block or with a failure. GetEXEVersionData gives empty strings when there is no block
 * and throws on a failure or a missing translation, while FileVersion gives empty text whenever it
 * has no fixed part to format. The fixture's tests read images kept in memory; the others bring a
 * scripted lookup, a byte source that changes or fails, or real files in a temporary folder.
 */
#include "versioninfo/VersionReading.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <variant>

#include "base/PlatformError.h"
#include "base/Text.h"
#include "testing/PeImageBuilder.h"
#include "tests/support/TempFolder.h"
#include "tests/versioninfo/VersionTestSupport.h"
#include "versioninfo/FileByteSource.h"
#include "versioninfo/VersionBlock.h"

namespace {

// The order must match the one in Fields, because the two lists are compared position by position.
// Each text is different, so two swapped fields show up.
const std::vector<std::pair<std::u16string, std::u16string>> kAllTwelve = {
    {u"CompanyName", u"Acme Corp"},   {u"FileDescription", u"Panel tool 2"},
    {u"FileVersion", u"2.1.05.7"},    {u"InternalName", u"paneltool"},
    {u"LegalCopyright", u"(c) Acme"}, {u"LegalTrademarks", u"TM"},
    {u"OriginalFileName", u"pt.exe"}, {u"ProductName", u"Panel suite"},
    {u"ProductVersion", u"2.1"},      {u"Comments", u"none"},
    {u"PrivateBuild", u"pb"},         {u"SpecialBuild", u"sb"},
};

// Flattens the record for comparison; verL and verR are left out and checked separately.
std::vector<std::u16string> Fields(const TEXEVersionData& d) {
  return {d.CompanyName,      d.FileDescription, d.FileVersion,    d.InternalName, d.LegalCopyright, d.LegalTrademarks,
          d.OriginalFileName, d.ProductName,     d.ProductVersion, d.Comments,     d.PrivateBuild,   d.SpecialBuild};
}

class VersionReading : public ::testing::Test {
 protected:
  // Wraps the block in an image and files it under name. plus selects the PE32+ form, which must
  // not change what is read.
  void PutBlock(const std::u16string& name, const Bytes& block, bool plus = false) {
    files.Put(name, BuildPeImageWithVersion(block, {plus}).bytes);
  }
  void PutRoot(const std::u16string& name, const VersionNode& root) { PutBlock(name, SerializeVersionNode(root)); }
  // For tests that need the block itself. A missing block is recorded as a failure, but the
  // function returns a value and so cannot use the ASSERT macros; it hands back an empty block and
  // the test runs on.
  VersionBlock BlockOf(const std::u16string& name) {
    VersionBlockRead read = source.ReadVersionBlock(name);
    if (!std::holds_alternative<VersionBlock>(read)) ADD_FAILURE() << ToUtf8(name) << " has no block";
    return std::holds_alternative<VersionBlock>(read) ? std::get<VersionBlock>(std::move(read)) : VersionBlock({});
  }
  MemoryFiles files;
  // Refers to the source of files, so files has to be declared first.
  VersionSource& source = files.Source();
};

TEST_F(VersionReading, ReadsTheTwelveStringsInTheirFields) {
  // Both passes use the same file name, so the second one counts on Put replacing the first image.
  for (const bool plus : {false, true}) {
    PutBlock(u"a.exe", SimpleBlock(kAllTwelve), plus);
    const TEXEVersionData data = GetEXEVersionData(source, u"a.exe");
    std::vector<std::u16string> expected;
    for (const auto& [name, text] : kAllTwelve) expected.push_back(text);
    EXPECT_EQ(Fields(data), expected);
    // The two numbers stay 0 although the block has a fixed part: GetEXEVersionData fills only the
    // strings.
    EXPECT_EQ(data.verL, 0u);
    EXPECT_EQ(data.verR, 0u);
  }
}

TEST_F(VersionReading, NoBlockGivesEmptyRecordAndEmptyVersion) {
  files.Put(u"plain.exe", BuildPeImage({}).bytes);
  files.Put(u"text.exe", AsBytes(u"hello"));
  for (const std::u16string name : {u"plain.exe", u"text.exe"}) {
    // Twelve empty strings, and no throw: a file without a version is an ordinary answer here,
    // even when it is no program at all.
    EXPECT_EQ(Fields(GetEXEVersionData(source, name)), std::vector<std::u16string>(12));
    // Starts out filled, so the check below proves that FileVersion clears it and does not just
    // leave it alone.
    std::optional<FixedFileInfo> fixed = FixedFileInfo{};
    EXPECT_EQ(FileVersion(source, name, u'v', &fixed), u"");
    EXPECT_FALSE(fixed);
  }
}

// A file that cannot be read has no version to show, and the launcher's strings raise the reason.
TEST_F(VersionReading, UnreadableFileRaisesItsReasonAndHasNoVersion) {
  std::optional<FixedFileInfo> fixed = FixedFileInfo{};
  EXPECT_EQ(FileVersion(source, u"missing.exe", u'v', &fixed), u"");
  EXPECT_FALSE(fixed);
  try {
    GetEXEVersionData(source, u"missing.exe");
    // Reached only when nothing was thrown; without it the test would pass silently in that case.
    ADD_FAILURE() << "did not throw";
  } catch (const PlatformError& e) {
    EXPECT_EQ(e.Message(), u"no such file in memory");
  }
}

TEST_F(VersionReading, FileVersionFormatsTheFixedPart) {
  PutBlock(u"a.exe", SimpleBlock({{u"CompanyName", u"Acme"}}, {10, 20, 30, 40}));
  // The zero in third place must be printed, not dropped. The block has no strings either, as the
  // version comes from the fixed part alone.
  PutBlock(u"b.exe", SimpleBlock({}, {2, 1, 0, 15}));
  // The largest value of each 16-bit word. Taken as signed, each would print as -1.
  PutBlock(u"c.exe", SimpleBlock({}, {65535, 65535, 65535, 65535}));
  std::optional<FixedFileInfo> fixed;
  EXPECT_EQ(FileVersion(source, u"a.exe", u'v', &fixed), u"v10.20.30 build 40");
  ASSERT_TRUE(fixed);
  EXPECT_EQ(fixed->dwSignature, 0xFEEF04BDu);
  // The major number is the upper word and the minor the lower: 10 and 20 give 0x000A and 0x0014.
  // The third and fourth numbers are in the second half of the version.
  EXPECT_EQ(fixed->dwFileVersionMS, 0x000A0014u);
  EXPECT_EQ(FileVersion(source, u"a.exe", u'V'), u"V10.20.30 build 40");
  EXPECT_EQ(FileVersion(source, u"b.exe", u'v'), u"v2.1.0 build 15");
  EXPECT_EQ(FileVersion(source, u"c.exe", u'v'), u"v65535.65535.65535 build 65535") << "unsigned";
}

TEST_F(VersionReading, RootWithoutFixedPartHasNoFileVersionButItsStrings) {
  VersionNode root = MakeVersionInfo({1, 2, 3, 4}, {{u"040904E4", {{u"CompanyName", u"Acme"}}}}, {{{0x0409, 0x04E4}}});
  // Takes away the 52-byte fixed part but leaves the children, so the strings must still be found
  // behind an empty root value.
  root.value.clear();
  PutRoot(u"a.exe", root);
  EXPECT_EQ(FileVersion(source, u"a.exe", u'v'), u"");
  EXPECT_EQ(GetEXEVersionData(source, u"a.exe").CompanyName, u"Acme");
}

TEST_F(VersionReading, OnlyTheFirstTranslationIsRead) {
  // The translations are listed in the opposite order to the tables, so the choice must follow the
  // translation and not the position of a table. "Comments" exists only in the table that is not
  // chosen, which would expose a fallback to the second translation.
  PutRoot(u"a.exe", MakeVersionInfo({1, 0, 0, 0},
                                    {{u"040904E4", {{u"CompanyName", u"Acme"}, {u"Comments", u"only english"}}},
                                     {u"040C04B0", {{u"CompanyName", u"Acme SA"}}}},
                                    {{{0x040C, 0x04B0}, {0x0409, 0x04E4}}}));
  const TEXEVersionData data = GetEXEVersionData(source, u"a.exe");
  EXPECT_EQ(data.CompanyName, u"Acme SA");
  EXPECT_EQ(data.Comments, u"");
}

TEST_F(VersionReading, KeyIsUpperCaseHexAndFindsLowerCaseTables) {
  // The translation gives the key 0C0AFDE9 and the table is stored as 0c0afde9. This key has
  // letters in both halves, so the match depends on ignoring case.
  PutRoot(u"a.exe", MakeVersionInfo({1, 0, 0, 0}, {{u"0c0afde9", {{u"CompanyName", u"Acme"}}}}, {{{0x0C0A, 0xFDE9}}}));
  EXPECT_EQ(GetEXEVersionData(source, u"a.exe").CompanyName, u"Acme");
  // Here the translation itself is readable and only its table is missing. That gives an empty
  // record, unlike a missing translation, which throws.
  PutRoot(u"b.exe", MakeVersionInfo({1, 0, 0, 0}, {{u"040904E4", {{u"CompanyName", u"Acme"}}}}, {{{0x0409, 0x04B0}}}));
  EXPECT_EQ(Fields(GetEXEVersionData(source, u"b.exe")), std::vector<std::u16string>(12)) << "no table for 040904B0";
}

TEST_F(VersionReading, MissingStringIsEmptyAfterAFileThatHadIt) {
  PutBlock(u"a.exe", SimpleBlock({{u"CompanyName", u"Acme"}, {u"LegalTrademarks", u"TM"}}));
  PutBlock(u"b.exe", SimpleBlock({{u"CompanyName", u"Acme"}}));
  TEXEVersionData TE = GetEXEVersionData(source, u"a.exe");
  EXPECT_EQ(TE.LegalTrademarks, u"TM");
  // Assigned to the same variable on purpose: the second record must replace the first whole, so
  // "TM" may not survive from a.exe.
  TE = GetEXEVersionData(source, u"b.exe");
  EXPECT_EQ(TE.LegalTrademarks, u"");
  EXPECT_EQ(TE.CompanyName, u"Acme");
}

TEST_F(VersionReading, StringOfStoredLengthZeroIsEmpty) {
  VersionNode root = MakeVersionInfo(
      {1, 0, 0, 0}, {{u"040904E4", {{u"CompanyName", u""}, {u"FileDescription", u"Tool"}}}}, {{{0x0409, 0x04E4}}});
  // Clears the text and its NUL; the next line makes the stored length agree.
  root.children[0].children[0].children[0].value.clear();
  root.children[0].children[0].children[0].valueLength = 0;
  PutRoot(u"a.exe", root);
  const TEXEVersionData data = GetEXEVersionData(source, u"a.exe");
  EXPECT_EQ(data.CompanyName, u"");
  // The empty string before it must not stop the scan, nor take this text as its own.
  EXPECT_EQ(data.FileDescription, u"Tool");
}

TEST_F(VersionReading, MissingOrShortTranslationThrowsTheSystemMessage) {
  PutRoot(u"none.exe", MakeVersionInfo({1, 0, 0, 0}, {{u"040904E4", {{u"CompanyName", u"Acme"}}}}, std::nullopt));
  PutRoot(u"empty.exe", MakeVersionInfo({1, 0, 0, 0}, {{u"040904E4", {{u"CompanyName", u"Acme"}}}},
                                        std::vector<std::pair<uint16_t, uint16_t>>{}));
  VersionNode half = MakeVersionInfo({1, 0, 0, 0}, {{u"040904E4", {{u"CompanyName", u"Acme"}}}}, {{{0x0409, 0x04E4}}});
  // Leaves only the language of the single entry. Here the stored length is short as well, whereas
  // the test below cuts the block and leaves the length at 4.
  half.children[1].children[0].value.resize(2);
  PutRoot(u"half.exe", half);
  // No table, a table without entries and half an entry all end in the same exception with the
  // same text.
  for (const std::u16string name : {u"none.exe", u"empty.exe", u"half.exe"}) {
    try {
      GetEXEVersionData(source, name);
      ADD_FAILURE() << ToUtf8(name) << " did not throw";
    } catch (const PlatformError& e) {
      EXPECT_EQ(e.Message(), u"The specified resource type cannot be found in the image file.");
    }
  }
}

// The translation is the block's last value: a block cut two bytes into it declares four bytes
// that are not there. Every reader must see no entry rather than read past the block.
TEST_F(VersionReading, TranslationCutByTheBlocksEndIsNoEntry) {
  Bytes block = SimpleBlock({{u"CompanyName", u"Acme"}});
  // Pins down the layout that the cut relies on: the four bytes of the entry are the last of the
  // block, so taking two leaves exactly the language.
  ASSERT_EQ(FindVersionValue(block, u"\\VarFileInfo\\Translation")->offset, block.size() - 4);
  block.resize(block.size() - 2);
  PutBlock(u"cut.exe", block);
  EXPECT_FALSE(BlockOf(u"cut.exe").FirstTranslation());
  EXPECT_THROW(GetEXEVersionData(source, u"cut.exe"), PlatformError);
  PutBlock(u"whole.exe", SimpleBlock({{u"CompanyName", u"Acme"}}));
  // The uncut block shows that the cut, and not the way the block was built, made the entry
  // vanish.
  ASSERT_TRUE(BlockOf(u"whole.exe").FirstTranslation());
  EXPECT_EQ(TranslationKey(*BlockOf(u"whole.exe").FirstTranslation()), u"040904E4");
}

// Several answers about one file come from one read of its block: a file that changes between
// the reads can never give an answer that mixes two of its states.
TEST_F(VersionReading, OneReadAnswersEveryQuestion) {
  std::vector<Bytes> states;
  // State n carries n twice, as the major version and in the company name, so an answer put
  // together from two states contradicts itself.
  for (uint16_t n = 1; n <= 8; ++n) {
    states.push_back(
        BuildPeImageWithVersion(
            SerializeVersionNode(MakeVersionInfo(
                {n, 0, 0, 0}, {{u"040904E4", {{u"CompanyName", u"state " + ToU16(n)}}}}, {{{0x0409, 0x04E4}}})))
            .bytes);
  }
  size_t opens = 0;
  PeVersionSource changing([&](const std::u16string&, FileError&) -> std::unique_ptr<ByteSource> {
    // Each open moves on to the next state and stays at the last one after eight, so extra opens
    // give a wrong answer instead of an index out of range.
    return std::make_unique<MemoryByteSource>(states[std::min(opens++, states.size() - 1)]);
  });
  const VersionBlockRead read = changing.ReadVersionBlock(u"a.exe");
  ASSERT_TRUE(std::holds_alternative<VersionBlock>(read));
  // A reference into read, which therefore has to live as long as block is used.
  const VersionBlock& block = std::get<VersionBlock>(read);
  const std::u16string company = VersionStrings(block).CompanyName;
  const std::optional<FixedFileInfo> fixed = block.FixedPart();
  ASSERT_TRUE(fixed);
  // The upper word is the major number: for state 1 it is 0x00010000 >> 16 = 1, which matches
  // "state 1". Reading the file again between the two questions would pair "state 1" with 2.
  EXPECT_EQ(company, u"state " + ToU16(fixed->dwFileVersionMS >> 16));
  EXPECT_EQ(TranslationKey(*block.FirstTranslation()), u"040904E4");
  EXPECT_EQ(opens, 1u) << "the file is opened once per read";
}

// No block, a block, and a file that cannot be read are three answers; the block is the
// resource's own bytes.
TEST_F(VersionReading, ReadTellsNoBlockFromFailure) {
  files.Put(u"text.exe", AsBytes(u"hello"));
  files.Put(u"plain.exe", BuildPeImage({}).bytes);
  const Bytes block = SimpleBlock({{u"CompanyName", u"Acme"}});
  PutBlock(u"good.exe", block);
  const VersionBlockRead good = source.ReadVersionBlock(u"good.exe");
  ASSERT_TRUE(std::holds_alternative<VersionBlock>(good));
  const auto bytes = std::get<VersionBlock>(good).Bytes();
  // Both ranges are given with their ends, so a block with extra or missing bytes fails too, not
  // only one with different bytes.
  EXPECT_TRUE(std::equal(bytes.begin(), bytes.end(), block.begin(), block.end()));
  EXPECT_TRUE(std::holds_alternative<NoVersionBlock>(source.ReadVersionBlock(u"text.exe")));
  EXPECT_TRUE(std::holds_alternative<NoVersionBlock>(source.ReadVersionBlock(u"plain.exe")));
  const VersionBlockRead missing = source.ReadVersionBlock(u"missing.exe");
  ASSERT_TRUE(std::holds_alternative<VersionReadFailure>(missing));
  // 2 is the Windows code for a file that was not found; the message is the one from the memory
  // files.
  EXPECT_EQ(std::get<VersionReadFailure>(missing).code, 2u);
  EXPECT_EQ(std::get<VersionReadFailure>(missing).message, u"no such file in memory");
}

// A file that opens but fails a read (a disk error, a file cut short under us) is a failure with
// the read fault's code, never a block of whatever the buffer held.
TEST(PeVersionSource, ReadThatFailsIsAFailure) {
  const Bytes image = BuildPeImageWithVersion(SimpleBlock({{u"CompanyName", u"Acme"}})).bytes;
  // Fails every read that reaches beyond `good` bytes: the headers, then the block.
  class Failing final : public ByteSource {
   public:
    // Keeps a reference to the image and no copy, so the image must outlive each source made from
    // it.
    Failing(const Bytes& bytes, size_t good) : bytes_(bytes), good_(good) {}
    uint64_t Size() const override { return bytes_.size(); }
    bool Read(uint64_t offset, std::span<std::byte> out) override {
      // The bound is tested on the end of the read: one that starts below good but reaches past it
      // fails as a whole and delivers nothing.
      return offset + out.size() <= good_ && MemoryByteSource(bytes_).Read(offset, out);
    }

   private:
    const Bytes& bytes_;
    size_t good_;
  };
  // A first pass over the undamaged image finds where the block starts, so the limit below follows
  // the builder's layout and is not a fixed number.
  const VersionResourceResult found = [&] {
    MemoryByteSource whole(image);
    return FindVersionResource(whole);
  }();
  ASSERT_EQ(found.error, VersionResourceError::None);
  // With 0 the very first header read fails. With the block's own offset the lookup of the
  // resource succeeds and the read of the block fails.
  for (const size_t good : {size_t{0}, static_cast<size_t>(found.resource.fileOffset)}) {
    SCOPED_TRACE(good);
    PeVersionSource failing([&](const std::u16string&, FileError&) -> std::unique_ptr<ByteSource> {
      return std::make_unique<Failing>(image, good);
    });
    const VersionBlockRead read = failing.ReadVersionBlock(u"a.exe");
    ASSERT_TRUE(std::holds_alternative<VersionReadFailure>(read));
    EXPECT_EQ(std::get<VersionReadFailure>(read).code, 30u);
    EXPECT_FALSE(std::get<VersionReadFailure>(read).message.empty());
    // The same failure seen through GetEXEVersionData must become an exception and not an empty
    // record, which would look like a file without a version.
    EXPECT_THROW(GetEXEVersionData(failing, u"a.exe"), PlatformError);
  }
}

// Stands for version.dll's lookup, which trusts the block: its answers are bounded by the block.
class ScriptedLookup final : public VersionLookup {
 public:
  // The test can replace this between calls to change what the lookup answers.
  std::function<std::optional<VersionValue>(std::u16string_view path)> find;
  // The block is ignored, so find can return offsets and lengths that do not fit it.
  std::optional<VersionValue> Find(std::span<const std::byte>, std::u16string_view path) const override {
    return find(path);
  }
  std::u16string NotFoundMessage() const override { return u"scripted failure"; }
};

TEST(VersionBlockBounds, StringsAndTablesAreReadInsideTheBlock) {
  Bytes bytes = AsBytes(u"..ABCDEFG");  // a translation entry, then text without a NUL
  // Overwrites the two dots with language and code page. The text starts at byte 4 and its seven
  // letters run up to the block's end at 18.
  Put16(bytes, 0, 0x0409);
  Put16(bytes, 2, 0x04E4);
  ScriptedLookup lookup;
  lookup.find = [&](std::u16string_view path) -> std::optional<VersionValue> {
    if (path == u"\\VarFileInfo\\Translation\\") return VersionValue{0, 4};
    // The length of 5 is shorter than the text, yet all seven letters are expected: a nonzero
    // length only says that there is text, and the reading stops at a NUL or at the end of the
    // block.
    if (path.ends_with(u"CompanyName")) return VersionValue{4, 5};      // runs to the end without a NUL
    // Points at the same letters, but a length of 0 must give empty text without looking at them.
    if (path.ends_with(u"FileDescription")) return VersionValue{4, 0};  // stored length 0
    return std::nullopt;
  };
  // The block keeps using this lookup object, so a new find changes its later answers, and lookup
  // must stay alive as long as block.
  const VersionBlock block(bytes, lookup);
  const TEXEVersionData data = VersionStrings(block);
  EXPECT_EQ(data.CompanyName, u"ABCDEFG");
  EXPECT_EQ(data.FileDescription, u"");
  EXPECT_EQ(data.Comments, u"");

  // A translation or a fixed part that claims more than the block holds counts as missing.
  lookup.find = [&](std::u16string_view) -> std::optional<VersionValue> { return VersionValue{bytes.size() - 2, 52}; };
  // The claimed value starts at byte 16 of 18. Two bytes are left, too few for the 4 of an entry
  // and the 52 of the fixed part.
  EXPECT_FALSE(block.FirstTranslation());
  EXPECT_FALSE(block.FixedPart());
  // The failure carries the lookup's words.
  lookup.find = [](std::u16string_view) -> std::optional<VersionValue> { return std::nullopt; };
  try {
    // With nothing found there is no translation either, and that is what makes VersionStrings
    // throw.
    VersionStrings(block);
    ADD_FAILURE();
  } catch (const PlatformError& e) {
    EXPECT_EQ(e.Message(), u"scripted failure");
  }
}

// Where version.dll points: inside the block gives the offset; outside (before it, at its end,
// past it) gives nothing, unless the value is empty, which may point anywhere.
TEST(VersionBlockBounds, PointersFromVersionDllBecomeOffsetsInsideTheBlock) {
  const Bytes bytes(16);
  const std::byte* begin = bytes.data();
  struct Case {
    const char* name;
    // Some of these point outside the block, so the pointer may be compared but not read through.
    const void* pointer;
    uint32_t length;
    std::optional<size_t> offset;
  };
  // The address just past the last byte, begin + 16, is refused for a value with content. The
  // empty value at begin + 64 is accepted but gets offset 0, so the offset handed on is still
  // inside the block.
  const Case cases[] = {
      {"first byte", begin, 4, 0},
      {"last byte", begin + 15, 1, 15},
      {"at the end", begin + 16, 4, std::nullopt},
      {"past the end", begin + 64, 4, std::nullopt},
      {"before the block", reinterpret_cast<const void*>(reinterpret_cast<uintptr_t>(begin) - 4), 4, std::nullopt},
      {"null", nullptr, 4, std::nullopt},
      {"empty inside", begin + 8, 0, 8},
      {"empty outside", begin + 64, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::optional<VersionValue> value = ValueAt(bytes, c.pointer, c.length);
    ASSERT_EQ(value.has_value(), c.offset.has_value());
    if (!value) continue;
    EXPECT_EQ(value->offset, *c.offset);
    // The length passes through unchanged; only the pointer is translated.
    EXPECT_EQ(value->length, c.length);
  }
}

// The same reader over real files, including a name that is not ASCII.
TEST(PeVersionSource, ReadsRealFiles) {
  const TempFolder temp("versioninfo-files");
  const auto& folder = temp.Path();
  // An accented Latin letter and a Cyrillic one together, so a conversion to a single-byte code
  // page would be likely to lose one of them.
  const std::u16string fileName = u"Pan\u00e9l \u043b.exe";
  const auto path = folder / std::filesystem::path(fileName);
  WriteFile(path, BuildPeImageWithVersion(SimpleBlock({{u"CompanyName", u"Acme"}}, {10, 20, 30, 40})).bytes);
  const auto textPath = folder / "text.exe";
  WriteFile(textPath, AsBytes(u"not a program"));
  // Built without an opener of its own, so it goes to the file system.
  PeVersionSource source;
  const std::u16string full = path.u16string();
  EXPECT_EQ(GetEXEVersionData(source, full).CompanyName, u"Acme");
  EXPECT_EQ(FileVersion(source, full, u'v'), u"v10.20.30 build 40");
  EXPECT_EQ(GetEXEVersionData(source, textPath.u16string()).CompanyName, u"");
  EXPECT_TRUE(std::holds_alternative<NoVersionBlock>(source.ReadVersionBlock(textPath.u16string())));
  // A folder exists but cannot be read as a file, so it must be a failure and not a file without a
  // version. 5 is the Windows code for access denied.
  const VersionBlockRead folderRead = source.ReadVersionBlock(folder.u16string());
  ASSERT_TRUE(std::holds_alternative<VersionReadFailure>(folderRead)) << "a folder";
  EXPECT_EQ(std::get<VersionReadFailure>(folderRead).code, 5u);
}

// The file reader's window must hand out exactly the bytes a plain copy holds, wherever a piece
// starts or ends relative to the window.
TEST(FileByteSource, ReadsTheSameBytesAsMemoryAtEveryBoundary) {
  const TempFolder temp("versioninfo-window");
  const auto path = temp.Path() / "window.bin";
  struct Piece {
    uint64_t offset;
    size_t size;
  };
  // A file of many windows, and one of a few.
  for (const size_t fileSize : {size_t{100000}, size_t{10000}}) {
    Bytes bytes(fileSize);
    // Neighbouring bytes always differ, since the value before the cast grows by 989 or 990 per
    // step and neither is a multiple of 256. A read that is off by one byte therefore shows.
    for (size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<std::byte>((i * 7919) >> 3);
    WriteFile(path, bytes);
    FileError error;
    std::unique_ptr<FileByteSource> file = FileByteSource::Open(path.u16string(), error);
    ASSERT_TRUE(file);
    ASSERT_EQ(file->Size(), bytes.size());
    MemoryByteSource memory(bytes);
    // Lets the later pieces sit at the end of either file, while the fixed offsets around 10000
    // are the end of the small file and the middle of the large one.
    const uint64_t end = fileSize;
    // The offset 2^64 - 4 with size 8 would wrap round to 4 if the two were simply added, and so
    // pass a bounds check. The pieces of size 0 ask what happens at the end and one byte past it.
    // {9990, 11} runs over the end of the small file by one byte but is valid in the large one.
    const Piece pieces[] = {
        {0, 64},
        {60, 8},
        {4090, 12},
        {4095, 1},
        {4096, 1},
        {100, 4096},
        {0, 10000},
        {9990, 10},
        {9999, 1},
        {9990, 11},
        {10000, 0},
        {10000, 1},
        {5000, 3000},
        {8000, 100},
        {3, 0},
        {7000, 4000},
        {~uint64_t{0} - 3, 8},
        {2, 9998},
        {end - 10, 10},
        {end - 1, 1},
        {end - 10, 11},
        {end, 0},
        {end, 1},
        {end + 1, 0},
        {end - 5000, 4999},
        {end - 4100, 8},
        {end - 4, 4},
        {0, fileSize},
        {1, fileSize},
    };
    for (const Piece& p : pieces) {
      SCOPED_TRACE(testing::Message() << "file " << fileSize << " offset " << p.offset << " size " << p.size);
      // Filled with the same byte on both sides, so a read that reports success but leaves a gap
      // does not match the memory copy.
      Bytes fromFile(p.size, std::byte{0xAA}), fromMemory(p.size, std::byte{0xAA});
      const bool fileOk = file->Read(p.offset, fromFile);
      // The memory source decides which pieces are valid, so the table needs no expected result.
      EXPECT_EQ(fileOk, memory.Read(p.offset, fromMemory));
      // After a failed read the buffers are not compared, as only the refusal has to agree.
      if (fileOk) {
        EXPECT_EQ(fromFile, fromMemory);
      }
    }
    file.reset();
  }
}

// Each read looks at the file as it is now: nothing of an earlier read of the same name is kept.
TEST(PeVersionSource, ReadAfterTheFileChangedSeesTheChange) {
  const TempFolder temp("versioninfo-changes");
  const auto& folder = temp.Path();
  const auto path = folder / "a.exe";
  const auto other = folder / "b.exe";
  const Bytes before = BuildPeImageWithVersion(SimpleBlock({{u"CompanyName", u"Acme"}})).bytes;
  const Bytes sameSize = BuildPeImageWithVersion(SimpleBlock({{u"CompanyName", u"Beta"}})).bytes;
  const Bytes longer = BuildPeImageWithVersion(SimpleBlock({{u"CompanyName", u"Gamma Corp"}})).bytes;
  // "Acme" and "Beta" have the same length. The cases that keep the size depend on this, for
  // otherwise the size alone would give the change away.
  ASSERT_EQ(before.size(), sameSize.size());
  struct Change {
    const char* name;
    std::function<void()> apply;
    std::u16string expected;  // "" when the file is gone
  };
  const Change changes[] = {
      {"nothing", [] {}, u"Acme"},
      {"rewritten with another size", [&] { WriteFile(path, longer); }, u"Gamma Corp"},
      {"same size, time put back",
       [&] {
         // Taken before the rewrite and put back after it, so neither size nor time tells that the
         // content is new.
         const auto time = std::filesystem::last_write_time(path);
         WriteFile(path, sameSize);
         std::filesystem::last_write_time(path, time);
       },
       u"Beta"},
      {"replaced by another file",
       [&] {
         WriteFile(other, sameSize);
         // Gives the new file the old one's time before the rename, so only the file itself and
         // its bytes differ.
         std::filesystem::last_write_time(other, std::filesystem::last_write_time(path));
         std::filesystem::rename(other, path);
       },
       u"Beta"},
      {"removed", [&] { std::filesystem::remove(path); }, u""},
  };
  // One source serves all the changes; a new one for each case could not show whether something is
  // kept between reads.
  PeVersionSource source;
  const std::u16string name = path.u16string();
  for (const Change& c : changes) {
    SCOPED_TRACE(c.name);
    // Restores the starting content, so no case depends on what the one before it did to the file.
    WriteFile(path, before);
    // The read before the change is needed: it gives the source something it could keep.
    ASSERT_EQ(GetEXEVersionData(source, name).CompanyName, u"Acme");
    c.apply();
    const VersionBlockRead read = source.ReadVersionBlock(name);
    if (c.expected.empty()) {
      // The name was read with success a moment ago, and its removal must still come back as a
      // failure and not as the old block.
      EXPECT_TRUE(std::holds_alternative<VersionReadFailure>(read));
      continue;
    }
    ASSERT_TRUE(std::holds_alternative<VersionBlock>(read));
    EXPECT_EQ(VersionStrings(std::get<VersionBlock>(read)).CompanyName, c.expected);
  }
}

}  // namespace
