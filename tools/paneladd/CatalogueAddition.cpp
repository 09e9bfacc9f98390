#include "tools/paneladd/CatalogueAddition.h"

#include <algorithm>
#include <map>
#include <optional>
#include <unordered_set>

#include "base/Text.h"
#include "catalogue/ProfileLines.h"
#include "catalogue/ProfileWriter.h"
#include "tools/common/NearestNames.h"
#include "tools/paneladd/LineDiff.h"
#include "tools/paneladd/LineEdits.h"

// The launcher reads numbered keys 0 to 99 without leading zeros, a model's section as the first
// PANk whose MOD equals the model (stopping at the first PANk without MOD), and the FIRM, SOFT and
// VERFILE lists each closed up over its gaps. A new version therefore goes at a number above every
// number the section uses, so that it comes last in all three lists and keeps its own values; a
// new section goes where the search stops, so that the search reaches it.

namespace {

constexpr const char16_t* kVersionFamilies[] = {u"FIRM", u"SOFT", u"VERFILE"};

std::u16string Q(std::u16string_view text) { return u"\"" + std::u16string(text) + u"\""; }
std::u16string Bracket(std::u16string_view section) { return u"[" + std::u16string(section) + u"]"; }
std::u16string Numbered(std::u16string_view prefix, int n) { return std::u16string(prefix) + ToU16(n); }

PlanResult Refused(std::string code, std::u16string message) {
  return {std::nullopt, {std::move(code), std::move(message)}};
}

std::u16string SeePanelcheck(const std::u16string& folder) {
  return u"; panelcheck " + folder + u" explains it: fix that first, then add again";
}

// Whether the first section of that name holds a line of a key, read one line at a time.
bool SectionHasKeys(const ProfileFile& profile, std::u16string_view name) {
  int state = 0;  // 0: before the section, 1: in it, 2: after it
  bool keys = false;
  profile::ForEachLine(profile.Bytes(), profile.Encoding(), [&](const profile::LineInfo& line) {
    if (line.kind == profile::LineKind::Section) {
      if (state == 1) state = 2;
      if (state == 0 && EqualsIgnoreCase(line.name, name)) state = 1;
    } else if (state == 1 && line.kind == profile::LineKind::Entry) {
      keys = true;
    }
  });
  return keys;
}

// One more than the highest number of FIRM, SOFT or VERFILE with a value in `section`.
int NextVersionNumber(const ProfileFile& profile, const std::u16string& section) {
  int next = 0;
  for (int i = 0; i < MAX_MODEL; ++i) {
    for (const char16_t* family : kVersionFamilies) {
      if (!profile.ReadView(section, Numbered(family, i)).empty()) next = i + 1;
    }
  }
  return next;
}

bool HasAny(const ProfileFile& profile, const std::u16string& section, int n) {
  for (const char16_t* family : kVersionFamilies) {
    if (!profile.ReadView(section, Numbered(family, n)).empty()) return true;
  }
  return false;
}

// The new version at the number of `before`, the numbers from there to the first free one moving
// one up: "Vers." then lists it just before `before`, and every other version keeps its values.
// Why it cannot be placed so, or nothing; `plan` gets the number and the move.
std::optional<Refusal> Place(const ProfileFile& profile, const TPanelini& panel, const std::u16string& model,
                             const std::u16string& firm, const std::u16string& before, AdditionPlan& plan) {
  const auto at = std::find(panel.FirmVer.begin(), panel.FirmVer.end(), before);
  if (at == panel.FirmVer.end()) {
    std::u16string near;
    for (const auto& n : NearestNames(before, panel.FirmVer)) near += (near.empty() ? u"" : u", ") + Q(n);
    return Refusal{"unknown-firm", u"Model " + Q(model) + u" offers no version " + Q(before) + u" to put " + Q(firm) +
                                       u" before" + (near.empty() ? u"" : u"; did you mean " + near + u"?")};
  }
  // The launcher lists the used FIRM numbers in order: `before` is at the position-th.
  const size_t position = static_cast<size_t>(at - panel.FirmVer.begin());
  size_t seen = 0;
  for (int n = 0; n < MAX_MODEL; ++n) {
    if (profile.ReadView(plan.section, Numbered(u"FIRM", n)).empty()) continue;
    if (seen++ == position) {
      plan.index = n;
      break;
    }
  }
  plan.freed = plan.index + 1;
  while (plan.freed < MAX_MODEL && HasAny(profile, plan.section, plan.freed)) ++plan.freed;
  if (plan.freed >= MAX_MODEL) {
    return Refusal{"section-full", Bracket(plan.section) + u" has no free number after FIRM" + ToU16(plan.index) +
                                       u" for the versions from " + Q(before) +
                                       u" on to move up to: the launcher reads no FIRM, SOFT or VERFILE above 99"};
  }
  plan.before = before;
  return std::nullopt;
}

}  // namespace

