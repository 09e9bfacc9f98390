#include "tools/panelcheck/AllowComments.h"

#include <algorithm>
#include <string>
#include <string_view>

#include "base/Text.h"
#include "catalogue/ProfileLines.h"
#include "tools/panelcheck/ShortList.h"

namespace {

struct Allow {
  size_t line = 0;  // of the comment
  std::vector<std::string> codes;
  std::vector<bool> used;
  bool beforeSections = false;  // before the first section: findings without a line
  size_t target = 0;            // the line after it (0: none)
  size_t sectionEnd = 0;        // when the target is a header: the line its section ends before
};

bool IsWordEnd(std::u16string_view text, size_t at) { return at == text.size() || profile::IsBlank(text[at]); }

// The codes of "; panelcheck: allow CODE [CODE...]" (blanks or commas between codes); false for
// any other line.
bool ParseAllow(std::u16string_view text, std::vector<std::string>& codes) {
  text = profile::TrimBlanks(text);
  if (text.empty() || text.front() != u';') return false;
  text = profile::TrimBlanks(text.substr(1));
  constexpr std::u16string_view kTool = u"panelcheck:";
  constexpr std::u16string_view kAllow = u"allow";
  if (text.substr(0, kTool.size()) != kTool) return false;
  text = profile::TrimBlanks(text.substr(kTool.size()));
  if (text.substr(0, kAllow.size()) != kAllow || !IsWordEnd(text, kAllow.size())) return false;
  text = text.substr(kAllow.size());
  std::u16string code;
  for (const char16_t c : text) {
    if (profile::IsBlank(c) || c == u',') {
      if (!code.empty()) codes.push_back(ToUtf8(code));
      code.clear();
    } else {
      code += c;
    }
  }
  if (!code.empty()) codes.push_back(ToUtf8(code));
  return true;
}

std::vector<Allow> FindAllows(const ProfileFile& profile, const std::vector<ProfileSection>& sections) {
  std::vector<Allow> allows;
  const auto bytes = profile.Bytes();
  const ProfileEncoding encoding = profile.Encoding();
  profile::LineScanner scanner(bytes, encoding);
  profile::RawLine raw;
  size_t line = 0;
  size_t pending = 0;  // allows at the end of `allows` still waiting for their line
  bool sectionSeen = false;
  std::u16string text;
  while (scanner.Next(raw)) {
    ++line;
    const char16_t first = profile::FirstNonBlank(bytes, raw, encoding);
    if (IsAllowCommentLine(bytes, raw, encoding)) {
      text.clear();
      profile::AppendDecoded(bytes.subspan(raw.begin, raw.contentEnd - raw.begin), encoding, text);
      Allow allow;
      if (ParseAllow(text, allow.codes)) {
        allow.line = line;
        allow.used.assign(allow.codes.size(), false);
        allow.beforeSections = !sectionSeen;
        allows.push_back(std::move(allow));
        ++pending;
        continue;
      }
    }
    for (size_t i = allows.size() - pending; i < allows.size(); ++i) allows[i].target = line;
    pending = 0;
    sectionSeen |= first == u'[';
  }
  // A header's section runs to the next header of the file.
  for (auto& allow : allows) {
    const auto header =
        std::find_if(sections.begin(), sections.end(), [&](const ProfileSection& s) { return s.line == allow.target; });
    if (header == sections.end()) continue;
    allow.sectionEnd = header + 1 == sections.end() ? SIZE_MAX : (header + 1)->line;
  }
  return allows;
}

bool Covers(const Allow& allow, const Finding& f) {
  if (f.line == 0) return allow.beforeSections;
  if (allow.sectionEnd != 0) return f.line >= allow.target && f.line < allow.sectionEnd;
  return f.line == allow.target;
}

std::u16string Where(const Allow& allow) {
  std::u16string where;
  if (allow.sectionEnd != 0) {
    where = u"the section below it";
  } else if (allow.target != 0) {
    where = u"line " + ToU16Unsigned(allow.target);
  }
  if (allow.beforeSections) where += (where.empty() ? u"" : u" or ") + std::u16string(u"the whole catalogue");
  return where.empty() ? u"any line" : where;
}

}  // namespace

bool IsAllowCommentLine(std::span<const std::byte> bytes, const profile::RawLine& line, ProfileEncoding e) {
  // ParseAllow's test, on the units as they lie in the bytes: only ASCII matters to it.
  const size_t unit = profile::UnitSize(e);
  size_t at = line.begin;
  const auto more = [&] { return at + unit <= line.contentEnd; };
  const auto blanks = [&] {
    while (more() && profile::IsBlank(profile::UnitAt(bytes, at, e))) at += unit;
  };
  const auto word = [&](std::u16string_view text) {
    for (const char16_t c : text) {
      if (!more() || profile::UnitAt(bytes, at, e) != c) return false;
      at += unit;
    }
    return true;
  };
  blanks();
  if (!word(u";")) return false;
  blanks();
  if (!word(u"panelcheck:")) return false;
  blanks();
  return word(u"allow") && (!more() || profile::IsBlank(profile::UnitAt(bytes, at, e)));
}

void AcceptAllowed(const ProfileFile& profile, const std::vector<ProfileSection>& sections,
                   std::vector<Finding>& findings) {
  std::vector<Allow> allows = FindAllows(profile, sections);
  if (allows.empty()) return;
  for (auto& f : findings) {
    for (auto& allow : allows) {
      if (!Covers(allow, f)) continue;
      for (size_t i = 0; i < allow.codes.size(); ++i) {
        if (allow.codes[i] != f.code) continue;
        allow.used[i] = true;
        f.accepted = true;
      }
    }
  }
  for (const auto& allow : allows) {
    std::vector<std::u16string> unused;
    for (size_t i = 0; i < allow.codes.size(); ++i) {
      if (!allow.used[i]) unused.push_back(FromUtf8(allow.codes[i]));
    }
    if (unused.empty() && !allow.codes.empty()) continue;
    Finding f;
    f.code = "allow-unused";
    f.message = allow.codes.empty() ? u"The allow comment names no finding code: it accepts nothing"
                                    : u"The allow comment accepts nothing for " + ShortList(unused, unused.size()) +
                                          u": no such finding points at " + Where(allow) +
                                          u" (the comment goes directly above the line a finding names)";
    f.line = allow.line;
    findings.push_back(std::move(f));
  }
}
