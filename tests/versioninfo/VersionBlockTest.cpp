/*
 * Checks the lookup of values in a version block, the tree of length-prefixed nodes that Windows
 * keeps as a version resource. A test builds the tree with MakeVersionInfo, may spoil a length or
 * value in it, and serializes it; SimpleBlock gives the bytes at once. FindVersionValue then takes
 * the bytes and a backslash path and answers with an offset and a length, or with nothing. Changes
 * to the tree must come before SerializeVersionNode, because later ones do not reach the bytes.
 * The last tests cover the translation entry and the table key made from it.
 */
#include "versioninfo/VersionBlock.h"

#include <gtest/gtest.h>

#include <iterator>
#include <optional>
#include <span>
#include <string>

#include "base/Text.h"
#include "testing/PeImageBuilder.h"
#include "tests/versioninfo/VersionTestSupport.h"

namespace {

// The text at a found value, read to its NUL inside the block.
std::u16string TextAt(const Bytes& block, size_t offset) {
  std::u16string text;
  // Stops at the block's end as well as at a NUL, so a bad offset gives short or empty text
  // instead of a read outside the block.
  for (size_t at = offset; at + 2 <= block.size() && Get16(block, at) != 0; at += 2)
    text += static_cast<char16_t>(Get16(block, at));
  return text;
}

Bytes StandardBlock() {
  return SimpleBlock({{u"CompanyName", u"Acme Corp"}, {u"FileDescription", u"Panel tool"}, {u"LegalTrademarks", u"TM"}},
                     {10, 20, 30, 40});
}

// One path and the answer it must get. length and text are compared only when found is true, so
// the cases that find nothing leave them out.
struct LookupCase {
  const char* name;
  std::u16string path;
  bool found;
  // Characters including the NUL for a string, bytes for a binary value.
  uint16_t length = 0;
  std::u16string text = {};
};

TEST(VersionBlock, AnswersLookupsLikeThePlatform) {
  const Bytes block = StandardBlock();
  // "Acme Corp" has 9 characters and a NUL, hence 10; the fixed part has 52 bytes and one
  // translation entry has 4. In the last case the explicit count of 25 keeps the text behind the
  // embedded NUL in the path. The lookup must stop at that NUL and answer for VarFileInfo, which
  // has no value of its own.
  const LookupCase cases[] = {
      {"root", u"\\", true, 52},
      {"empty path means root", u"", true, 52},
      {"translation", u"\\VarFileInfo\\Translation", true, 4},
      {"translation, trailing backslash", u"\\VarFileInfo\\Translation\\", true, 4},
      {"string, length in characters with NUL", u"\\StringFileInfo\\040904E4\\CompanyName", true, 10, u"Acme Corp"},
      {"case and empty segments ignored", u"\\\\stringfileinfo\\\\040904e4\\\\COMPANYNAME\\", true, 10, u"Acme Corp"},
      {"no leading backslash", u"StringFileInfo\\040904E4\\FileDescription", true, 11, u"Panel tool"},
      {"prefix of a key", u"\\StringFileInfo\\040904E4\\Company", false},
      {"key plus more", u"\\StringFileInfo\\040904E4\\CompanyNameX", false},
      {"missing string", u"\\StringFileInfo\\040904E4\\Comments", false},
      {"table: children, no value", u"\\StringFileInfo\\040904E4", true, 0, u""},
      {"other table", u"\\StringFileInfo\\040704E4\\CompanyName", false},
      {"below a string", u"\\StringFileInfo\\040904E4\\CompanyName\\X", false},
      {"a grandchild is not a child", u"\\CompanyName", false},
      {"path ends at a NUL", std::u16string(u"\\VarFileInfo\0\\Translation", 25), true, 0},
  };
  for (const LookupCase& c : cases) {
    SCOPED_TRACE(c.name);
    const auto value = FindVersionValue(block, c.path);
    ASSERT_EQ(value.has_value(), c.found);
    if (!c.found) continue;
    EXPECT_EQ(value->length, c.length);
    // Holds for empty values too: even a node without a value must get an offset inside the block.
    ASSERT_LT(value->offset, block.size());
    if (c.length == 52) {
      EXPECT_EQ(Get32(block, value->offset), 0xFEEF04BDu);
      // Offset 8 of the fixed part is the high half of the file version: 10 in the upper word and
      // 20 in the lower make 0x000A0014.
      EXPECT_EQ(Get32(block, value->offset + 8), 0x000A0014u);
    } else if (c.path.find(u"Translation") != std::u16string::npos && c.length == 4) {
      // The language is stored before the code page and both are little-endian, so 0409 and 04E4
      // read as one 32-bit number give 0x04E40409.
      EXPECT_EQ(Get32(block, value->offset), 0x04E40409u);
    } else {
      EXPECT_EQ(TextAt(block, value->offset), c.text);
    }
  }
}

// Only letters fold: ASCII pairs that differ by the case bit but are no letters stay apart.
TEST(VersionBlock, KeysMatchIgnoringTheCaseOfLettersOnly) {
  struct KeyCase {
    std::u16string stored;
    std::u16string asked;
    bool found;
  };
  const KeyCase cases[] = {
      {u"Key[1]", u"KEY[1]", true},
      {u"Key[1]", u"key{1}", false},
      {u"At@", u"AT`", false},
      {u"Tilde^", u"TILDE~", false},
      {u"Zz", u"zZ", true},
      {u"Aa", u"A\u0001", false},
      {u"Na\u00efve", u"NA\u00cfVE", true},
      {u"\u043b\u0434", u"\u041b\u0414", true},
      {u"x\u00e9", u"xe", false},
      {u"Mix\u00e9d", u"mIX\u00c9D", true},
      {u"K1", u"k1", true},
      {u"K1", u"k\u0011", false},
  };
  for (const KeyCase& c : cases) {
    SCOPED_TRACE(ToUtf8(c.stored) + " / " + ToUtf8(c.asked));
    // The stored key is the only string in the table, so a hit can come from no other node.
    const Bytes block = SimpleBlock({{c.stored, u"v"}});
    EXPECT_EQ(FindVersionValue(block, u"\\StringFileInfo\\040904E4\\" + c.asked).has_value(), c.found);
  }
}

TEST(VersionBlock, TableKeyInLowerCaseMatches) {
  const Bytes block = SerializeVersionNode(
      MakeVersionInfo({1, 0, 0, 0}, {{u"040904e4", {{u"CompanyName", u"Acme"}}}}, {{{0x0409, 0x04E4}}}));
  const auto value = FindVersionValue(block, u"\\StringFileInfo\\040904E4\\CompanyName");
  ASSERT_TRUE(value);
  EXPECT_EQ(TextAt(block, value->offset), u"Acme");
}

TEST(VersionBlock, ChildOfLengthZeroEndsTheScan) {
  VersionNode root = MakeVersionInfo(
      {1, 0, 0, 0}, {{u"040904E4", {{u"CompanyName", u"Acme"}, {u"Broken", u"x"}, {u"ProductName", u"Tool"}}}},
      {{{0x0409, 0x04E4}}});
  // Overrides the length written for Broken, the middle string. Without a length there is no way
  // to step to the sibling after it, so ProductName is out of reach while CompanyName before it is
  // not.
  root.children[0].children[0].children[1].length = 0;
  const Bytes block = SerializeVersionNode(root);
  EXPECT_TRUE(FindVersionValue(block, u"\\StringFileInfo\\040904E4\\CompanyName"));
  EXPECT_FALSE(FindVersionValue(block, u"\\StringFileInfo\\040904E4\\ProductName"));
  EXPECT_TRUE(FindVersionValue(block, u"\\StringFileInfo\\040904E4\\Broken")) << "its name is compared first";
  // StringFileInfo keeps its own correct length, so the root's scan can step over it whole,
  // whatever its inside looks like.
  EXPECT_TRUE(FindVersionValue(block, u"\\VarFileInfo\\Translation")) << "the scan of the root goes on";
}

TEST(VersionBlock, RootLengthTooSmallHidesWhatFollows) {
  VersionNode root = MakeVersionInfo({1, 0, 0, 0}, {{u"040904E4", {{u"CompanyName", u"Acme"}}}}, {{{0x0409, 0x04E4}}});
  // The header takes 6 bytes and the key with its NUL 32, padded to 40; with the 52 bytes of the
  // fixed part, StringFileInfo starts at 92. The root therefore ends 8 bytes into its first child,
  // and the second child starts beyond that end.
  root.length = 92 + 8;  // the fixed part and a few bytes of StringFileInfo
  const Bytes block = SerializeVersionNode(root);
  EXPECT_TRUE(FindVersionValue(block, u"\\"));
  EXPECT_TRUE(FindVersionValue(block, u"\\StringFileInfo")) << "it starts inside the root";
  EXPECT_FALSE(FindVersionValue(block, u"\\VarFileInfo\\Translation"));
}

TEST(VersionBlock, StringOfStoredLengthZeroIsEmpty) {
  VersionNode root = MakeVersionInfo(
      {1, 0, 0, 0}, {{u"040904E4", {{u"CompanyName", u""}, {u"FileDescription", u"Next"}}}}, {{{0x0409, 0x04E4}}});
  VersionNode& company = root.children[0].children[0].children[0];
  // Both the bytes and the stored length have to go, since a string's length counts its NUL and is
  // not 0 even for empty text.
  company.value.clear();
  company.valueLength = 0;
  const Bytes block = SerializeVersionNode(root);
  const auto value = FindVersionValue(block, u"\\StringFileInfo\\040904E4\\CompanyName");
  ASSERT_TRUE(value);
  EXPECT_EQ(value->length, 0);
  // TextAt reads up to a NUL whatever the length says, so an offset that slid on to the following
  // node would show up here as text.
  EXPECT_EQ(TextAt(block, value->offset), u"") << "not the next node's bytes";
}

TEST(VersionBlock, FirstOfDuplicateKeysWins) {
  // The two keys differ only in case, which makes them duplicates for the lookup. The forward scan
  // takes the first match.
  const Bytes block = SimpleBlock({{u"CompanyName", u"First"}, {u"COMPANYNAME", u"Second"}});
  const auto value = FindVersionValue(block, u"\\StringFileInfo\\040904E4\\CompanyName");
  ASSERT_TRUE(value);
  EXPECT_EQ(TextAt(block, value->offset), u"First");
}

TEST(VersionBlock, TextValuesAreSteppedOverInCharactersBinaryInBytes) {
  // StringFileInfo with a text value of 3 characters: its children start 6 bytes (+ padding) later.
  VersionNode root = MakeVersionInfo({1, 0, 0, 0}, {{u"040904E4", {{u"CompanyName", u"Acme"}}}}, {{{0x0409, 0x04E4}}});
  // The value starts 36 bytes into the node, at byte 128 of the block. Six bytes end at 134, so
  // the children start at 136; stepping 3 bytes would end at 131 and look for them at 132.
  root.children[0].value = AsBytes(std::u16string(u"ab\0", 3));
  const Bytes block = SerializeVersionNode(root);
  const auto value = FindVersionValue(block, u"\\StringFileInfo\\040904E4\\CompanyName");
  ASSERT_TRUE(value);
  EXPECT_EQ(TextAt(block, value->offset), u"Acme");
}

TEST(VersionBlock, SixteenBitLayoutIsNotRead) {
  Bytes block = StandardBlock();
  // In the 32-bit layout wType sits at offset 4 and is 0 for binary or 1 for text. 'V' is neither,
  // so even the root is refused.
  Put16(block, 4, 'V');  // an ANSI key where wType would be
  EXPECT_FALSE(FindVersionValue(block, u"\\"));
}

TEST(VersionBlock, TooSmallOrEmptyBlockFindsNothing) {
  EXPECT_FALSE(FindVersionValue({}, u"\\"));
  // Five bytes that declare a length of 6: less than the three 16-bit fields that open a node.
  const Bytes tiny{std::byte{6}, std::byte{0}, std::byte{0}, std::byte{0}, std::byte{0}};
  EXPECT_FALSE(FindVersionValue(tiny, u"\\"));
}

TEST(VersionBlock, KeyWithoutNulDoesNotRunOffTheBlock) {
  Bytes block(64, std::byte{0x41});
  // The declared length equals the block's size, so the length alone gives no ground for refusal.
  // The key starts at byte 6 and its 29 characters fill the block without a NUL.
  Put16(block, 0, 64);
  Put16(block, 2, 0);
  Put16(block, 4, 0);
  EXPECT_FALSE(FindVersionValue(block, u"\\"));
  EXPECT_FALSE(FindVersionValue(block, u"\\AAAA"));
}

// The one-pass lookup of many names finds what a lookup of each name alone finds, on blocks that
// stress the walk (duplicates in any case, a child of length 0, a key without its NUL) and on
// every prefix of them. A name asked twice in different case takes the same child both times.
TEST(VersionBlock, ManyNamesInOnePassFindWhatEachLookupFinds) {
  VersionNode stopped = MakeVersionInfo(
      {1, 0, 0, 0}, {{u"040904E4", {{u"CompanyName", u"Acme"}, {u"Broken", u"x"}, {u"ProductName", u"Tool"}}}},
      {{{0x0409, 0x04E4}}});
  stopped.children[0].children[0].children[1].length = 0;
  Bytes unterminated = SimpleBlock({{u"Comments", u"c"}, {u"CompanyName", u"Acme"}});
  // The Translation node is the last 36 bytes. The other 4 are the padding and the NUL of the
  // VarFileInfo key before it, so that key now ends with the block.
  unterminated.resize(unterminated.size() - 40);  // the last keys run into the block's end
  const struct {
    const char* name;
    Bytes block;
  } blocks[] = {
      {"standard", StandardBlock()},
      {"duplicates", SimpleBlock({{u"CompanyName", u"First"}, {u"COMPANYNAME", u"Second"}, {u"Comments", u"c"}})},
      {"child of length 0", SerializeVersionNode(stopped)},
      {"keys cut off", unterminated},
  };
  // The empty name is a case of its own: joined to a parent it leaves only a trailing backslash,
  // so it must give the parent's own value. "companyname" repeats the first name, and a match for
  // one must not use up the child for the other.
  const std::u16string_view names[] = {u"CompanyName", u"FileDescription", u"LegalTrademarks",
                                       u"ProductName", u"Broken",          u"Comments",
                                       u"companyname", u"Missing",         u""};
  // The same table in two spellings, one with a trailing backslash, then a table that does not
  // exist and a parent that holds none of the named strings.
  const std::u16string_view parents[] = {u"\\StringFileInfo\\040904E4", u"\\StringFileInfo\\040904e4\\",
                                         u"\\StringFileInfo\\040704E4", u"\\VarFileInfo"};
  for (const auto& b : blocks) {
    for (size_t size = 0; size <= b.block.size(); ++size) {
      const std::span<const std::byte> cut(b.block.data(), size);
      for (const std::u16string_view parent : parents) {
        // Fresh for each parent, so an answer left over from the previous one cannot pass for a
        // hit.
        std::optional<VersionValue> found[std::size(names)];
        FindVersionValues(cut, parent, names, found);
        for (size_t i = 0; i < std::size(names); ++i) {
          SCOPED_TRACE(std::string(b.name) + ", " + std::to_string(size) + " bytes, " + ToUtf8(parent) + "\\" +
                       ToUtf8(names[i]));
          // A parent that already ends in a backslash gets a second one here, which is harmless
          // because empty segments are skipped.
          const auto alone = FindVersionValue(cut, std::u16string(parent) + u"\\" + std::u16string(names[i]));
          ASSERT_EQ(found[i].has_value(), alone.has_value());
          if (alone) {
            EXPECT_EQ(found[i]->offset, alone->offset);
            EXPECT_EQ(found[i]->length, alone->length);
          }
        }
      }
    }
  }
}

// Every prefix of a real block: lookups either fail or point inside the prefix (ASan watches).
TEST(VersionBlock, EveryTruncationStaysInside) {
  const Bytes full = StandardBlock();
  const std::u16string paths[] = {u"\\", u"\\VarFileInfo\\Translation", u"\\StringFileInfo\\040904E4\\CompanyName",
                                  u"\\StringFileInfo\\040904E4\\LegalTrademarks", u"\\StringFileInfo\\040904E4"};
  for (size_t size = 0; size <= full.size(); ++size) {
    // A copy of exactly this size, not a view of the full block: a read past the cut then leaves
    // the allocation, where ASan can see it.
    const Bytes cut(full.begin(), full.begin() + static_cast<std::ptrdiff_t>(size));
    for (const std::u16string& path : paths) {
      const auto value = FindVersionValue(cut, path);
      if (value) {
        EXPECT_LT(value->offset, cut.size()) << size;
      }
    }
  }
  // The loop would also pass if no lookup ever found a thing, so the whole block must give a hit.
  EXPECT_TRUE(FindVersionValue(full, u"\\StringFileInfo\\040904E4\\LegalTrademarks"));
}

}  // namespace