std::optional<std::vector<std::byte>> MakeRoom(const ProfileFile& profile, const AdditionPlan& plan) {
  const std::span<const std::byte> bytes = profile.Bytes();
  const ProfileEncoding encoding = profile.Encoding();
  std::vector<std::pair<profile::RawLine, LineEdit>> edits;
  profile::LineScanner scanner(bytes, encoding);
  std::u16string text;
  int state = 0;  // 0: before the section, 1: in its first header, 2: after it
  for (profile::RawLine line; scanner.Next(line);) {
    text.clear();
    profile::AppendDecoded(bytes.subspan(line.begin, line.contentEnd - line.begin), encoding, text);
    const profile::LineInfo info = profile::ClassifyLine(text);
    if (info.kind == profile::LineKind::Section) {
      if (state == 1) break;
      if (EqualsIgnoreCase(info.name, plan.section)) state = 1;
      continue;
    }
    if (state != 1 || info.kind != profile::LineKind::Entry) continue;
    for (const char16_t* family : kVersionFamilies) {
      const int n = NumberOf(info.name, family);
      if (n < plan.index || n >= plan.freed) continue;
      LineEdit edit = Renumbered(text, info, std::u16string_view(family).size(), n + 1);
      if (!DigitsRewritable(text, edit, encoding)) return std::nullopt;
      edits.emplace_back(line, std::move(edit));
    }
  }
  return ApplyLineEdits(bytes, encoding, edits);
}

std::vector<ProfileWrite> ReadsAfterMove(const ProfileFile& profile, const AdditionPlan& plan) {
  std::vector<ProfileWrite> reads;
  for (int n = plan.index; n < plan.freed; ++n) {
    for (const char16_t* family : kVersionFamilies) {
      reads.push_back({plan.section, Numbered(family, n + 1), profile.ReadString(plan.section, Numbered(family, n))});
    }
  }
  return reads;
}

