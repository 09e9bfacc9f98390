// The writer's guard: which entries can be written at all, and whether new content reads as the
// old one does apart from the entry written.
#include <map>
#include <optional>

#include "base/Text.h"
#include "catalogue/ProfileFile.h"
#include "catalogue/ProfileLines.h"
#include "catalogue/ProfileWriter.h"

namespace {

bool HasBreakOrNul(std::u16string_view text) {
  return text.find_first_of(std::u16string_view(u"\r\n\0", 3)) != text.npos;
}
bool EdgeIsBlank(std::u16string_view text) {
  return !text.empty() && (profile::IsBlank(text.front()) || profile::IsBlank(text.back()));
}

// The reads a profile answers: for the first section of each name, the first entry of each key
// (nullopt for a line without '='); names folded as reads compare them.
using ReadMap = std::map<std::u16string, std::map<std::u16string, std::optional<std::u16string>>>;

std::u16string Folded(std::u16string_view name) {
  std::u16string out(name);
  for (char16_t& c : out) c = ToUpperOrdinal(c);
  return out;
}

ReadMap Reads(const ProfileFile& profile) {
  ReadMap reads;
  for (const ProfileSection& section : profile.Sections()) {
    auto [it, added] = reads.try_emplace(Folded(section.name));
    if (!added) continue;  // a later section of the same name is never read
    for (const ProfileEntry& e : section.entries) {
      it->second.try_emplace(Folded(e.key), e.hasEquals ? std::optional(e.value) : std::nullopt);
    }
  }
  return reads;
}

const char16_t* EncodingName(ProfileEncoding e) {
  switch (e) {
    case ProfileEncoding::Ansi: return u"ANSI";
    case ProfileEncoding::Utf8: return u"UTF-8";
    case ProfileEncoding::Utf8Bom: return u"UTF-8 with a byte-order mark";
    case ProfileEncoding::Utf16LE: return u"UTF-16LE";
    case ProfileEncoding::Utf16BE: return u"UTF-16BE";
  }
  return u"?";
}

}  // namespace

std::u16string RefusedProfileEntry(std::u16string_view section, std::u16string_view key, std::u16string_view value) {
  section = profile::StripSpaces(section);
  key = profile::StripSpaces(key);
  if (HasBreakOrNul(value)) return u"a value cannot hold a line break or a NUL character";
  if (HasBreakOrNul(section) || section.find(u']') != section.npos) {
    return u"a section name cannot hold ']', a line break or a NUL character";
  }
  if (HasBreakOrNul(key) || key.find(u'=') != key.npos)
    return u"a key cannot hold '=', a line break or a NUL character";
  if (!key.empty() && (key.front() == u'[' || key.front() == u';')) return u"a key cannot begin with '[' or ';'";
  // Reads remove tabs around names in the file but not around the names asked for: such a name
  // could never be read back.
  if (EdgeIsBlank(section) || EdgeIsBlank(key)) return u"a section name or key cannot begin or end with a tab";
  return {};
}

std::u16string CheckProfileUpdate(std::span<const std::byte> before, std::span<const std::byte> after,
                                  std::u16string_view section, std::u16string_view key, std::u16string_view value) {
  const ProfileFile old = ProfileFile::Parse(before);
  const ProfileFile updated = ProfileFile::Parse(after);
  // What a read of the value gives wherever it is stored without loss: blanks around it and one
  // pair of quotes go, as for every value.
  const std::u16string expected = ProfileFile::ParseText(u"[s]\n k=" + std::u16string(value)).ReadString(u"s", u"k");
  const bool readsBack = updated.ReadView(section, key) == expected;
  ReadMap reads = Reads(old);
  reads[Folded(profile::StripSpaces(section))][Folded(profile::StripSpaces(key))] = expected;
  if (readsBack && Reads(updated) == reads) return {};
  // Why, in the terms of the file. (A file without a byte-order mark that merely loses its last
  // character outside ASCII is found ANSI afterwards, but reads the same: no reason to refuse.)
  const ProfileEncoding oldEncoding = before.empty() ? ProfileEncoding::Ansi : old.Encoding();
  if (updated.Encoding() != oldEncoding) {
    return std::u16string(u"the file would be read as ") + EncodingName(updated.Encoding()) + u" instead of " +
           EncodingName(oldEncoding) + u", and its other entries would read differently";
  }
  if (!readsBack) {
    return std::u16string(u"the file's encoding (") + EncodingName(updated.Encoding()) + u") cannot hold the value";
  }
  return u"the write would change how another entry of the file reads";
}
