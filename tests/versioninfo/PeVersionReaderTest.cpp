#include "versioninfo/PeVersionReader.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

#include "testing/PeImageBuilder.h"
#include "tests/versioninfo/VersionTestSupport.h"

namespace {

VersionResourceResult Find(const Bytes& bytes) {
  MemoryByteSource source(bytes);
  return FindVersionResource(source);
}

// Built on first use and then shared, so a test can compare a found size with the very bytes that
// went into its image.
const Bytes& Block() {
  static const Bytes block = SimpleBlock({{u"CompanyName", u"Acme Corp"}});
  return block;
}

TEST(PeVersionReader, FindsTheBlockInPe32AndPe32Plus) {
  for (const bool plus : {false, true}) {
    SCOPED_TRACE(plus ? "PE32+" : "PE32");
    const PeImage image = BuildPeImageWithVersion(Block(), {plus});
    const VersionResourceResult found = Find(image.bytes);
    ASSERT_EQ(found.error, VersionResourceError::None);
    EXPECT_EQ(found.resource.fileOffset, image.dataOffsets[0]);
    EXPECT_EQ(found.resource.size, Block().size());
  }
}

TEST(PeVersionReader, SkipsNamedEntriesAndPrefersEnUsToTheFirstLanguage) {
  const Bytes german = SimpleBlock({{u"CompanyName", u"Firma"}});
  const PeImage image = BuildPeImage({
      {u"PNG", uint16_t{1}, 0x0409, Bytes(10, std::byte{1})},  // a named type sorts first
      {uint16_t{3}, uint16_t{1}, 0x0409, Bytes(8, std::byte{2})},
      {kRtVersion, u"OTHER", 0x0409, Bytes(8, std::byte{3})},  // a named version resource first too
      {kRtVersion, uint16_t{1}, 0x0409, Block()},
      {kRtVersion, uint16_t{1}, 0x0407, german},
  });
  // Directory entries with string names are stored before those with ids, so a reader that took
  // the first entry at either level would land on PNG or OTHER.
  const VersionResourceResult found = Find(image.bytes);
  ASSERT_EQ(found.error, VersionResourceError::None);
  EXPECT_EQ(found.resource.fileOffset, image.dataOffsets[3]) << "0409 wins although 0407 sorts first";
}

// The platform's order: neutral, the user's language, its neutral and default sub-languages,
// the system's, en-US, then whichever comes first.
TEST(PeVersionReader, ChoosesTheLanguageAsThePlatformDoes) {
  struct Case {
    std::vector<uint16_t> languages;
    uint16_t user;
    uint16_t system;
    uint16_t expected;
  };
  const Case cases[] = {
      {{0x0407, 0x0409}, 0x0409, 0x0409, 0x0409},         {{0x040C, 0x0409}, 0x0409, 0x0409, 0x0409},
      {{0x0407, 0x040C}, 0x0409, 0x0409, 0x0407},         {{0x0000, 0x0409}, 0x0409, 0x0409, 0x0000},
      {{0x0401, 0x0409}, 0x0409, 0x0409, 0x0409},         {{0x0407, 0x040C, 0x0409}, 0x040C, 0x0409, 0x040C},
      {{0x0407, 0x040C, 0x0409}, 0x080C, 0x0409, 0x040C},  // fr-BE user: fr-FR is French's default
      {{0x000C, 0x040C, 0x0409}, 0x080C, 0x0409, 0x000C},  // French without a region comes first
      {{0x040C, 0x080C, 0x0409}, 0x080C, 0x0409, 0x080C},  // the user's own region before French's default
      {{0x0407, 0x040C}, 0x0411, 0x040C, 0x040C},          // nothing Japanese: the system's
      {{0x0407, 0x040C, 0x0409}, 0x0411, 0x0413, 0x0409},  // neither user's nor system's: en-US
      {{0x0000, 0x040C}, 0x040C, 0x040C, 0x0000},          // neutral before all
  };
  for (const Case& c : cases) {
    std::vector<ResourceSpec> resources;
    for (const uint16_t language : c.languages) {
      resources.push_back({kRtVersion, uint16_t{1}, language, SimpleBlock({{u"Comments", u"x"}}, {language, 0, 0, 0})});
    }
    const PeImage image = BuildPeImage(resources);
    MemoryByteSource source(image.bytes);
    const VersionResourceResult found = FindVersionResource(source, c.user, c.system);
    ASSERT_EQ(found.error, VersionResourceError::None);
    const auto chosen = std::find(c.languages.begin(), c.languages.end(), c.expected) - c.languages.begin();
    EXPECT_EQ(found.resource.fileOffset, image.dataOffsets[static_cast<size_t>(chosen)])
        << "user " << std::hex << c.user << " system " << c.system << " expected " << c.expected;
  }
}

TEST(PeVersionReader, OnlyResourceIdOneCounts) {
  EXPECT_EQ(Find(BuildPeImage({{kRtVersion, uint16_t{2}, 0x0409, Block()}}).bytes).error,
            VersionResourceError::NoResource);
  // Resource scripts know VS_VERSION_INFO as a macro for 1; stored as a string it is a named entry
  // and does not match the id.
  EXPECT_EQ(Find(BuildPeImage({{kRtVersion, u"VS_VERSION_INFO", 0x0409, Block()}}).bytes).error,
            VersionResourceError::NoResource);
  EXPECT_EQ(Find(BuildPeImage({{uint16_t{3}, uint16_t{1}, 0x0409, Block()}}).bytes).error,
            VersionResourceError::NoResource);
  EXPECT_EQ(Find(BuildPeImage({}).bytes).error, VersionResourceError::NoResource);
}

// Each case damages one field of a good image; none may be found, crash or read outside. A file
// that is no PE image, a sound one without resources and a damaged one each get their own outcome.
struct Damage {
  // Also a key: the loop below compares it to pick out the one case whose field moves in PE32+, so
  // rename both together.
  const char* name;
  std::function<void(PeImage&)> apply;
  VersionResourceError expected;
};

// Appends a copy of the whole resource section after it (bytes in the file, outside the section)
// and returns the copy's offset from the resource root. What lies there is a sound tree: only the
// section's bounds can refuse it.
uint32_t AppendCopyOfTheSection(PeImage& image) {
  const uint32_t rawSize = Get32(image.bytes, image.sectionTable + 40 + 16);
  const auto from = image.bytes.begin() + image.rsrcFileOffset;
  const Bytes copy(from, from + rawSize);
  const uint32_t at = static_cast<uint32_t>(image.bytes.size()) - image.rsrcFileOffset;
  image.bytes.insert(image.bytes.end(), copy.begin(), copy.end());
  return at;
}

// The language directory's entry for the first resource.
uint32_t LanguageEntryAt(const PeImage& image) {
  const uint32_t entry = image.dataEntries[0] - image.rsrcFileOffset;
  for (uint32_t at = image.rsrcFileOffset; at < image.dataEntries[0]; at += 4) {
    if (Get32(image.bytes, at) == entry) return at;
  }
  return 0;
}

TEST(PeVersionReader, DamagedHeadersAndDirectoriesAreToldApartFromMissingResources) {
  using enum VersionResourceError;
  const Damage cases[] = {
      {"no MZ", [](PeImage& i) { i.bytes[0] = std::byte{'X'}; }, NotProgram},
      {"no PE signature", [](PeImage& i) { i.bytes[i.peHeader] = std::byte{'N'}; }, NotProgram},
      {"unknown optional magic", [](PeImage& i) { Put16(i.bytes, i.optionalHeader, 0x107); }, NotProgram},
      {"optional header too small for the directory", [](PeImage& i) { Put16(i.bytes, i.peHeader + 4 + 16, 96 + 16); },
       NoResource},
      {"only two data directories", [](PeImage& i) { Put32(i.bytes, i.optionalHeader + 92, 2); }, NoResource},
      {"resource directory of size 0", [](PeImage& i) { Put32(i.bytes, i.resourceDataDir + 4, 0); }, NoResource},
      {"e_lfanew past the end", [](PeImage& i) { Put32(i.bytes, 0x3C, 0xFFFFFFF0); }, Malformed},
      {"e_lfanew at the last bytes",
       [](PeImage& i) { Put32(i.bytes, 0x3C, static_cast<uint32_t>(i.bytes.size() - 2)); }, Malformed},
      {"resource RVA in no section", [](PeImage& i) { Put32(i.bytes, i.resourceDataDir, 0x90000); }, Malformed},
      {"65535 sections", [](PeImage& i) { Put16(i.bytes, i.peHeader + 4 + 2, 0xFFFF); }, Malformed},
      {"no sections", [](PeImage& i) { Put16(i.bytes, i.peHeader + 4 + 2, 0); }, Malformed},
      {"resource section past the end", [](PeImage& i) { Put32(i.bytes, i.sectionTable + 40 + 20, 0x7FFFFF00); },
       Malformed},
      {"type directory offset past the section",
       [](PeImage& i) { Put32(i.bytes, i.typeEntryOffset + 4, 0x80000000u | 0x7FFFFFF0u); }, Malformed},
      {"type entry points at a data entry", [](PeImage& i) { Put32(i.bytes, i.typeEntryOffset + 4, 0x18); }, Malformed},
      {"type directory loops to the root", [](PeImage& i) { Put32(i.bytes, i.typeEntryOffset + 4, 0x80000000u); },
       Malformed},
      {"name directory loops to itself",
       [](PeImage& i) {
         const uint32_t nameDir = Get32(i.bytes, i.typeEntryOffset + 4) & 0x7FFFFFFF;
         Put32(i.bytes, i.rsrcFileOffset + nameDir + 16 + 4, 0x80000000u | nameDir);
       },
       Malformed},
      {"language entry is a directory",
       [](PeImage& i) {
         const uint32_t entry = i.dataEntries[0] - i.rsrcFileOffset;
         for (uint32_t at = i.rsrcFileOffset; at < i.dataEntries[0]; at += 4) {
           if (Get32(i.bytes, at) == entry) Put32(i.bytes, at, 0x80000000u | entry);
         }
       },
       Malformed},
      {"type entry leads past the section, to a sound copy of the tree in the file",
       [](PeImage& i) {
         const uint32_t nameDir = Get32(i.bytes, i.typeEntryOffset + 4) & 0x7FFFFFFF;
         const uint32_t copy = AppendCopyOfTheSection(i);
         Put32(i.bytes, i.typeEntryOffset + 4, 0x80000000u | (copy + nameDir));
       },
       Malformed},
      {"language entry leads past the section, to a sound copy of the data entry",
       [](PeImage& i) {
         const uint32_t entryAt = LanguageEntryAt(i);
         const uint32_t copy = AppendCopyOfTheSection(i);
         Put32(i.bytes, entryAt, copy + Get32(i.bytes, entryAt));
       },
       Malformed},
      {"huge entry counts", [](PeImage& i) { Put32(i.bytes, i.rsrcFileOffset + 12, 0xFFFFFFFF); }, Malformed},
      {"data RVA in no section", [](PeImage& i) { Put32(i.bytes, i.dataEntries[0], 0x00F00000); }, Malformed},
      {"data size past the end", [](PeImage& i) { Put32(i.bytes, i.dataEntries[0] + 4, 0x7FFFFFFF); }, Malformed},
      {"data size 0", [](PeImage& i) { Put32(i.bytes, i.dataEntries[0] + 4, 0); }, Malformed},
  };
  for (const bool plus : {false, true}) {
    for (const Damage& c : cases) {
      SCOPED_TRACE(std::string(c.name) + (plus ? " (PE32+)" : " (PE32)"));
      PeImage image = BuildPeImageWithVersion(Block(), {plus});
      if (plus && std::string(c.name) == "only two data directories") {
        Put32(image.bytes, image.optionalHeader + 108, 2);
      } else {
        c.apply(image);
      }
      EXPECT_EQ(Find(image.bytes).error, c.expected);
    }
  }
}

// Sections span [VirtualAddress, VirtualAddress + SizeOfRawData): one that ends exactly where the
// resource section begins does not hold the resource directory, whichever comes first in the table.
TEST(PeVersionReader, ASectionEndingWhereTheResourcesBeginDoesNotHoldThem) {
  for (const bool plus : {false, true}) {
    SCOPED_TRACE(plus ? "PE32+" : "PE32");
    PeImage image = BuildPeImageWithVersion(Block(), {plus});
    const uint32_t text = image.sectionTable;
    Put32(image.bytes, text + 16, image.rsrcRva - Get32(image.bytes, text + 12));  // .text's raw size
    const VersionResourceResult found = Find(image.bytes);
    ASSERT_EQ(found.error, VersionResourceError::None);
    EXPECT_EQ(found.resource.fileOffset, image.dataOffsets[0]);
  }
}

// A cut anywhere up to the end of the block loses it; a cut in the padding after it does not.
TEST(PeVersionReader, EveryTruncationBeforeTheBlockEndIsMalformed) {
  for (const bool plus : {false, true}) {
    const PeImage image = BuildPeImageWithVersion(Block(), {plus});
    const size_t blockEnd = image.dataOffsets[0] + Block().size();
    // Without padding after the block, no cut would reach the last branch below and it would go
    // untested.
    ASSERT_LT(blockEnd, image.bytes.size());
    for (size_t size = 0; size < image.bytes.size(); ++size) {
      const Bytes cut(image.bytes.begin(), image.bytes.begin() + static_cast<std::ptrdiff_t>(size));
      const VersionResourceResult found = Find(cut);
      if (size < 2) {
        ASSERT_EQ(found.error, VersionResourceError::NotProgram) << "cut at " << size << ", before \"MZ\" ends";
      } else if (size < blockEnd) {
        ASSERT_EQ(found.error, VersionResourceError::Malformed) << "cut at " << size;
      } else {
        ASSERT_EQ(found.error, VersionResourceError::None) << "cut at " << size;
        EXPECT_EQ(found.resource.fileOffset, image.dataOffsets[0]);
      }
    }
  }
}

TEST(PeVersionReader, NonPeFilesAreNoPrograms) {
  const Bytes text = AsBytes(u"this is a text file named like a program\r\n");
  // With e_lfanew 0 the signature is looked for at offset 0, where "MZ" stands instead of "PE".
  Bytes dosOnly(64, std::byte{0});  // a DOS header whose e_lfanew points at itself
  dosOnly[0] = std::byte{'M'};
  dosOnly[1] = std::byte{'Z'};
  for (const Bytes* bytes : std::vector<const Bytes*>{&text, &dosOnly}) {
    EXPECT_EQ(Find(*bytes).error, VersionResourceError::NotProgram);
  }
  EXPECT_EQ(Find({}).error, VersionResourceError::NotProgram);
  // "MZ" and nothing after it: a program cut short.
  EXPECT_EQ(Find({std::byte{'M'}, std::byte{'Z'}}).error, VersionResourceError::Malformed);
}

// Reports a size but fails every read, so the error has to come from the read itself and not from
// a bounds check.
class FailingByteSource final : public ByteSource {
 public:
  explicit FailingByteSource(uint64_t size) : size_(size) {}
  uint64_t Size() const override { return size_; }
  bool Read(uint64_t, std::span<std::byte>) override { return false; }