PlanResult PlanAddition(TIni& ini, const ProfileFile& profile, const std::u16string& model, const std::u16string& firm,
                        const ProgramEntry& entry, const std::u16string& folder, const std::u16string& before) {
  AdditionPlan plan;
  ini.Panel.Model.clear();
  ini.GetSys();
  const auto& models = ini.Panel.Model;
  const bool listed = std::find(models.begin(), models.end(), model) != models.end();

  plan.section = ini.SearchPanel(model);
  if (plan.section.empty()) {
    std::vector<std::u16string> mods(MAX_MODEL);
    for (int k = 0; k < MAX_MODEL; ++k) mods[k] = profile.ReadString(Numbered(u"PAN", k), u"MOD");
    int firstFree = 0;
    while (firstFree < MAX_MODEL && !mods[firstFree].empty()) ++firstFree;
    for (int k = firstFree + 1; k < MAX_MODEL; ++k) {
      if (mods[k] == model) {
        return Refused("section-unreachable", Bracket(Numbered(u"PAN", k)) + u" describes model " + Q(model) +
                                                  u", but the launcher's search stops at " +
                                                  Numbered(u"PAN", firstFree) +
                                                  u", which has no MOD, and never reaches it" + SeePanelcheck(folder));
      }
    }
    if (firstFree == MAX_MODEL) {
      return Refused("no-free-section", u"PAN0 to PAN99 all have a MOD: the launcher reads no section beyond PAN99");
    }
    plan.section = Numbered(u"PAN", firstFree);
    // Writing MOD into a section that already holds keys would give the new model those keys.
    if (SectionHasKeys(profile, plan.section)) {
      return Refused(
          "section-without-mod",
          Bracket(plan.section) + u" has keys but no MOD: the launcher's search stops there" + SeePanelcheck(folder));
    }
    for (int k = firstFree + 1; k < MAX_MODEL && !mods[k].empty(); ++k) {
      plan.reachedNow.push_back(Numbered(u"PAN", k));
    }
    if (!before.empty()) {
      return Refused("unknown-firm",
                     u"Model " + Q(model) + u" offers no versions yet, so none to put " + Q(firm) + u" before");
    }
    plan.newSection = true;
    plan.index = 0;
    plan.writes.push_back({plan.section, u"MOD", model});
  } else {
    ini.Update(model);
    const TPanelini& panel = ini.Panel;
    if (const auto at = std::find(panel.FirmVer.begin(), panel.FirmVer.end(), firm); at != panel.FirmVer.end()) {
      const auto pair = PairAt(panel, static_cast<size_t>(at - panel.FirmVer.begin()));
      if (!pair.Complete()) {
        return Refused("duplicate-firm", u"Model " + Q(model) + u" already offers version " + Q(firm) + u" in " +
                                             Bracket(plan.section) + u", without all of its values" +
                                             SeePanelcheck(folder));
      }
      return Refused(
          "duplicate-firm",
          u"Model " + Q(model) + u" already offers version " + Q(firm) + u" in " + Bracket(plan.section) +
              (*pair.softwName == entry.softwName && *pair.verFile == entry.verFile
                   ? u" with this program's SOFT " + Q(entry.softwName) + u" and VERFILE " + Q(entry.verFile) +
                         u", but the launcher does not start this program for it" + SeePanelcheck(folder)
                   : u", for SOFT " + Q(*pair.softwName) + u" and VERFILE " + Q(*pair.verFile) +
                         u"; the program would need SOFT " + Q(entry.softwName) + u" and VERFILE " + Q(entry.verFile) +
                         u". Choose another label, or take that version out first "
                         u"(paneladd --remove)"));
    }
    if (!before.empty()) {
      if (auto why = Place(profile, panel, model, firm, before, plan)) return {std::nullopt, std::move(*why)};
    } else if (plan.index = NextVersionNumber(profile, plan.section); plan.index >= MAX_MODEL) {
      return Refused(
          "section-full",
          Bracket(plan.section) + u" already uses number 99: the launcher reads no FIRM, SOFT or VERFILE above 99");
    }
  }
  plan.writes.push_back({plan.section, Numbered(u"FIRM", plan.index), firm});
  plan.writes.push_back({plan.section, Numbered(u"SOFT", plan.index), entry.softwName});
  plan.writes.push_back({plan.section, Numbered(u"VERFILE", plan.index), entry.verFile});

  if (!listed) {
    int n = 0;
    while (n < MAX_MODEL && !profile.ReadView(u"MODEL", Numbered(u"SYS", n)).empty()) ++n;
    if (n == MAX_MODEL) {
      return Refused("model-list-full",
                     u"[MODEL] already names 100 models (SYS0 to SYS99): the launcher reads no more");
    }
    plan.newModel = true;
    plan.writes.insert(plan.writes.begin(), ProfileWrite{u"MODEL", Numbered(u"SYS", n), model});
  }
  return {std::move(plan), {}};
}

