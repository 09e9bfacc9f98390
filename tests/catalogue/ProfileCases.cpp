/*
 * Builds two tables of small profile files, held as byte strings, with one request per row and the
 * answer it must give: a value for a read, the file's complete bytes for a write. File texts that
 * are long or shared are set up as locals first and copied into the rows that name them, so
 * changing such a text can change the answer of several rows at once. The functions keep no state,
 * and a call returns a fresh vector whose rows own their bytes. The reason at the end of a row may
 * be left out; it is then null, which claims that wine gives the same answer.
 */
#include "tests/catalogue/ProfileCases.h"

#include "tests/catalogue/CatalogueTestSupport.h"

using namespace std::string_literals;

// Rows cover the reading rules of docs/platform.md, the tricky files first (numbered in the
// comments), then the rules they do not show.
std::vector<ReadCase> ReadCases() {
  const std::string quotes =
      "[Q]\r\nA=\"  quoted  \"\r\nB='single'\r\nC=\"mixed'\r\nD=\"\r\nE=\"\"\r\nF=\"\"x\"\"\r\nH=\"a\"b\"\r\n"
      "I =  \"x\"  \r\nJ=\"\r\n";
  // A ';' makes a comment only as the first character after leading blanks, so the SYS4 line is
  // one and the ';' in SYS2's value is not. '#' has no such role and belongs to the key, which is
  // why the row asks for "#SYS3".
  const std::string comments = "[M]\r\n;SYS0=X\r\nSYS2=Val ;c\r\n#SYS3=h\r\n  ;SYS4=Y\r\n";
  // [m] equals [M] when case is ignored, and a read searches only the first section of a name. So
  // L, present only in the second, reads as "", and K gives "first", neither "second" nor "third".
  const std::string dups = "[M]\r\nK=first\r\nK=second\r\n[m]\r\nL=x\r\nK=third\r\n";
  // Only the first '=' divides a line: A=b=c is key A with value b=c. The last line has an empty
  // key, which can be asked for as "". NOEQ and EMPTY both read as "", so a read alone cannot tell
  // them apart.
  const std::string equals = "[M]\r\nNOEQ\r\nEMPTY=\r\nA=b=c\r\n=novalue\r\n";
  // The quotes go before the cut to 2047 characters. R is 2049 characters with its quotes and
  // comes back whole as 2047; cutting first would leave the opening quote and 2046 letters. Q
  // likewise gives 2047 letters and no quote. V is cut from 3000, and W, exactly at the limit,
  // loses nothing.
  const std::string long3000 = "[M]\r\nV=" + std::string(3000, 'x') + "\r\nW=" + std::string(2047, 'y') + "\r\nQ=\"" +
                               std::string(3000, 'z') + "\"\r\nR=\"" + std::string(2047, 'q') + "\"\r\n";
  // U+043B does not exist in code page 1252, so the value cannot survive a detour through ANSI.
  const std::string unicode16 = Utf16LEFile(u"[M]\r\nK=\u00e9\u043b\r\n");
  // The same text with the bytes of each unit swapped, so only the mark tells the two files apart.
  const std::string unicode16be = Utf16BEFile(u"[M]\r\nK=\u00e9\u043b\r\n");
  const std::string utf8bom = "\xEF\xBB\xBF[M]\r\nK=\xC3\xA9\r\n";
  // K stands twice so that the answer shows where it came from: "before" must not appear for
  // section "", and M gives "inside".
  const std::string beforeSection = "K=before\r\n[M]\r\nK=inside\r\n";
  // The key k has a different value under N, O and T, so the answer tells which header was in
  // force. [N]x] is named N, since the name ends at the first ']'. [O has no ']' and takes the
  // rest of the line as its name. In [S]k=v the text after the bracket is dropped, so S has j but
  // no k. The last header shows that blanks before the bracket and around the name do not count.
  const std::string headers = "[N]x]\r\nk=1\r\n[O\r\nk=2\r\n[S]k=v\r\nj=3\r\n  [  T\t]  junk\r\nk=4\r\n";
  // Tabs and vertical tabs are trimmed on both sides of key and value, but a form feed is no blank
  // and stays: f reads as 'v' followed by the form feed.
  const std::string blanks = "[M]\r\n\tk\t=\tv\t\r\n\vw\v=\vx\v\r\nf=v\f\r\n";
  // [] opens a real section whose name is empty, so asking for "" finds k here, unlike keys that
  // merely stand before the first header.
  const std::string emptySection = "[]\r\nk=v\r\n";
  // The search ends at the first line whose key matches, even when it has no '='. The bare K
  // therefore answers "" and hides K=v below it.
  const std::string noEqualsFirst = "[M]\r\nK\r\nK=v\r\n";
  // Shared by the Latin, Greek, Cyrillic and full-width rows. The rows store only the pointer,
  // which stays good after the return because a string literal lives as long as the program; text
  // built in a local string would not. The dotless i, long s and final sigma rows go without it:
  // they expect no match, and folding only ASCII letters gives none either.
  const char* const kWineFoldsAsciiOnly =
      "wine's profile functions fold only ASCII letters of the names (wcsnicmp); we fold every letter as "
      "Windows' ordinal comparison does (CompareStringOrdinal)";
  // Names beyond ASCII, in a UTF-16 file so that every reader sees the same letters.
  const std::string foldedNames = Utf16LEFile(
      u"[\u0178\u00C9]\r\n\u0176\u0100=Latin\r\n"
      u"[\u039C\u039F\u039D\u03A4\u0388\u039B\u039F]\r\n\u039A\u039B\u0395\u0399\u0394\u038A=Greek\r\n"
      u"[\u041C\u041E\u0414\u0415\u041B\u042C]\r\n\u0401\u0416=Cyrillic\r\n"
      u"[\uFF2D\uFF2F\uFF24\uFF25\uFF2C]\r\n\uFF2B=FullWidth\r\n"
      u"[I]\r\nS=plain\r\n\u03A3=Sigma\r\n");

  // Fields go by position: name, file, section, key, expected value, then the optional reason.
  // Folding maps single code units, such as U+00FF to U+0178. Unicode's general upper-casing would
  // also turn U+0131 into I, U+017F into S and U+03C2 into U+03A3; the three rows expecting ""
  // fail if such a table is used. Files containing a NUL need the s suffix, or they would end at
  // "K=ab" and lose the J line.
  return {
      // 1: names match without regard to case.
      {"LowerCaseNames", "[model]\r\nsys0=Alpha\r\n", u"MODEL", u"SYS0", u"Alpha"},
      {"MixedCaseQuery", "[MODEL]\r\nSYS0=Alpha\r\n", u"MoDeL", u"sYs0", u"Alpha"},
      // ... beyond ASCII too, a code unit at a time as Windows' ordinal comparison folds it.
      {"LatinNamesFoldCase", foldedNames, u"\u00FF\u00E9", u"\u0177\u0101", u"Latin", kWineFoldsAsciiOnly},
      {"GreekNamesFoldCase", foldedNames, u"\u03BC\u03BF\u03BD\u03C4\u03AD\u03BB\u03BF",
       u"\u03BA\u03BB\u03B5\u03B9\u03B4\u03AF", u"Greek", kWineFoldsAsciiOnly},
      {"CyrillicNamesFoldCase", foldedNames, u"\u043C\u043E\u0434\u0435\u043B\u044C", u"\u0451\u0436", u"Cyrillic",
       kWineFoldsAsciiOnly},
      {"FullWidthNamesFoldCase", foldedNames, u"\uFF4D\uFF4F\uFF44\uFF45\uFF4C", u"\uFF4B", u"FullWidth",
       kWineFoldsAsciiOnly},
      {"DotlessINotI", foldedNames, u"\u0131", u"S", u""},
      {"LongSNotS", foldedNames, u"I", u"\u017F", u""},
      {"FinalSigmaNotSigma", foldedNames, u"I", u"\u03C2", u""},
      // 2: blanks around key and value.
      {"SpacesAroundKeyAndValue", "[M]\r\n   SYS0   =    Value with  spaces   \t\r\n", u"M", u"SYS0",
       u"Value with  spaces"},
      // 3: spaces around the names asked for.
      {"SpaceAfterKeyAskedFor", "[MODEL]\r\nSYS0=A\r\n", u"MODEL", u"SYS0 ", u"A"},
      {"SpacesAroundSectionAskedFor", "[MODEL]\r\nSYS0=A\r\n", u"  MODEL  ", u"SYS0", u"A"},
      // 4: only ' ' is stripped from the names asked for.
      {"TabAfterKeyAskedFor", "[MODEL]\r\nSYS0=A\r\n", u"MODEL", u"SYS0\t", u"",
       "wine strips 0x09-0x0D, 0x1A and ' ' from the names asked for; Windows only ' '"},
      // 5: one pair of matching quotes.
      {"QuotesRemoved", quotes, u"Q", u"A", u"  quoted  "},
      {"SingleQuotesRemoved", quotes, u"Q", u"B", u"single"},
      {"MixedQuotesKept", quotes, u"Q", u"C", u"\"mixed'"},
      {"LoneQuoteKept", quotes, u"Q", u"D", u"\""},
      {"EmptyQuotes", quotes, u"Q", u"E", u""},
      {"DoubledQuotesLoseOnePair", quotes, u"Q", u"F", u"\"x\""},
      {"InnerQuoteKept", quotes, u"Q", u"H", u"a\"b"},
      {"QuotesAfterBlanksRemoved", quotes, u"Q", u"I", u"x"},
      {"LoneQuoteLastLine", quotes, u"Q", u"J", u"\""},
      // 6: comments.
      {"SemicolonLineIsComment", comments, u"M", u"SYS0", u""},
      {"SemicolonKeyNotReachable", comments, u"M", u";SYS0", u"",
       "wine keeps ';' lines as keys named ';SYS0'; Windows treats them as comments"},
      {"NoInlineComments", comments, u"M", u"SYS2", u"Val ;c"},
      {"HashIsNoComment", comments, u"M", u"#SYS3", u"h"},
      {"IndentedSemicolonLineIsComment", comments, u"M", u"SYS4", u""},
      // 7: duplicates.
      {"FirstDuplicateKeyWins", dups, u"M", u"K", u"first"},
      {"SecondSectionOfSameNameUnseen", dups, u"M", u"L", u""},
      // 8: '=' and lines without it.
      {"LineWithoutEqualsReadsMissing", equals, u"M", u"NOEQ", u""},
      {"EmptyValue", equals, u"M", u"EMPTY", u""},
      {"ValueAfterFirstEquals", equals, u"M", u"A", u"b=c"},
      {"EmptyKey", equals, u"M", u"", u"novalue"},
      {"LineWithoutEqualsHidesLaterKey", noEqualsFirst, u"M", u"K", u""},
      // 9: 2047 characters.
      {"LongValueCut", long3000, u"M", u"V", std::u16string(2047, u'x')},
      {"Value2047Whole", long3000, u"M", u"W", std::u16string(2047, u'y')},
      {"LongQuotedValueCut", long3000, u"M", u"Q", std::u16string(2047, u'z')},
      {"Quoted2047Whole", long3000, u"M", u"R", std::u16string(2047, u'q'),
       "wine cuts the quoted value to the buffer before removing the closing quote and then drops "
       "the last character as if it were the quote (2046 characters)"},
      // 10, 11: encodings with a byte-order mark.
      {"Utf16LE", unicode16, u"M", u"K", u"\u00e9\u043b"},
      {"Utf16BE", unicode16be, u"M", u"K", u"\u00e9\u043b"},  // Windows reads ANSI; wine and we honour it
      {"Utf8BomFirstLine", utf8bom, u"M", u"K", u"\u00e9"},   // Windows loses line 1; wine and we honour it
      // Without a mark: UTF-8 when valid (product decision), otherwise ANSI (1252 here).
      {"NoBomValidUtf8", "[M]\r\nK=caf\xC3\xA9\r\n", u"M", u"K", u"caf\u00e9",
       "wine (and Windows) read a file without a byte-order mark as ANSI; we read valid UTF-8 as UTF-8"},
      {"NoBomAnsi", "[M]\r\nK=caf\xE9 \x80\r\n", u"M", u"K", u"caf\u00e9 \u20ac"},
      // 12: keys before any section.
      {"KeyBeforeSectionUnreachable", beforeSection, u"", u"K", u"",
       "wine 8 returns the keys before the first section for section \"\"; Windows never does"},
      {"KeyInSectionAfterStrayKey", beforeSection, u"M", u"K", u"inside"},
      // 13: line ends.
      {"CrOnly", "[M]\rA=1\rB=2\r", u"M", u"B", u"2"},
      {"LfOnly", "[M]\nA=1\nB=2\n", u"M", u"B", u"2"},
      {"MixedLineEnds", "[M]\r\nA=1\nB=2\rC=3", u"M", u"C", u"3"},
      {"NoTrailingNewline", "[M]\r\nA=1", u"M", u"A", u"1"},
      // 14: section headers.
      {"SectionEndsAtFirstBracket", headers, u"N", u"k", u"1",
       "wine ends a section name at the last ']' (\"N]x\"); Windows at the first"},
      {"SectionNameWithBracketUnknown", headers, u"N]x", u"k", u"",
       "wine ends a section name at the last ']' (\"N]x\"); Windows at the first"},
      {"SectionWithoutClosingBracket", headers, u"O", u"k", u"2",
       "wine takes a line without ']' for a key of the previous section; Windows for a header"},
      {"TextAfterBracketIgnored", headers, u"S", u"k", u""},
      {"KeyAfterHeaderWithText", headers, u"S", u"j", u"3"},
      {"BlanksAroundHeaderName", headers, u"T", u"k", u"4"},
      {"EmptySectionName", emptySection, u"", u"k", u"v",
       "wine does not find the keys of a '[]' section when asked for section \"\"; Windows does"},
      // Blanks are space, tab and vertical tab; wine also strips CR, LF, FF and ^Z.
      {"TabsAroundKeyAndValue", blanks, u"M", u"k", u"v"},
      {"VerticalTabsAroundKeyAndValue", blanks, u"M", u"w", u"x"},
      {"FormFeedKept", blanks, u"M", u"f", u"v\f", "wine also strips form feeds around the value; Windows only blanks"},
      // NUL: a NUL ends the line's content.
      {"NulEndsValue", "[M]\r\nK=ab\0cd\r\nJ=2\r\n"s, u"M", u"K", u"ab"},
      {"LineAfterNulRead", "[M]\r\nK=ab\0cd\r\nJ=2\r\n"s, u"M", u"J", u"2"},
      // Missing things read as "".
      {"MissingSection", "[M]\r\nK=1\r\n", u"X", u"K", u""},
      {"MissingKey", "[M]\r\nK=1\r\n", u"M", u"X", u""},
      {"EmptyFile", "", u"M", u"K", u""},
  };
}

