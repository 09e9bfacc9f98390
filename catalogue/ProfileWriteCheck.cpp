// The writer's guard: which entries can be written at all, and the words for a write that fails
// the proof (ProveReads).

#include "base/Text.h"
#include "catalogue/ProfileFile.h"
#include "catalogue/ProfileLines.h"
#include "catalogue/ProfileReads.h"
#include "catalogue/ProfileWriter.h"

namespace {

bool HasBreakOrNul(std::u16string_view text) {
  return text.find_first_of(std::u16string_view(u"\r\n\0", 3)) != text.npos;
}
bool EdgeIsBlank(std::u16string_view text) {
  return !text.empty() && (profile::IsBlank(text.front()) || profile::IsBlank(text.back()));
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

std::u16string ReadOfValue(std::u16string_view value) {
  return ProfileFile::ParseText(u"[s]\n k=" + std::u16string(value)).ReadString(u"s", u"k");
}

std::u16string ProofRefusal(const ProfileReadsProof& proof) {
  // (A file without a byte-order mark that merely loses its last character outside ASCII is found
  // ANSI afterwards, but reads the same: the proof passes, no reason to refuse.)
  if (proof.after != proof.before) {
    return std::u16string(u"the file would be read as ") + EncodingName(proof.after) + u" instead of " +
           EncodingName(proof.before) + u", and its other entries would read differently";
  }
  if (proof.notReadBack) {
    return std::u16string(u"the file's encoding (") + EncodingName(proof.after) + u") cannot hold the value";
  }
  return u"the write would change how another entry of the file reads";
}

std::u16string CheckProfileUpdate(std::span<const std::byte> before, std::span<const std::byte> after,
                                  std::u16string_view section, std::u16string_view key, std::u16string_view value) {
  ProfileReadChanges intended;
  intended.entries.push_back({std::u16string(section), std::u16string(key), ReadOfValue(value)});
  const ProfileReadsProof proof = ProveReads(before, after, intended);
  return proof.same ? std::u16string() : ProofRefusal(proof);
}