std::vector<std::byte> ApplyWrites(std::span<const std::byte> bytes, const std::vector<ProfileWrite>& writes) {
  // One copy of the file, each write made in it: room for the new lines is made at the start (no
  // encoding takes more than four bytes a character, a line end and brackets included).
  size_t room = 0;
  for (const ProfileWrite& w : writes) room += 4 * (w.section.size() + w.key.size() + w.value.size() + 8);
  std::vector<std::byte> content;
  content.reserve(bytes.size() + room);
  content.assign(bytes.begin(), bytes.end());
  for (const ProfileWrite& w : writes) {
    const ProfileEdit edit = PlanProfileUpdate(content, w.section, w.key, w.value);
    const auto at = content.begin() + static_cast<std::ptrdiff_t>(edit.at);
    content.erase(at, at + static_cast<std::ptrdiff_t>(edit.removed));
    content.insert(content.begin() + static_cast<std::ptrdiff_t>(edit.at), edit.inserted.begin(), edit.inserted.end());
  }
  return content;
}

namespace {

// Every read the profile answers, as 64-bit hashes so that a catalogue of millions of keys costs
// 16 bytes a key: the first section of each name, and in it the first entry of each key (a line
// without '=' reads as missing and hides later lines of its key; an empty value reads as a missing
// key). A false "same" would need two different reads to hash alike: odds below one in ten million
// for a million keys.
struct Reads {
  std::vector<uint64_t> sections;                      // sorted
  std::vector<std::pair<uint64_t, uint64_t>> entries;  // (section and key, value), sorted by the first
};

// The reads in one number, for comparing them with others.
uint64_t Digest(const Reads& reads) {
  // splitmix64's finisher: every bit of each value reaches every bit of the digest.
  const auto mix = [](uint64_t h, uint64_t v) {
    h = (h ^ v) + 0x9E3779B97F4A7C15ull;
    h = (h ^ (h >> 30)) * 0xBF58476D1CE4E5B9ull;
    h = (h ^ (h >> 27)) * 0x94D049BB133111EBull;
    return h ^ (h >> 31);
  };
  uint64_t h = mix(0, reads.sections.size());
  for (const uint64_t section : reads.sections) h = mix(h, section);
  h = mix(h, reads.entries.size());
  for (const auto& [entry, value] : reads.entries) h = mix(mix(h, entry), value);
  return h;
}

// Upper-casing as reads compare names, ASCII without a call.
char16_t Folded(char16_t c) {
  if (c < 0x80) return (c >= u'a' && c <= u'z') ? static_cast<char16_t>(c - 32) : c;
  return ToUpperOrdinal(c);
}

uint64_t Hash(std::u16string_view text, bool fold) {
  uint64_t h = 14695981039346656037ull;
  for (char16_t c : text) {
    h = (h ^ static_cast<uint64_t>(fold ? Folded(c) : c)) * 1099511628211ull;
  }
  return h;
}

uint64_t EntryHash(uint64_t section, std::u16string_view key) {
  return (section * 0x9E3779B97F4A7C15ull) ^ Hash(key, true);
}

// The reads of `bytes` (in `encoding`), and the value each of `writes` reads as (nullopt: missing).
Reads AllReads(std::span<const std::byte> bytes, ProfileEncoding encoding, const std::vector<ProfileWrite>& writes,
               std::vector<std::optional<std::u16string>>& readBack) {
  Reads reads;
  std::vector<uint64_t> seen;
  std::unordered_set<uint64_t> sectionsSeen;
  bool first = false;
  uint64_t section = 0;
  std::vector<bool> inWritten(writes.size(), false);
  readBack.assign(writes.size(), std::nullopt);
  std::vector<bool> found(writes.size(), false);
  profile::ForEachLine(bytes, encoding, [&](const profile::LineInfo& line) {
    if (line.kind == profile::LineKind::Section) {
      section = Hash(line.name, true);
      first = sectionsSeen.insert(section).second;
      if (first) reads.sections.push_back(section);
      for (size_t i = 0; i < writes.size(); ++i) {
        inWritten[i] = first && EqualsIgnoreCase(line.name, profile::StripSpaces(writes[i].section));
      }
      return;
    }
    if (!first || line.kind != profile::LineKind::Entry) return;
    reads.entries.emplace_back(EntryHash(section, line.name), Hash(line.hasEquals ? line.value : u"", false));
    for (size_t i = 0; i < writes.size(); ++i) {
      if (!inWritten[i] || found[i] || !EqualsIgnoreCase(line.name, profile::StripSpaces(writes[i].key))) continue;
      found[i] = true;
      if (line.hasEquals && !line.value.empty()) readBack[i] = std::u16string(line.value);
    }
  });
  std::sort(reads.sections.begin(), reads.sections.end());
  // The first entry of each key counts: a stable sort keeps file order among equal keys.
  std::stable_sort(reads.entries.begin(), reads.entries.end(),
                   [](const auto& a, const auto& b) { return a.first < b.first; });
  reads.entries.erase(std::unique(reads.entries.begin(), reads.entries.end(),
                                  [](const auto& a, const auto& b) { return a.first == b.first; }),
                      reads.entries.end());
  const uint64_t empty = Hash(u"", false);
  std::erase_if(reads.entries, [&](const auto& e) { return e.second == empty; });
  return reads;
}

const char16_t* EncodingName(ProfileEncoding encoding) {
  switch (encoding) {
    case ProfileEncoding::Ansi: return u"ANSI";
    case ProfileEncoding::Utf8:
    case ProfileEncoding::Utf8Bom: return u"UTF-8";
    case ProfileEncoding::Utf16LE: return u"UTF-16";
    case ProfileEncoding::Utf16BE: return u"UTF-16 big-endian";
  }
  return u"?";
}

}  // namespace

