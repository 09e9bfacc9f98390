#include "catalogue/ProfileWriter.h"

#include <optional>

#include "base/PlatformError.h"
#include "base/Text.h"
#include "catalogue/ProfileEncoding.h"
#include "catalogue/ProfileLines.h"
#include "catalogue/ProfileWritePath.h"

using namespace profile;

// WritePrivateProfileStringW's rules, applied to the bytes so that nothing but the one line
// written (or the lines added) changes:
//  - The section is the first header whose name matches (as for reads); the key is the first
//    entry of that section whose key matches, a line without '=' included.
//  - A matching key line is replaced whole by key=value, the key spelled as that line spells it;
//    its line end stays.
//  - A new key goes on a new line after the last entry of the section (comments and blank lines
//    after it stay after it), or right after the header when the section has no entry.
//  - A new section goes at the end of the file as "[section]" and "key=value".
//  - New lines end as the file's first line does (CR LF, LF or CR; CR LF in a file without one),
//    so that a file keeps one kind of line end; a last line without a line end gets one before
//    anything is added.
//  - Text is encoded as the file is: UTF-16LE/BE and UTF-8 with their marks, UTF-8 without a mark
//    when the file is UTF-8 with non-ASCII text, otherwise ANSI (characters the code page lacks
//    become '?', as with the real function). A missing or empty file becomes ANSI.
ProfileEdit PlanProfileUpdate(std::span<const std::byte> bytes, std::u16string_view section, std::u16string_view key,
                              std::u16string_view value) {
  section = StripSpaces(section);
  key = StripSpaces(key);
  const ProfileEncoding enc = DetectProfileEncoding(bytes);
  LineScanner scanner(bytes, enc);

  bool inTarget = false;
  bool sectionFound = false;
  size_t insertAt = 0;
  bool insertNeedsBreak = false;
  std::u16string_view lineEnd;
  std::u16string scratch;
  RawLine line;
  while (scanner.Next(line)) {
    if (lineEnd.empty() && line.next > line.contentEnd) {
      const bool cr = UnitAt(bytes, line.contentEnd, enc) == '\r';
      lineEnd = !cr ? u"\n" : line.next - line.contentEnd > UnitSize(enc) ? u"\r\n" : u"\r";
    }
    // Blank lines and comments change nothing, and before the section only headers matter: the
    // other lines are not decoded.
    const char16_t first = FirstNonBlank(bytes, line, enc);
    if (first == 0 || first == u';' || (!inTarget && first != u'[')) continue;
    scratch.clear();
    AppendDecoded(bytes.subspan(line.begin, line.contentEnd - line.begin), enc, scratch);
    const LineInfo info = ClassifyLine(scratch);
    if (info.kind == LineKind::Section) {
      if (inTarget) break;  // the first section of that name has ended: later ones are never used
      if (EqualsIgnoreCase(info.name, section)) {
        inTarget = sectionFound = true;
        insertAt = line.next;
        insertNeedsBreak = line.next == line.contentEnd;
      }
      continue;
    }
    if (!inTarget || info.kind != LineKind::Entry) continue;
    if (EqualsIgnoreCase(info.name, key)) {
      std::u16string text(info.name);
      text += u'=';
      text += value;
      ProfileEdit edit{line.begin, line.contentEnd - line.begin, {}};
      AppendEncoded(text, enc, edit.inserted);
      return edit;
    }
    insertAt = line.next;
    insertNeedsBreak = line.next == line.contentEnd;
  }

  if (lineEnd.empty()) lineEnd = u"\r\n";
  std::u16string added;
  if (!sectionFound) {
    // After the last line of the file, before a stray last byte of a UTF-16 file.
    insertAt = scanner.End();
    insertNeedsBreak = insertAt > BomSize(enc) && !IsLineBreak(UnitAt(bytes, insertAt - UnitSize(enc), enc));
  }
  if (insertNeedsBreak) added += lineEnd;
  if (!sectionFound) {
    added += u'[';
    added += section;
    added += u']';
    added += lineEnd;
  }
  added += key;
  added += u'=';
  added += value;
  added += lineEnd;

  ProfileEdit edit{insertAt, 0, {}};
  AppendEncoded(added, enc, edit.inserted);
  return edit;
}

std::vector<std::byte> UpdateProfileBytes(std::span<const std::byte> bytes, std::u16string_view section,
                                          std::u16string_view key, std::u16string_view value) {
  std::vector<ProfileEdit> edits;
  edits.push_back(PlanProfileUpdate(bytes, section, key, value));
  return ApplyEdits(bytes, std::move(edits));
}

void WriteProfileEntry(const std::u16string& path, std::u16string_view section, std::u16string_view key,
                       std::u16string_view value) {
  if (const std::u16string why = RefusedProfileEntry(section, key, value); !why.empty()) {
    throw PlatformError(u"Unable to write to " + path + u": " + why);
  }
  const ProfileReadChange expected{std::u16string(section), std::u16string(key), ReadOfValue(value)};
  const ProfileWriteResult result = WriteProfile(path, [&](const ProfileContent& current) {
    ProfileChange change;
    change.edits.push_back(PlanProfileUpdate(current.value_or(std::span<const std::byte>()), section, key, value));
    change.intended.entries.push_back(expected);
    return std::optional(std::move(change));
  });
  if (result.status == ProfileWriteStatus::Written) return;
  if (result.status == ProfileWriteStatus::NotProved) {
    throw PlatformError(u"Unable to write to " + path + u": " + ProofRefusal(result.proof) + u"; nothing was written");
  }
  throw PlatformError(result.message);
}
