#include "versioninfo/VersionReading.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <functional>
#include <thread>

#include "base/PlatformError.h"
#include "base/Text.h"
#include "tests/support/TempFolder.h"
#include "tests/versioninfo/PeImageBuilder.h"
#include "tests/versioninfo/VersionTestSupport.h"
#include "versioninfo/VersionBlock.h"

namespace {

const std::vector<std::pair<std::u16string, std::u16string>> kAllTwelve = {
    {u"CompanyName", u"Acme Corp"},       {u"FileDescription", u"Panel tool 2"}, {u"FileVersion", u"2.1.05.7"},
    {u"InternalName", u"paneltool"},      {u"LegalCopyright", u"(c) Acme"},      {u"LegalTrademarks", u"TM"},
    {u"OriginalFileName", u"pt.exe"},     {u"ProductName", u"Panel suite"},      {u"ProductVersion", u"2.1"},
    {u"Comments", u"none"},               {u"PrivateBuild", u"pb"},              {u"SpecialBuild", u"sb"},
};

std::vector<std::u16string> Fields(const TEXEVersionData& d) {
  return {d.CompanyName,      d.FileDescription, d.FileVersion,    d.InternalName,
          d.LegalCopyright,   d.LegalTrademarks, d.OriginalFileName, d.ProductName,
          d.ProductVersion,   d.Comments,        d.PrivateBuild,   d.SpecialBuild};
}

class VersionReading : public ::testing::Test {
 protected:
  void PutBlock(const std::u16string& name, const Bytes& block, bool plus = false) {
    files.Put(name, BuildPeImageWithVersion(block, {plus}).bytes);
  }
  void PutRoot(const std::u16string& name, const VersionNode& root) { PutBlock(name, SerializeVersionNode(root)); }
  MemoryFiles files;
  VersionInfoApi& api = files.Api();
};

TEST_F(VersionReading, ReadsTheTwelveStringsInTheirFields) {
  for (const bool plus : {false, true}) {
    PutBlock(u"a.exe", SimpleBlock(kAllTwelve), plus);
    const TEXEVersionData data = GetEXEVersionData(api, u"a.exe");
    std::vector<std::u16string> expected;
    for (const auto& [name, text] : kAllTwelve) expected.push_back(text);
    EXPECT_EQ(Fields(data), expected);
    EXPECT_EQ(data.verL, 0u);
    EXPECT_EQ(data.verR, 0u);
  }
}

TEST_F(VersionReading, NoBlockGivesEmptyRecordAndEmptyVersion) {
  files.Put(u"plain.exe", BuildPeImage({}).bytes);
  files.Put(u"text.exe", AsBytes(u"hello"));
  for (const std::u16string name : {u"plain.exe", u"text.exe", u"missing.exe"}) {
    EXPECT_EQ(Fields(GetEXEVersionData(api, name)), std::vector<std::u16string>(12));
    std::optional<FixedFileInfo> fixed = FixedFileInfo{};
    EXPECT_EQ(FileVersion(api, name, u'v', &fixed), u"");
    EXPECT_FALSE(fixed);
  }
}

TEST_F(VersionReading, FileVersionFormatsTheFixedPart) {
  PutBlock(u"a.exe", SimpleBlock({{u"CompanyName", u"Acme"}}, {10, 20, 30, 40}));
  PutBlock(u"b.exe", SimpleBlock({}, {2, 1, 0, 15}));
  PutBlock(u"c.exe", SimpleBlock({}, {65535, 65535, 65535, 65535}));
  std::optional<FixedFileInfo> fixed;
  EXPECT_EQ(FileVersion(api, u"a.exe", u'v', &fixed), u"v10.20.30 build 40");
  ASSERT_TRUE(fixed);
  EXPECT_EQ(fixed->dwSignature, 0xFEEF04BDu);
  EXPECT_EQ(fixed->dwFileVersionMS, 0x000A0014u);
  EXPECT_EQ(FileVersion(api, u"a.exe", u'V'), u"V10.20.30 build 40");
  EXPECT_EQ(FileVersion(api, u"b.exe", u'v'), u"v2.1.0 build 15");
  EXPECT_EQ(FileVersion(api, u"c.exe", u'v'), u"v65535.65535.65535 build 65535") << "unsigned";
}

TEST_F(VersionReading, RootWithoutFixedPartHasNoFileVersionButItsStrings) {
  VersionNode root = MakeVersionInfo({1, 2, 3, 4}, {{u"040904E4", {{u"CompanyName", u"Acme"}}}}, {{{0x0409, 0x04E4}}});
  root.value.clear();
  PutRoot(u"a.exe", root);
  EXPECT_EQ(FileVersion(api, u"a.exe", u'v'), u"");
  EXPECT_EQ(GetEXEVersionData(api, u"a.exe").CompanyName, u"Acme");
}

TEST_F(VersionReading, OnlyTheFirstTranslationIsRead) {
  PutRoot(u"a.exe", MakeVersionInfo({1, 0, 0, 0},
                                    {{u"040904E4", {{u"CompanyName", u"Acme"}, {u"Comments", u"only english"}}},
                                     {u"040C04B0", {{u"CompanyName", u"Acme SA"}}}},
                                    {{{0x040C, 0x04B0}, {0x0409, 0x04E4}}}));
  const TEXEVersionData data = GetEXEVersionData(api, u"a.exe");
  EXPECT_EQ(data.CompanyName, u"Acme SA");
  EXPECT_EQ(data.Comments, u"");
}

TEST_F(VersionReading, KeyIsUpperCaseHexAndFindsLowerCaseTables) {
  PutRoot(u"a.exe", MakeVersionInfo({1, 0, 0, 0}, {{u"0c0afde9", {{u"CompanyName", u"Acme"}}}}, {{{0x0C0A, 0xFDE9}}}));
  EXPECT_EQ(GetEXEVersionData(api, u"a.exe").CompanyName, u"Acme");
  PutRoot(u"b.exe", MakeVersionInfo({1, 0, 0, 0}, {{u"040904E4", {{u"CompanyName", u"Acme"}}}}, {{{0x0409, 0x04B0}}}));
  EXPECT_EQ(Fields(GetEXEVersionData(api, u"b.exe")), std::vector<std::u16string>(12)) << "no table for 040904B0";
}

TEST_F(VersionReading, MissingStringIsEmptyAfterAFileThatHadIt) {
  PutBlock(u"a.exe", SimpleBlock({{u"CompanyName", u"Acme"}, {u"LegalTrademarks", u"TM"}}));
  PutBlock(u"b.exe", SimpleBlock({{u"CompanyName", u"Acme"}}));
  TEXEVersionData TE = GetEXEVersionData(api, u"a.exe");
  EXPECT_EQ(TE.LegalTrademarks, u"TM");
  TE = GetEXEVersionData(api, u"b.exe");
  EXPECT_EQ(TE.LegalTrademarks, u"");
  EXPECT_EQ(TE.CompanyName, u"Acme");
}

TEST_F(VersionReading, StringOfStoredLengthZeroIsEmpty) {
  VersionNode root = MakeVersionInfo(
      {1, 0, 0, 0}, {{u"040904E4", {{u"CompanyName", u""}, {u"FileDescription", u"Tool"}}}}, {{{0x0409, 0x04E4}}});
  root.children[0].children[0].children[0].value.clear();
  root.children[0].children[0].children[0].valueLength = 0;
  PutRoot(u"a.exe", root);
  const TEXEVersionData data = GetEXEVersionData(api, u"a.exe");
  EXPECT_EQ(data.CompanyName, u"");
  EXPECT_EQ(data.FileDescription, u"Tool");
}

TEST_F(VersionReading, MissingOrShortTranslationThrowsTheSystemMessage) {
  PutRoot(u"none.exe", MakeVersionInfo({1, 0, 0, 0}, {{u"040904E4", {{u"CompanyName", u"Acme"}}}}, std::nullopt));
  PutRoot(u"empty.exe", MakeVersionInfo({1, 0, 0, 0}, {{u"040904E4", {{u"CompanyName", u"Acme"}}}},
                                        std::vector<std::pair<uint16_t, uint16_t>>{}));
  VersionNode half = MakeVersionInfo({1, 0, 0, 0}, {{u"040904E4", {{u"CompanyName", u"Acme"}}}}, {{{0x0409, 0x04E4}}});
  half.children[1].children[0].value.resize(2);
  PutRoot(u"half.exe", half);
  for (const std::u16string name : {u"none.exe", u"empty.exe", u"half.exe"}) {
    try {
      GetEXEVersionData(api, name);
      ADD_FAILURE() << ToUtf8(name) << " did not throw";
    } catch (const PlatformError& e) {
      EXPECT_EQ(e.Message(), u"The specified resource type cannot be found in the image file.");
    }
  }
}

TEST_F(VersionReading, CopyFailureThrows) {
  // The file changes between the size and the copy: the opener fails the second time.
  PutBlock(u"a.exe", SimpleBlock({{u"CompanyName", u"Acme"}}));
  const Bytes image = BuildPeImageWithVersion(SimpleBlock({{u"CompanyName", u"Acme"}})).bytes;
  int opens = 0;
  PortableVersionInfoApi vanishing([&](const std::u16string&) -> std::unique_ptr<ByteSource> {
    if (++opens > 1) return nullptr;
    return std::make_unique<MemoryByteSource>(image);
  });
  EXPECT_THROW(GetEXEVersionData(vanishing, u"a.exe"), PlatformError);
  opens = 0;
  EXPECT_EQ(FileVersion(vanishing, u"a.exe", u'v'), u"") << "FileVersion reports nothing";
}

// The translation is the block's last value: a block cut two bytes into it declares four bytes
// that are not there. Every reader must see no entry rather than read past the copy.
TEST_F(VersionReading, TranslationCutByTheBlocksEndIsNoEntry) {
  Bytes block = SimpleBlock({{u"CompanyName", u"Acme"}});
  ASSERT_EQ(FindVersionValue(block, u"\\VarFileInfo\\Translation")->offset, block.size() - 4);
  block.resize(block.size() - 2);
  PutBlock(u"cut.exe", block);
  EXPECT_EQ(FirstTranslationKey(api, u"cut.exe"), u"");
  EXPECT_THROW(GetEXEVersionData(api, u"cut.exe"), PlatformError);
  const VersionBlockCopy copy = CopyVersionBlock(api, u"cut.exe");
  ASSERT_EQ(copy.status, VersionBlockCopy::Status::Read);
  EXPECT_EQ(TranslationKey(api, copy), u"");
  PutBlock(u"whole.exe", SimpleBlock({{u"CompanyName", u"Acme"}}));
  EXPECT_EQ(FirstTranslationKey(api, u"whole.exe"), u"040904E4");
}

// Several answers about one file come from one copy of its block: a file that changes between
// the reads can never give an answer that mixes two of its states.
TEST_F(VersionReading, OneCopyAnswersEveryQuestion) {
  std::vector<Bytes> states;
  for (uint16_t n = 1; n <= 8; ++n) {
    states.push_back(BuildPeImageWithVersion(SerializeVersionNode(MakeVersionInfo(
                                                 {n, 0, 0, 0}, {{u"040904E4", {{u"CompanyName", u"state " + ToU16(n)}}}},
                                                 {{{0x0409, 0x04E4}}})))
                         .bytes);
  }
  size_t opens = 0;
  PortableVersionInfoApi changing([&](const std::u16string&) -> std::unique_ptr<ByteSource> {
    return std::make_unique<MemoryByteSource>(states[std::min(opens++, states.size() - 1)]);
  });
  const VersionBlockCopy copy = CopyVersionBlock(changing, u"a.exe");
  ASSERT_EQ(copy.status, VersionBlockCopy::Status::Read);
  const std::u16string company = VersionStrings(changing, copy).CompanyName;
  const std::optional<FixedFileInfo> fixed = FixedPart(changing, copy);
  ASSERT_TRUE(fixed);
  EXPECT_EQ(company, u"state " + ToU16(fixed->dwFileVersionMS >> 16));
  EXPECT_EQ(TranslationKey(changing, copy), u"040904E4");
  EXPECT_LE(opens, 2u) << "measured and copied, nothing more";
}

TEST_F(VersionReading, CopyTellsNoBlockFromUnreadable) {
  files.Put(u"text.exe", AsBytes(u"hello"));
  PutBlock(u"good.exe", SimpleBlock({{u"CompanyName", u"Acme"}}));
  EXPECT_EQ(CopyVersionBlock(api, u"good.exe").status, VersionBlockCopy::Status::Read);
  EXPECT_EQ(CopyVersionBlock(api, u"text.exe").status, VersionBlockCopy::Status::NoBlock);
  const VersionBlockCopy missing = CopyVersionBlock(api, u"missing.exe");
  EXPECT_EQ(missing.status, VersionBlockCopy::Status::Unreadable);
  EXPECT_EQ(missing.errorCode, 2u);
  EXPECT_EQ(missing.error, u"The system cannot find the file specified.");
}

// Stands for version.dll, which trusts the block: it hands back pointers we must not follow blindly.
class ScriptedApi final : public VersionInfoApi {
 public:
  uint32_t size = 16;
  Bytes block;
  std::function<bool(const std::byte* buffer, const std::u16string& path, const void** value, uint32_t* length)> query;

