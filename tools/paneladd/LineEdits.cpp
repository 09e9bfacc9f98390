/*
 * Reads and builds names that end in a number, and turns edits of single lines into splices of the
 * catalogue's bytes. Offsets in a LineEdit count characters of the decoded line. DigitsRewritable
 * tells whether they also hold in the bytes, and has to be asked before AsProfileEdits, which does
 * not check again.
 */
#include "tools/paneladd/LineEdits.h"

#include <algorithm>

#include "base/Text.h"
#include "catalogue/Ini.h"

std::u16string Numbered(std::u16string_view family, int n) { return std::u16string(family) + ToU16(n); }

// Empty numbers are skipped: with only FIRM0 and FIRM2 filled, position 1 gives 2. A position past
// the last gives 0, the same answer as FIRM0.
int FirmNumber(const ProfileFile& profile, const std::u16string& section, size_t position) {
  size_t seen = 0;
  for (int n = 0; n < MAX_MODEL; ++n) {
    if (profile.ReadView(section, Numbered(u"FIRM", n)).empty()) continue;
    if (seen++ == position) return n;
  }
  return 0;
}

int NumberOf(std::u16string_view name, std::u16string_view family) {
  // One or two digits must follow, so FIRM and FIRM100 both give -1.
  if (name.size() <= family.size() || name.size() > family.size() + 2) return -1;
  if (!EqualsIgnoreCase(name.substr(0, family.size()), family)) return -1;
  const std::u16string_view digits = name.substr(family.size());
  if (digits.size() > 1 && digits[0] == u'0') return -1;
  int n = 0;
  for (char16_t c : digits) {
    if (c < u'0' || c > u'9') return -1;
    n = n * 10 + (c - u'0');
  }
  return n;
}

LineEdit Renumbered(const std::u16string& text, const profile::LineInfo& info, size_t familyLength, int number) {
  // `info.name` must be a view into this very `text`, or the pointer difference means nothing.
  const size_t offset = static_cast<size_t>(info.name.data() - text.data());
  return LineEdit{false, offset + familyLength, offset + info.name.size(), ToU16(number)};
}

bool DigitsRewritable(const std::u16string& text, const LineEdit& edit, ProfileEncoding encoding) {
  if (edit.remove || encoding == ProfileEncoding::Utf16LE || encoding == ProfileEncoding::Utf16BE) return true;
  return std::none_of(text.begin(), text.begin() + static_cast<std::ptrdiff_t>(edit.to),
                      [](char16_t c) { return c >= 0x80; });
}

std::vector<ProfileEdit> AsProfileEdits(ProfileEncoding encoding,
                                        const std::vector<std::pair<profile::RawLine, LineEdit>>& edits) {
  std::vector<ProfileEdit> splices;
  splices.reserve(edits.size());
  const size_t unit = profile::UnitSize(encoding);
  for (const auto& [raw, edit] : edits) {
    if (edit.remove) {
      // Up to `next`, so the line end goes with the line.
      splices.push_back({raw.begin, raw.next - raw.begin, {}});
      continue;
    }
    ProfileEdit digits{raw.begin + edit.from * unit, (edit.to - edit.from) * unit, {}};
    profile::AppendEncoded(edit.digits, encoding, digits.inserted);
    splices.push_back(std::move(digits));
  }
  return splices;
}