 private:
  uint64_t size_;
};

TEST(PeVersionReader, ReadFailureIsUnreadable) {
  FailingByteSource source(4096);
  EXPECT_EQ(FindVersionResource(source).error, VersionResourceError::Unreadable);
}

// A 2 GB program costs what a small one does: only headers, directories and the entry are read.
TEST(PeVersionReader, ReadsOnlyWhatItNeedsFromAHugeFile) {
  const PeImage image = BuildPeImageWithVersion(Block());
  SparseByteSource huge(image.bytes, uint64_t{2} << 30);
  const VersionResourceResult found = FindVersionResource(huge);
  ASSERT_EQ(found.error, VersionResourceError::None);
  // Counts the bytes of the whole lookup, so reading a full section or scanning the file would
  // break the limit.
  EXPECT_LT(huge.bytesRead, 1024u);

  // A data entry that claims 1 GB: the block handed out never exceeds what a root can describe.
  PeImage claims = BuildPeImageWithVersion(Block());
  // 1 GB fits inside the 2 GB source, so the claim passes as in bounds, unlike the oversized one
  // among the damaged images.
  Put32(claims.bytes, claims.dataEntries[0] + 4, 1u << 30);
  SparseByteSource big(claims.bytes, uint64_t{2} << 30);
  const VersionResourceResult bigFound = FindVersionResource(big);
  ASSERT_EQ(bigFound.error, VersionResourceError::None);
  // The root of a version block starts with a 16-bit length, hence 65535 as the most it can
  // describe.
  EXPECT_EQ(VersionBlockSize(bigFound.resource), 0xFFFFu);
}

}  // namespace