  uint32_t GetFileVersionInfoSize(const std::u16string&) override { return size; }
  bool GetFileVersionInfo(const std::u16string&, uint32_t n, void* buffer) override {
    std::memcpy(buffer, block.data(), std::min<size_t>(n, block.size()));
    return true;
  }
  bool VerQueryValue(const void* b, uint32_t, const std::u16string& path, const void** value,
                     uint32_t* length) override {
    return query(static_cast<const std::byte*>(b), path, value, length);
  }
  std::u16string LastErrorMessage() override { return u"scripted failure"; }
};

TEST(VersionReadingBounds, StringsAndTablesAreReadInsideTheBuffer) {
  ScriptedApi api;
  api.block = AsBytes(u"..ABCDEFG");  // a translation entry, then text without a NUL
  Put16(api.block, 0, 0x0409);
  Put16(api.block, 2, 0x04E4);
  api.size = static_cast<uint32_t>(api.block.size());
  api.query = [&](const std::byte* b, const std::u16string& path, const void** value, uint32_t* length) {
    if (path == u"\\VarFileInfo\\Translation\\") {
      *value = b;
      *length = 4;
    } else if (path.ends_with(u"CompanyName")) {
      *value = b + 4;  // runs to the end of the buffer without a NUL
      *length = 5;
    } else if (path.ends_with(u"FileDescription")) {
      *value = b + 4;  // stored length 0: wine's pointer at whatever follows
      *length = 0;
    } else if (path.ends_with(u"Comments")) {
      *value = b + api.size + 64;  // outside the buffer
      *length = 3;
    } else {
      return false;
    }
    return true;
  };
  const TEXEVersionData data = GetEXEVersionData(api, u"x.exe");
  EXPECT_EQ(data.CompanyName, u"ABCDEFG");
  EXPECT_EQ(data.FileDescription, u"");
  EXPECT_EQ(data.Comments, u"");

  // A translation pointer whose entry does not fit in the buffer counts as missing.
  api.query = [&](const std::byte* b, const std::u16string&, const void** value, uint32_t* length) {
    *value = b + api.size - 2;
    *length = 4;
    return true;
  };
  EXPECT_THROW(GetEXEVersionData(api, u"x.exe"), PlatformError);
  EXPECT_EQ(FirstTranslationKey(api, u"x.exe"), u"");
  // Nor may the fixed part be read past the end.
  EXPECT_EQ(FileVersion(api, u"x.exe", u'v'), u"");
  // Failures carry the provider's message.
  api.query = [](const std::byte*, const std::u16string&, const void**, uint32_t*) { return false; };
  try {
    GetEXEVersionData(api, u"x.exe");
    ADD_FAILURE();
  } catch (const PlatformError& e) {
    EXPECT_EQ(e.Message(), u"scripted failure");
  }
}

TEST(PortableVersionInfo, SizeIsTheResourceSizeAndTheCopyCanBeCut) {
  MemoryFiles files;
  const Bytes block = SimpleBlock({{u"CompanyName", u"Acme"}});
  files.Put(u"a.exe", BuildPeImageWithVersion(block).bytes);
  PortableVersionInfoApi& api = files.Api();
  ASSERT_EQ(api.GetFileVersionInfoSize(u"a.exe"), block.size());
  Bytes copy(block.size() + 8, std::byte{0x55});
  ASSERT_TRUE(api.GetFileVersionInfo(u"a.exe", static_cast<uint32_t>(copy.size()), copy.data()));
  EXPECT_TRUE(std::equal(block.begin(), block.end(), copy.begin()));
  Bytes small(40);
  ASSERT_TRUE(api.GetFileVersionInfo(u"a.exe", 40, small.data()));
  EXPECT_TRUE(std::equal(small.begin(), small.end(), block.begin()));
  const void* value = nullptr;
  uint32_t length = 0;
  EXPECT_FALSE(api.VerQueryValue(small.data(), 40, u"\\", &value, &length)) << "the fixed part was cut off";
  EXPECT_EQ(api.LastError(), 1813u);
}

TEST(PortableVersionInfo, ErrorCodesFollowThePlatform) {
  MemoryFiles files;
  files.Put(u"text.exe", AsBytes(u"hello"));
  PortableVersionInfoApi& api = files.Api();
  EXPECT_EQ(api.GetFileVersionInfoSize(u"missing.exe"), 0u);
  EXPECT_EQ(api.LastError(), 2u);
  EXPECT_EQ(api.LastErrorMessage(), u"The system cannot find the file specified.");
  EXPECT_EQ(api.GetFileVersionInfoSize(u"text.exe"), 0u);
  EXPECT_EQ(api.LastError(), 1812u);
  Bytes buffer(16);
  EXPECT_FALSE(api.GetFileVersionInfo(u"text.exe", 16, buffer.data()));
  EXPECT_EQ(api.LastError(), 1812u);
}

// The same reader over real files, including a name that is not ASCII.
TEST(PortableVersionInfo, ReadsRealFiles) {
  const TempFolder temp("versioninfo-files");
  const auto& folder = temp.Path();
  const std::u16string fileName = u"Pan\u00e9l \u043b.exe";
  const auto path = folder / std::filesystem::path(fileName);
  WriteFile(path, BuildPeImageWithVersion(SimpleBlock({{u"CompanyName", u"Acme"}}, {10, 20, 30, 40})).bytes);
  const auto textPath = folder / "text.exe";
  WriteFile(textPath, AsBytes(u"not a program"));
  PortableVersionInfoApi api;
  const std::u16string full = path.u16string();
  EXPECT_EQ(GetEXEVersionData(api, full).CompanyName, u"Acme");
  EXPECT_EQ(FileVersion(api, full, u'v'), u"v10.20.30 build 40");
  EXPECT_EQ(GetEXEVersionData(api, textPath.u16string()).CompanyName, u"");
  EXPECT_EQ(api.GetFileVersionInfoSize(textPath.u16string()), 0u);
  EXPECT_EQ(api.GetFileVersionInfoSize(folder.u16string()), 0u) << "a folder";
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
  // A file read through a 4 KiB window, and one small enough to be read whole.
  for (const size_t fileSize : {size_t{100000}, size_t{10000}}) {
    Bytes bytes(fileSize);
    for (size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<std::byte>((i * 7919) >> 3);
    WriteFile(path, bytes);
    std::unique_ptr<FileByteSource> file = FileByteSource::Open(path.u16string());
    ASSERT_TRUE(file);
    ASSERT_EQ(file->Size(), bytes.size());
    MemoryByteSource memory(bytes);
    const uint64_t end = fileSize;
    const Piece pieces[] = {
        {0, 64},          {60, 8},          {4090, 12},       {4095, 1},     {4096, 1},        {100, 4096},
        {0, 10000},       {9990, 10},       {9999, 1},        {9990, 11},    {10000, 0},       {10000, 1},
        {5000, 3000},     {8000, 100},      {3, 0},           {7000, 4000},  {~uint64_t{0} - 3, 8},
        {2, 9998},        {end - 10, 10},   {end - 1, 1},     {end - 10, 11}, {end, 0},        {end, 1},
        {end + 1, 0},     {end - 5000, 4999}, {end - 4100, 8}, {end - 4, 4},  {0, fileSize},   {1, fileSize},
    };
    for (const Piece& p : pieces) {
      SCOPED_TRACE(testing::Message() << "file " << fileSize << " offset " << p.offset << " size " << p.size);
      Bytes fromFile(p.size, std::byte{0xAA}), fromMemory(p.size, std::byte{0xAA});
      const bool fileOk = file->Read(p.offset, fromFile);
      EXPECT_EQ(fileOk, memory.Read(p.offset, fromMemory));
      if (fileOk) {
        EXPECT_EQ(fromFile, fromMemory);
      }
    }
    file.reset();
  }
}

// The copy call may use the block read by the size call, but never once the file has changed.
TEST(PortableVersionInfo, CopyAfterTheFileChangedReadsItAgain) {
  const TempFolder temp("versioninfo-changes");
  const auto& folder = temp.Path();
  const auto path = folder / "a.exe";
  const auto other = folder / "b.exe";
  const Bytes before = BuildPeImageWithVersion(SimpleBlock({{u"CompanyName", u"Acme"}})).bytes;
  const Bytes sameSize = BuildPeImageWithVersion(SimpleBlock({{u"CompanyName", u"Beta"}})).bytes;
  const Bytes longer = BuildPeImageWithVersion(SimpleBlock({{u"CompanyName", u"Gamma Corp"}})).bytes;
  ASSERT_EQ(before.size(), sameSize.size());
  struct Change {
    const char* name;
    std::function<void()> apply;
    std::u16string expected;
  };
  const Change changes[] = {
      {"nothing", [] {}, u"Acme"},
      {"rewritten with another size", [&] { WriteFile(path, longer); }, u"Gamma Corp"},
      {"same size, later time",
       [&] {
         const auto time = std::filesystem::last_write_time(path);
         WriteFile(path, sameSize);
         std::filesystem::last_write_time(path, time + std::chrono::hours(1));
       },
       u"Beta"},
      {"same size, time put back",
       [&] {
         const auto time = std::filesystem::last_write_time(path);
         WriteFile(path, sameSize);
         std::filesystem::last_write_time(path, time);
       },
       u"Beta"},
      {"replaced by another file",
       [&] {
         WriteFile(other, sameSize);
         std::filesystem::last_write_time(other, std::filesystem::last_write_time(path));
         std::filesystem::rename(other, path);
       },
       u"Beta"},
      {"removed", [&] { std::filesystem::remove(path); }, u""},
  };
  for (const Change& c : changes) {
    SCOPED_TRACE(c.name);
    WriteFile(path, before);
    PortableVersionInfoApi api;
    const std::u16string name = path.u16string();
    const uint32_t size = api.GetFileVersionInfoSize(name);
    ASSERT_GT(size, 0u);
    // Time stamps of some file systems tick coarsely: let the change land on a later tick.
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    c.apply();
    Bytes block(size);
    const bool copied = api.GetFileVersionInfo(name, size, block.data());
    EXPECT_EQ(copied, !c.expected.empty());
    if (!copied) continue;
    const void* value = nullptr;
    uint32_t length = 0;
    ASSERT_TRUE(api.VerQueryValue(block.data(), size, u"\\StringFileInfo\\040904E4\\CompanyName", &value, &length));
    const std::u16string text(static_cast<const char16_t*>(value),
                              std::min<size_t>(length, (block.data() + size - static_cast<const std::byte*>(value)) / 2));
    EXPECT_EQ(std::u16string(text.c_str()), c.expected);
  }
  // Measuring one file and copying another never hands out the first one's block.
  WriteFile(path, before);
  WriteFile(other, longer);
  PortableVersionInfoApi api;
  const uint32_t size = api.GetFileVersionInfoSize(path.u16string());
  Bytes block(size);
  ASSERT_TRUE(api.GetFileVersionInfo(other.u16string(), size, block.data()));
  Bytes expected = SimpleBlock({{u"CompanyName", u"Gamma Corp"}});
  expected.resize(size);
  EXPECT_EQ(block, expected);
}

}  // namespace