std::u16string CheckAddition(std::span<const std::byte> before, std::span<const std::byte> after,
                             const std::vector<ProfileWrite>& writes) {
  // One side's reads at a time: the new content's are kept as their digest only.
  std::vector<std::optional<std::u16string>> readBack;
  const ProfileEncoding afterEncoding = DetectProfileEncoding(after);
  const uint64_t updated = Digest(AllReads(after, afterEncoding, writes, readBack));
  const bool ansi = afterEncoding == ProfileEncoding::Ansi;
  for (size_t i = 0; i < writes.size(); ++i) {
    const ProfileWrite& w = writes[i];
    const std::u16string got = readBack[i].value_or(u"");
    if (got == w.value) continue;
    std::u16string why = Bracket(w.section) + u" " + w.key + u" would read back as " + Q(got) + u", not " + Q(w.value);
    const bool ascii = std::all_of(w.value.begin(), w.value.end(), [](char16_t c) { return c < 0x80; });
    if (!ascii && ansi) {
      why += u": the catalogue is ANSI text, which cannot hold every character of it; save it as UTF-8 or UTF-16 first";
    } else {
      why +=
          u": a catalogue value loses the blanks around it and one pair of quotes, ends at a line break and holds "
          u"2047 characters at most";
    }
    return why;
  }
  std::vector<std::optional<std::u16string>> unused;
  const ProfileEncoding beforeEncoding = DetectProfileEncoding(before);
  Reads expected = AllReads(before, beforeEncoding, {}, unused);
  for (const ProfileWrite& w : writes) {
    const uint64_t section = Hash(profile::StripSpaces(w.section), true);
    if (!std::binary_search(expected.sections.begin(), expected.sections.end(), section)) {
      expected.sections.insert(std::upper_bound(expected.sections.begin(), expected.sections.end(), section), section);
    }
    const std::pair<uint64_t, uint64_t> entry(EntryHash(section, profile::StripSpaces(w.key)), Hash(w.value, false));
    const auto at = std::lower_bound(expected.entries.begin(), expected.entries.end(), entry,
                                     [](const auto& a, const auto& b) { return a.first < b.first; });
    const bool there = at != expected.entries.end() && at->first == entry.first;
    if (w.value.empty()) {
      // An empty value reads as a missing key.
      if (there) expected.entries.erase(at);
    } else if (there) {
      at->second = entry.second;
    } else {
      expected.entries.insert(at, entry);
    }
  }
  if (Digest(expected) != updated) {
    return std::u16string(u"the new lines would change how other entries of the catalogue read (it is ") +
           EncodingName(beforeEncoding) + u" text)";
  }
  return {};
}