// A write has three outcomes. A key found in the first section of that name has its value
// replaced; a missing key goes after that section's last key line, so n=3 lands before the blank
// line and the comment that follow k; a missing section goes to the end of the file. Added lines
// copy the first line's ending, or use CR LF when the file is new or empty. An addition after an
// unfinished last line first ends that line, while a replacement there adds no line end:
// "[A]\r\nk=1" becomes "[A]\r\nk=2".
std::vector<WriteCase> WriteCases() {
  // With B behind A, a key added to A has to be inserted in the middle of the file, before [B],
  // while one added to B goes to the end. The row that asks for "b" also shows that the section is
  // found without regard to case and no second one is made.
  const std::string twoSections = "[A]\r\nk=1\r\n[B]\r\nj=2\r\n";
  return {
      // 15: a new file, then a key added to it.
      {"NewFile", std::nullopt, u"PAN0", u"MOD", u"X", "[PAN0]\r\nMOD=X\r\n"},
      {"KeyAddedToNewFile", "[PAN0]\r\nMOD=X\r\n", u"pan0", u"FIRM0", u"1.0", "[PAN0]\r\nMOD=X\r\nFIRM0=1.0\r\n"},
      {"EmptyFile", "", u"A", u"k", u"v", "[A]\r\nk=v\r\n"},
      // Replace in place, the key spelled as in the file.
      {"ReplaceInPlace", twoSections, u"A", u"k", u"new", "[A]\r\nk=new\r\n[B]\r\nj=2\r\n"},
      {"ReplaceKeepsKeySpelling", "[pan0]\r\nfirm0=1.0\r\n", u"PAN0", u"FIRM0", u"2.0", "[pan0]\r\nfirm0=2.0\r\n"},
      {"ReplaceLastLineWithoutNewline", "[A]\r\nk=1", u"A", u"k", u"2", "[A]\r\nk=2",
       "wine rewrites the whole file, so its last line gets a CR LF; we change nothing but the value's line"},
      {"ReplaceLineWithoutEquals", "[A]\r\nk\r\n", u"A", u"k", u"v", "[A]\r\nk=v\r\n"},
      // A new key after the last key of its section.
      {"NewKeyAtSectionEnd", twoSections, u"A", u"n", u"3", "[A]\r\nk=1\r\nn=3\r\n[B]\r\nj=2\r\n"},
      {"NewKeyInLastSection", twoSections, u"b", u"n", u"3", "[A]\r\nk=1\r\n[B]\r\nj=2\r\nn=3\r\n"},
      {"NewKeyAfterLastLineWithoutNewline", "[A]\r\nk=1", u"A", u"j", u"2", "[A]\r\nk=1\r\nj=2\r\n"},
      {"NewKeyInEmptySection", "[A]\r\n[B]\r\nj=1\r\n", u"A", u"k", u"v", "[A]\r\nk=v\r\n[B]\r\nj=1\r\n"},
      {"NewKeyInFirstOfDuplicateSections", "[A]\r\nk=1\r\n[a]\r\nj=2\r\n", u"A", u"j", u"3",
       "[A]\r\nk=1\r\nj=3\r\n[a]\r\nj=2\r\n"},
      // A new section at the end.
      {"NewSectionAtEnd", "[A]\r\nk=1\r\n", u"B", u"j", u"2", "[A]\r\nk=1\r\n[B]\r\nj=2\r\n"},
      {"NewSectionAfterLastLineWithoutNewline", "[A]\r\nk=1", u"B", u"j", u"2", "[A]\r\nk=1\r\n[B]\r\nj=2\r\n"},
      {"KeysBeforeFirstSectionStay", "x=1\r\n[A]\r\n", u"A", u"k", u"v", "x=1\r\n[A]\r\nk=v\r\n"},
      // Every other line byte for byte.
      {"OtherLinesByteForByte", "; head\r\n[A]\r\n  k = 1 \r\n\r\n; tail of A\r\n[B]\n j=2\n", u"A", u"n", u"3",
       "; head\r\n[A]\r\n  k = 1 \r\nn=3\r\n\r\n; tail of A\r\n[B]\n j=2\n",
       "wine rewrites the whole file from its parsed tree: blank lines go, comments and blanks move"},
      {"ReplaceKeepsNeighbours", "[A]\n  x = 1 \n\nk=1\n\n[B]\nj=2", u"A", u"k", u"2",
       "[A]\n  x = 1 \n\nk=2\n\n[B]\nj=2",
       "wine rewrites the whole file from its parsed tree: blank lines go, LF becomes CR LF"},
      {"CrOnlyFileKeepsItsLineEnds", "[A]\rk=1\r", u"A", u"k", u"2", "[A]\rk=2\r",
       "wine rewrites the whole file with CR LF"},
      // New lines end as the file's first line does.
      {"LfFileGetsLfLines", "[A]\nk=1\n", u"A", u"j", u"2", "[A]\nk=1\nj=2\n",
       "Windows and wine write CR LF into any file"},
      {"LfFileGetsLfSection", "[A]\nk=1", u"B", u"j", u"2", "[A]\nk=1\n[B]\nj=2\n",
       "Windows and wine write CR LF into any file"},
      {"CrFileGetsCrLines", "[A]\rk=1\r", u"B", u"j", u"2", "[A]\rk=1\r[B]\rj=2\r",
       "Windows and wine write CR LF into any file"},
      {"Utf16LfFileGetsLfLines", Utf16LEFile(u"[A]\nk=1\n"), u"A", u"j", u"2", Utf16LEFile(u"[A]\nk=1\nj=2\n"),
       "Windows and wine write CR LF into any file"},
      // Names without the spaces around them, the value as given.
      {"NamesStrippedValueAsGiven", "", u"  NEW  ", u" k ", u" v ", "[NEW]\r\nk= v \r\n",
       "wine strips only the blanks before the names and the value (\"[NEW  ]\", \"k =v \"); Windows strips the "
       "spaces around the names and writes the value as given"},
      // Encodings kept.
      {"Utf16LEStaysUtf16LE", Utf16LEFile(u"[A]\r\nk=\u00e9\r\n"), u"A", u"k", u"\u043b",
       Utf16LEFile(u"[A]\r\nk=\u043b\r\n")},
      {"Utf16LENewSection", Utf16LEFile(u"[A]\r\nk=\u00e9\r\n"), u"B", u"j", u"\u043b",
       Utf16LEFile(u"[A]\r\nk=\u00e9\r\n[B]\r\nj=\u043b\r\n")},
      {"Utf16BEStaysUtf16BE", Utf16BEFile(u"[A]\r\nk=1\r\n"), u"A", u"j", u"\u00e9",
       Utf16BEFile(u"[A]\r\nk=1\r\nj=\u00e9\r\n")},
      {"Utf8BomStaysUtf8", "\xEF\xBB\xBF[A]\r\nk=\xC3\xA9\r\n", u"A", u"j", u"\u00fc",
       "\xEF\xBB\xBF[A]\r\nk=\xC3\xA9\r\nj=\xC3\xBC\r\n"},
      {"AnsiStaysAnsi", "[A]\r\nk=caf\xE9\r\n", u"A", u"j", u"\u00fc\u20ac", "[A]\r\nk=caf\xE9\r\nj=\xFC\x80\r\n"},
      {"AsciiGetsAnsi", "[A]\r\nk=1\r\n", u"A", u"j", u"\u00e9", "[A]\r\nk=1\r\nj=\xE9\r\n"},
      // The file's last character outside ASCII goes: it reads as ANSI afterwards, and the same.
      {"Utf8LosingItsLastAccent", "[A]\r\nk=caf\xC3\xA9\r\nj=1\r\n", u"A", u"k", u"cafe", "[A]\r\nk=cafe\r\nj=1\r\n"},
      {"Utf8WithoutBomStaysUtf8", "[A]\r\nk=caf\xC3\xA9\r\n", u"A", u"j", u"\u00fc",
       "[A]\r\nk=caf\xC3\xA9\r\nj=\xC3\xBC\r\n",
       "wine (and Windows) take a file without a byte-order mark for ANSI and write ANSI into it"},
  };
}
