// Case folding of profile names and file names. The same rows run natively (the generated
// table) and under wine, where ToUpperOrdinal and the comparisons are the platform's own and
// UpperCaseByTable is the table: there each row holds the table against the platform.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "base/Text.h"
#include "base/UpperCaseTable.h"

namespace {

struct Fold {
  char16_t unit;
  char16_t upper;
  const char* what;
};

constexpr Fold kFolds[] = {
    // ASCII
    {u'a', u'A', "a"},
    {u'z', u'Z', "z"},
    {u'Q', u'Q', "a capital stays"},
    {u'[', u'[', "punctuation"},
    {u'0', u'0', "digit"},
    {u'`', u'`', "grave accent, just before a"},
    {u'{', u'{', "left brace, just after z"},
    {0x0000, 0x0000, "the first unit"},
    // Latin-1
    {0x00E9, 0x00C9, "e acute"},
    {0x00FE, 0x00DE, "thorn"},
    {0x00FF, 0x0178, "y diaeresis: its capital lies outside Latin-1"},
    {0x0178, 0x0178, "capital Y diaeresis stays"},
    {0x00F7, 0x00F7, "division sign"},
    {0x00DF, 0x00DF, "sharp s: no single upper case"},
    {0x00B5, 0x00B5, "micro sign: its upper case (Greek Mu) does not lead back to it"},
    // Latin Extended-A and -B, IPA, Latin Extended Additional, -C, -D
    {0x0101, 0x0100, "a macron"},
    {0x0100, 0x0100, "capital A macron stays: the small letters around it step by two"},
    {0x012F, 0x012E, "i ogonek"},
    {0x0177, 0x0176, "y circumflex"},
    {0x017E, 0x017D, "z caron"},
    {0x0131, 0x0131, "dotless i: I lower-cases to i (two after i ogonek)"},
    {0x017F, 0x017F, "long s: S lower-cases to s"},
    {0x0149, 0x0149, "n preceded by apostrophe: no single upper case"},
    {0x0180, 0x0243, "b stroke"},
    {0x01C6, 0x01C4, "dz caron"},
    {0x01C5, 0x01C5, "title-case Dz caron stays"},
    {0x01DD, 0x018E, "turned e"},
    {0x0250, 0x2C6F, "turned a"},
    {0x1E01, 0x1E00, "a ring below"},
    {0x1EFF, 0x1EFE, "y loop"},
    {0x2C65, 0x023A, "a stroke: its capital lies before it"},
    {0xA723, 0xA722, "egyptological alef"},
    // Greek
    {0x03B1, 0x0391, "alpha"},
    {0x03C9, 0x03A9, "omega"},
    {0x03C3, 0x03A3, "sigma"},
    {0x03C2, 0x03C2, "final sigma: Sigma lower-cases to sigma"},
    {0x03AC, 0x0386, "alpha tonos"},
    {0x03CC, 0x038C, "omicron tonos"},
    {0x0390, 0x0390, "iota dialytika tonos: no single upper case"},
    {0x03F2, 0x03F9, "lunate sigma"},
    {0x1F00, 0x1F08, "alpha psili"},
    {0x1F51, 0x1F59, "upsilon dasia: only every second letter of the row has a capital"},
    {0x1F52, 0x1F52, "upsilon psili varia: no single upper case"},
    {0x1F57, 0x1F5F, "upsilon dasia perispomeni"},
    // Cyrillic, Armenian, Georgian, Cherokee, Glagolitic, Coptic
    {0x0430, 0x0410, "a"},
    {0x044F, 0x042F, "ya"},
    {0x0451, 0x0401, "io"},
    {0x045F, 0x040F, "dzhe"},
    {0x0491, 0x0490, "ghe upturn"},
    {0x04CF, 0x04C0, "palochka"},
    {0x0527, 0x0526, "shha descender"},
    {0x1C80, 0x1C80, "rounded ve: its upper case (Ve) does not lead back to it"},
    {0x0561, 0x0531, "Armenian ayb"},
    {0x10D0, 0x1C90, "Georgian an: Mtavruli capital"},
    {0xAB70, 0x13A0, "Cherokee small a"},
    {0x2C30, 0x2C00, "Glagolitic azu"},
    {0x2C81, 0x2C80, "Coptic alfa"},
    // Letter-like symbols
    {0x2170, 0x2160, "small roman numeral one"},
    {0x24D0, 0x24B6, "circled a"},
    // Full width
    {0xFF41, 0xFF21, "full-width a"},
    {0xFF5A, 0xFF3A, "full-width z"},
    {0xFF21, 0xFF21, "full-width A stays"},
    {0xFF10, 0xFF10, "full-width digit"},
    // Scripts without case
    {0x05D0, 0x05D0, "Hebrew alef"},
    {0x0627, 0x0627, "Arabic alef"},
    {0x3042, 0x3042, "hiragana a"},
    {0x4E00, 0x4E00, "CJK one"},
    // Surrogates, private use, the last unit: each unit by itself, none changes
    {0xD801, 0xD801, "high surrogate"},
    {0xDC28, 0xDC28, "low surrogate (of Deseret small long i)"},
    {0xDFFF, 0xDFFF, "last low surrogate"},
    {0xE000, 0xE000, "private use"},
    {0xFFFF, 0xFFFF, "noncharacter"},
};

std::string Hex(char16_t unit) {
  char text[8];
  std::snprintf(text, sizeof text, "U+%04X", static_cast<unsigned>(unit));
  return text;
}

TEST(CaseFolding, UpperCaseOfLettersFromSeveralScripts) {
  for (const Fold& f : kFolds) {
    const std::string row = Hex(f.unit) + " " + f.what;
    EXPECT_EQ(Hex(ToUpperOrdinal(f.unit)), Hex(f.upper)) << row;
    EXPECT_EQ(Hex(UpperCaseByTable(f.unit)), Hex(f.upper)) << row << " (generated table)";
    const std::u16string unit(1, f.unit);
    const std::u16string upper(1, f.upper);
    EXPECT_TRUE(EqualsIgnoreCase(unit, upper)) << row;
    EXPECT_EQ(CompareOrdinalIgnoreCase(unit, upper), 0) << row;
  }
}

// The rule pairs an upper case with the one letter it lower-cases to, so no upper case has an
// upper case of its own: a range of the table that reached a capital would shift it again.
TEST(CaseFolding, EveryUpperCaseOfTheTableIsItsOwnUpperCase) {
  for (unsigned u = 0; u <= 0xFFFF; ++u) {
    const char16_t upper = UpperCaseByTable(static_cast<char16_t>(u));
    ASSERT_EQ(Hex(UpperCaseByTable(upper)), Hex(upper)) << "the upper case of " << Hex(static_cast<char16_t>(u));
  }
}

TEST(CaseFolding, LettersWithoutASimpleUpperCaseStayApart) {
  const std::u16string pairs[][2] = {
      {u"\u0131", u"I"},               // dotless i
      {u"\u0130", u"i"},               // capital I with dot
      {u"\u017F", u"S"},               // long s
      {u"\u03C2", u"\u03C3"},          // final sigma, sigma
      {u"\u00B5", u"\u03BC"},          // micro sign, mu
      {u"\u01C5", u"\u01C4"},          // title case, capital
      {u"\u00DF", u"\u1E9E"},          // sharp s, capital sharp s
      {u"\U00010428", u"\U00010400"},  // Deseret: a pair of surrogates is not one letter here
  };
  for (const auto& pair : pairs) {
    EXPECT_FALSE(EqualsIgnoreCase(pair[0], pair[1])) << Hex(pair[0][0]) << " vs " << Hex(pair[1][0]);
    EXPECT_NE(CompareOrdinalIgnoreCase(pair[0], pair[1]), 0) << Hex(pair[0][0]) << " vs " << Hex(pair[1][0]);
  }
}

TEST(CaseFolding, OrderIsThatOfTheUpperCasedCodeUnits) {
  struct Order {
    std::u16string before;
    std::u16string after;
  };
  const Order orders[] = {
      {u"\u00FFa.exe", u"\u0178b.exe"},  // Y diaeresis both: then a before b
      {u"\u0178a.exe", u"\u00FFb.exe"},
      {u"Zeta", u"\u00E9"},    // E acute (U+00C9) after Z
      {u"Zeta", u"[x]"},       // '[' after 'Z'
      {u"ab", u"AB_"},         // a prefix first
      {u"\u03C9", u"\u0436"},  // Omega (U+03A9) before Zhe (U+0416)
      {u"\uFF41", u"\uFF42"},  // full-width a before full-width b
  };
  for (const Order& o : orders) {
    EXPECT_LT(CompareOrdinalIgnoreCase(o.before, o.after), 0) << ToUtf8(o.before) << " < " << ToUtf8(o.after);
    EXPECT_GT(CompareOrdinalIgnoreCase(o.after, o.before), 0) << ToUtf8(o.after) << " > " << ToUtf8(o.before);
  }
  EXPECT_EQ(CompareOrdinalIgnoreCase(u"", u""), 0);
  EXPECT_LT(CompareOrdinalIgnoreCase(u"", u"a"), 0);
  EXPECT_TRUE(
      EqualsIgnoreCase(u"\u039C\u039F\u039D\u03A4\u0388\u039B\u039F", u"\u03BC\u03BF\u03BD\u03C4\u03AD\u03BB\u03BF"));
}

}  // namespace