std::string CatalogueDiff(std::span<const std::byte> before, std::span<const std::byte> after,
                          const std::string& name) {
  constexpr size_t kContext = 3;
  const ProfileEncoding encoding = DetectProfileEncoding(before);
  const size_t common = std::min(before.size(), after.size());
  size_t prefix = 0;
  while (prefix < common && before[prefix] == after[prefix]) ++prefix;
  size_t suffix = 0;
  while (suffix < common - prefix && before[before.size() - 1 - suffix] == after[after.size() - 1 - suffix]) ++suffix;

  // In `before`: from `kContext` lines before the line that holds the first difference, to
  // `kContext` lines after the first line wholly in the common end (whose line break before it is
  // common too, so that it starts a line in `after` as well).
  const size_t tail = before.size() - suffix;
  std::vector<size_t> starts;  // the begins of the last lines before the difference, at most kContext + 1
  size_t firstLine = 0;
  size_t begin = profile::TextOf(before, encoding).begin;
  size_t end = before.size();
  size_t commonLines = 0;  // lines seen wholly in the common end
  bool inChange = false;
  profile::LineScanner scanner(before, encoding);
  profile::RawLine line;
  while (scanner.Next(line)) {
    if (!inChange) {
      starts.push_back(line.begin);
      if (starts.size() > kContext + 1) {
        starts.erase(starts.begin());
        ++firstLine;
      }
      if (line.next > prefix) {
        inChange = true;
        begin = starts.front();
      }
      continue;
    }
    if (line.begin > tail && ++commonLines > kContext) {
      end = line.begin;
      break;
    }
  }
  if (!inChange) {
    // The change is past the last line break: a line end added to the last line, lines added.
    if (prefix == before.size() && prefix == after.size()) return {};
    if (!starts.empty()) begin = starts.front();
  }
  const size_t endAfter = after.size() - (before.size() - end);
  // The lines of both regions as they lie in the bytes: compared there, and only the part shown
  // decoded, so that a long line costs nothing beyond its first characters.
  const auto cut = [&](std::span<const std::byte> bytes, size_t from, size_t to) {
    std::vector<profile::RawLine> lines;
    profile::LineScanner lineScanner(bytes, encoding, from, std::min(to, profile::TextOf(bytes, encoding).end));
    for (profile::RawLine l; lineScanner.Next(l);) lines.push_back(l);
    return lines;
  };
  const std::vector<profile::RawLine> a = cut(before, begin, end);
  const std::vector<profile::RawLine> b = cut(after, begin, endAfter);
  const auto content = [](std::span<const std::byte> bytes, const profile::RawLine& l) {
    return bytes.subspan(l.begin, l.contentEnd - l.begin);
  };
  DiffLines lines;
  lines.before = a.size();
  lines.after = b.size();
  lines.same = [&](size_t i, size_t j) { return std::ranges::equal(content(before, a[i]), content(after, b[j])); };
  lines.text = [&](bool inAfter, size_t i, size_t width) {
    std::span<const std::byte> bytes = content(inAfter ? after : before, inAfter ? b[i] : a[i]);
    // No character takes more than four bytes: that many give more than `width` characters.
    const size_t unit = profile::UnitSize(encoding);
    const bool longer = width < bytes.size() / 4;
    if (longer) bytes = bytes.first((width + 1) * 4 / unit * unit);
    std::u16string text;
    profile::AppendDecoded(bytes, encoding, text);
    return longer && text.size() <= width ? CutLine(text, width) + kCutMark : CutLine(text, width);
  };
  return UnifiedDiff(lines, name, static_cast<int>(kContext), firstLine);
}