namespace {

// A caller's buffer need not be aligned: the block is read byte by byte (UBSan watches).
TEST(VersionBlock, ReadsABlockAtAnOddAddress) {
  const Bytes block = StandardBlock();
  Bytes shifted(block.size() + 1);
  std::copy(block.begin(), block.end(), shifted.begin() + 1);
  // Vector storage starts at an even address, so one byte further on each 16-bit field of the
  // block sits at an odd one.
  const std::span<const std::byte> odd(shifted.data() + 1, block.size());
  const auto value = FindVersionValue(odd, u"\\StringFileInfo\\040904E4\\CompanyName");
  ASSERT_TRUE(value);
  // The offset counts from the start of the view, not of shifted, so the text is read from a copy
  // of the view.
  EXPECT_EQ(TextAt(Bytes(odd.begin(), odd.end()), value->offset), u"Acme Corp");
}

}  // namespace

namespace {

// The key of a string table: eight upper-case hex digits, language first, zeros kept.
TEST(VersionBlock, TranslationKeyIsEightUpperCaseDigits) {
  const struct {
    TLandCodepage entry;
    std::u16string key;
  } cases[] = {
      {{0x0409, 0x04E4}, u"040904E4"}, {{0x0C0A, 0xFDE9}, u"0C0AFDE9"}, {{0x0000, 0x0000}, u"00000000"},
      {{0xFFFF, 0xFFFF}, u"FFFFFFFF"}, {{0x0001, 0x0ABC}, u"00010ABC"}, {{0xABCD, 0x0001}, u"ABCD0001"},
  };
  for (const auto& c : cases) EXPECT_EQ(TranslationKey(c.entry), c.key) << ToUtf8(c.key);
}

// The first entry of the table, or nothing when there is no whole entry to read.
TEST(VersionBlock, FirstTranslationIsTheFirstWholeEntry) {
  using Table = std::optional<std::vector<std::pair<uint16_t, uint16_t>>>;
  const auto block = [](const Table& table) {
    return SerializeVersionNode(MakeVersionInfo({1, 0, 0, 0}, {{u"040904E4", {{u"CompanyName", u"A"}}}}, table));
  };
  // Of the entry's four bytes the cut leaves the language and takes the code page, while the
  // stored length still says 4. Half an entry must count as none.
  Bytes half = block(Table{{{0x0409, 0x04E4}}});
  half.resize(half.size() - 2);  // the table is the block's last value
  const struct {
    const char* name;
    Bytes bytes;
    // Without a value the case expects no translation at all.
    std::optional<std::pair<uint16_t, uint16_t>> first;
  } cases[] = {
      {"one entry", block(Table{{{0x0409, 0x04E4}}}), std::pair{uint16_t{0x0409}, uint16_t{0x04E4}}},
      {"two entries", block(Table{{{0x040C, 0x04B0}, {0x0409, 0x04E4}}}),
       std::pair{uint16_t{0x040C}, uint16_t{0x04B0}}},
      {"no table", block(std::nullopt), std::nullopt},
      {"no entries", block(Table{std::vector<std::pair<uint16_t, uint16_t>>{}}), std::nullopt},
      {"cut by the block's end", half, std::nullopt},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // The entry is returned by value, so it stays valid after the temporary VersionBlock is gone.
    const std::optional<TLandCodepage> first = VersionBlock(c.bytes).FirstTranslation();
    ASSERT_EQ(first.has_value(), c.first.has_value());
    if (!first) continue;
    EXPECT_EQ(first->wLanguage, c.first->first);
    EXPECT_EQ(first->wCodePage, c.first->second);
  }
}

}  // namespace
