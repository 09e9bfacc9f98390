#include "tools/paneladd/CatalogueAddition.h"
#include "tools/common/Quoted.h"

#include <algorithm>
#include <optional>
#include <string_view>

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

std::u16string Bracket(std::u16string_view section) { return u"[" + std::u16string(section) + u"]"; }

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

// Whether number `n` of `section` holds a FIRM, SOFT or VERFILE value.
bool HasAny(const ProfileFile& profile, const std::u16string& section, int n) {
  for (const char16_t* family : kVersionFamilies) {
    if (!profile.ReadView(section, Numbered(family, n)).empty()) return true;
  }
  return false;
}

// One more than the highest number of FIRM, SOFT or VERFILE with a value in `section`.
int NextVersionNumber(const ProfileFile& profile, const std::u16string& section) {
  int next = 0;
  for (int i = 0; i < MAX_MODEL; ++i) {
    if (HasAny(profile, section, i)) next = i + 1;
  }
  return next;
}

// The new version at the number of `before`, the numbers from there to the first free one moving
// one up: "Vers." then lists it just before `before`, and every other version keeps its values.
// Why it cannot be placed so, or nothing; `plan` gets the number and the move.
std::optional<Refusal> Place(const ProfileFile& profile, const TPanelini& panel, const std::u16string& model,
                             const std::u16string& firm, const std::u16string& before, AdditionPlan& plan) {
  const auto at = std::find(panel.FirmVer.begin(), panel.FirmVer.end(), before);
  if (at == panel.FirmVer.end()) {
    std::u16string near;
    for (const auto& n : NearestNames(before, panel.FirmVer)) near += (near.empty() ? u"" : u", ") + Quoted(n);
    return Refusal{"unknown-firm", u"Model " + Quoted(model) + u" offers no version " + Quoted(before) + u" to put " +
                                       Quoted(firm) + u" before" +
                                       (near.empty() ? u"" : u"; did you mean " + near + u"?")};
  }
  plan.index = FirmNumber(profile, plan.section, static_cast<size_t>(at - panel.FirmVer.begin()));
  plan.freed = plan.index + 1;
  while (plan.freed < MAX_MODEL && HasAny(profile, plan.section, plan.freed)) ++plan.freed;
  if (plan.freed >= MAX_MODEL) {
    return Refusal{"section-full", Bracket(plan.section) + u" has no free number after FIRM" + ToU16(plan.index) +
                                       u" for the versions from " + Quoted(before) +
                                       u" on to move up to: the launcher reads no FIRM, SOFT or VERFILE above 99"};
  }
  plan.before = before;
  return std::nullopt;
}

}  // namespace

std::optional<ProfileChange> AdditionChange(const ProfileFile& profile, const AdditionPlan& plan) {
  const std::span<const std::byte> bytes = profile.Bytes();
  ProfileChange change;
  change.intended = IntendedWrites(plan.writes);
  if (plan.freed < 0) {
    change.edits = EditsForWrites(bytes, plan.writes);
    return change;
  }
  // The numbers from the new version's up to the free one move one up, by their digits, in the
  // first section of that name (the one the launcher reads); then the writes.
  const ProfileEncoding encoding = profile.Encoding();
  std::vector<std::pair<profile::RawLine, LineEdit>> edits;
  std::vector<std::u16string> seen;
  profile::LineScanner scanner(bytes, encoding);
  std::u16string text;
  bool in = false;
  for (profile::RawLine line; scanner.Next(line);) {
    text.clear();
    profile::AppendDecoded(bytes.subspan(line.begin, line.contentEnd - line.begin), encoding, text);
    const profile::LineInfo info = profile::ClassifyLine(text);
    if (info.kind == profile::LineKind::Section) {
      if (in) break;
      in = EqualsIgnoreCase(info.name, plan.section);
      continue;
    }
    if (!in || info.kind != profile::LineKind::Entry) continue;
    for (const char16_t* family : kVersionFamilies) {
      const int n = NumberOf(info.name, family);
      if (n < plan.index || n >= plan.freed) continue;
      LineEdit edit = Renumbered(text, info, std::u16string_view(family).size(), n + 1);
      if (!DigitsRewritable(text, edit, encoding)) return std::nullopt;
      edits.emplace_back(line, std::move(edit));
      // A later line of a key is never read: the first one's move is what the reads see.
      const std::u16string key = NameKey(info.name);
      if (std::find(seen.begin(), seen.end(), key) != seen.end()) continue;
      seen.push_back(key);
      change.intended.keysMoved.push_back({plan.section, std::u16string(info.name), Numbered(family, n + 1)});
    }
  }
  const std::vector<std::byte> moved = ApplyEdits(bytes, AsProfileEdits(encoding, edits));
  change.edits.push_back({0, bytes.size(), ApplyWrites(moved, plan.writes)});
  return change;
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
        return Refused("section-unreachable", Bracket(Numbered(u"PAN", k)) + u" describes model " + Quoted(model) +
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
      return Refused("unknown-firm", u"Model " + Quoted(model) + u" offers no versions yet, so none to put " +
                                         Quoted(firm) + u" before");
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
        return Refused("duplicate-firm", u"Model " + Quoted(model) + u" already offers version " + Quoted(firm) +
                                             u" in " + Bracket(plan.section) + u", without all of its values" +
                                             SeePanelcheck(folder));
      }
      return Refused("duplicate-firm",
                     u"Model " + Quoted(model) + u" already offers version " + Quoted(firm) + u" in " +
                         Bracket(plan.section) +
                         (*pair.softwName == entry.softwName && *pair.verFile == entry.verFile
                              ? u" with this program's SOFT " + Quoted(entry.softwName) + u" and VERFILE " +
                                    Quoted(entry.verFile) + u", but the launcher does not start this program for it" +
                                    SeePanelcheck(folder)
                              : u", for SOFT " + Quoted(*pair.softwName) + u" and VERFILE " + Quoted(*pair.verFile) +
                                    u"; the program would need SOFT " + Quoted(entry.softwName) + u" and VERFILE " +
                                    Quoted(entry.verFile) +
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

PlanResult PlanReplacement(TIni& ini, const ProfileFile& profile, const std::u16string& model,
                           const std::u16string& firm, const ProgramEntry& entry) {
  AdditionPlan plan;
  plan.replaced = true;
  plan.section = ini.SearchPanel(model);
  ini.Update(model);
  const auto& labels = ini.Panel.FirmVer;
  const auto at = std::find(labels.begin(), labels.end(), firm);
  if (plan.section.empty() || at == labels.end()) {
    return Refused("unknown-firm", u"Model " + Quoted(model) + u" offers no version " + Quoted(firm) + u" to replace");
  }
  plan.index = FirmNumber(profile, plan.section, static_cast<size_t>(at - labels.begin()));
  for (const auto& [family, value] : {std::pair(u"SOFT", &entry.softwName), std::pair(u"VERFILE", &entry.verFile)}) {
    const std::u16string key = Numbered(family, plan.index);
    if (profile.ReadString(plan.section, key) != *value) plan.writes.push_back({plan.section, key, *value});
  }
  return {std::move(plan), {}};
}

std::vector<std::byte> ApplyWrites(std::span<const std::byte> bytes, const std::vector<ProfileWrite>& writes) {
  return ApplyEdits(bytes, EditsForWrites(bytes, writes));
}

ProfileReadChanges IntendedWrites(const std::vector<ProfileWrite>& writes) {
  ProfileReadChanges intended;
  for (const ProfileWrite& w : writes) intended.entries.push_back({w.section, w.key, w.value});
  return intended;
}

std::u16string AdditionRefusal(const ProfileReadsProof& proof, const std::vector<ProfileWrite>& writes) {
  if (proof.same) return {};
  if (proof.notReadBack) {
    const ProfileWrite& w = writes[*proof.notReadBack];
    const std::u16string got = proof.readBack.value_or(u"");
    std::u16string why =
        Bracket(w.section) + u" " + w.key + u" would read back as " + Quoted(got) + u", not " + Quoted(w.value);
    const bool ascii = std::all_of(w.value.begin(), w.value.end(), [](char16_t c) { return c < 0x80; });
    if (!ascii && proof.after == ProfileEncoding::Ansi) {
      return why +
             u": the catalogue is ANSI text, which cannot hold every character of it; save it as UTF-8 or UTF-16 first";
    }
    return why +
           u": a catalogue value loses the blanks around it and one pair of quotes, ends at a line break and holds "
           u"2047 characters at most";
  }
  return std::u16string(u"the new lines would change how other entries of the catalogue read (it is ") +
         EncodingName(proof.before) + u" text)";
}

namespace {

constexpr size_t kContext = 3;

// The bytes of one side of a diff: a whole file, or a part of it that starts and ends on line
// boundaries.
struct DiffSide {
  std::span<const std::byte> bytes;
  size_t textBegin = 0;  // after the byte-order mark
  size_t textEnd = 0;    // a stray last byte of a UTF-16 file left out
};

// `linesBefore`: the lines of the file before `beforeSide`; `afterShift`: how many more (or fewer)
// come before `afterSide` in the new content.
std::string DiffOf(const DiffSide& beforeSide, const DiffSide& afterSide, ProfileEncoding encoding,
                   const std::string& name, size_t linesBefore, long afterShift) {
  const std::span<const std::byte> before = beforeSide.bytes;
  const std::span<const std::byte> after = afterSide.bytes;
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
  size_t firstLine = linesBefore;
  size_t begin = beforeSide.textBegin;
  size_t end = before.size();
  size_t commonLines = 0;  // lines seen wholly in the common end
  bool inChange = false;
  profile::LineScanner scanner(before, encoding, beforeSide.textBegin, beforeSide.textEnd);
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
  const auto cut = [&](const DiffSide& side, size_t from, size_t to) {
    std::vector<profile::RawLine> lines;
    profile::LineScanner lineScanner(side.bytes, encoding, from, std::min(to, side.textEnd));
    for (profile::RawLine l; lineScanner.Next(l);) lines.push_back(l);
    return lines;
  };
  const std::vector<profile::RawLine> a = cut(beforeSide, begin, end);
  const std::vector<profile::RawLine> b = cut(afterSide, begin, endAfter);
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
  return UnifiedDiff(lines, name, static_cast<int>(kContext), firstLine, afterShift);
}

DiffSide WholeFile(std::span<const std::byte> bytes, ProfileEncoding encoding) {
  const profile::TextRange text = profile::TextOf(bytes, encoding);
  return {bytes, text.begin, text.end};
}

// Whether byte `i` of a one-byte encoding ends a line: LF, or CR not followed by LF.
bool EndsLine(std::span<const std::byte> bytes, size_t i) {
  return bytes[i] == std::byte{'\n'} ||
         (bytes[i] == std::byte{'\r'} && (i + 1 == bytes.size() || bytes[i + 1] != std::byte{'\n'}));
}

// The line ends in bytes [from, to).
size_t LineEnds(std::span<const std::byte> bytes, size_t from, size_t to) {
  size_t n = 0;
  for (size_t i = from; i < to; ++i) n += EndsLine(bytes, i) ? 1 : 0;
  return n;
}

// Where the line starts that has `lines` line ends between it and `at`, going back (0 at most).
size_t LinesBack(std::span<const std::byte> bytes, size_t at, size_t lines) {
  size_t i = std::min(at, bytes.size());
  // The start of the line that holds `at`.
  while (i > 0 && !EndsLine(bytes, i - 1)) --i;
  for (size_t seen = 0; i > 0 && seen < lines;) {
    --i;
    while (i > 0 && !EndsLine(bytes, i - 1)) --i;
    ++seen;
  }
  return i;
}

// Where the line ends that has `lines` line ends between `at` and it, going on (the end at most).
size_t LinesOn(std::span<const std::byte> bytes, size_t at, size_t lines) {
  size_t i = at;
  for (size_t seen = 0; i < bytes.size() && seen <= lines; ++i) seen += EndsLine(bytes, i) ? 1 : 0;
  return i;
}

}  // namespace

std::string CatalogueDiff(std::span<const std::byte> before, std::span<const std::byte> after,
                          const std::string& name) {
  const ProfileEncoding encoding = DetectProfileEncoding(before);
  return DiffOf(WholeFile(before, encoding), WholeFile(after, encoding), encoding, name, 0, 0);
}

std::string SplicedDiff(std::span<const std::byte> before, const std::vector<ProfileEdit>& edits,
                        std::span<const std::byte> after, const std::string& name) {
  const ProfileEncoding encoding = DetectProfileEncoding(before);
  const size_t textBegin = profile::TextOf(before, encoding).begin;
  const auto growth = [](const ProfileEdit& edit) {
    return static_cast<long long>(edit.inserted.size()) - static_cast<long long>(edit.removed);
  };
  long long grown = 0;  // bytes the edits before a part added
  for (const ProfileEdit& edit : edits) grown += growth(edit);
  if (profile::UnitSize(encoding) != 1 || (!edits.empty() && edits.front().at < textBegin) ||
      static_cast<long long>(after.size()) != static_cast<long long>(before.size()) + grown) {
    return CatalogueDiff(before, after, name);
  }
  grown = 0;
  // Splices with fewer lines between them than two hunks' context make one part.
  std::vector<std::pair<size_t, size_t>> parts;  // [first, last) of `edits`
  for (size_t i = 0; i < edits.size(); ++i) {
    if (!parts.empty()) {
      const ProfileEdit& previous = edits[parts.back().second - 1];
      if (LineEnds(before, previous.at + previous.removed, edits[i].at) <= 2 * kContext + 2) {
        parts.back().second = i + 1;
        continue;
      }
    }
    parts.emplace_back(i, i + 1);
  }
  std::string out;
  long shift = 0;  // lines the parts before added
  size_t counted = textBegin;
  size_t linesBefore = 0;
  for (const auto& [first, last] : parts) {
    const size_t from = std::max(LinesBack(before, edits[first].at, kContext + 2), textBegin);
    const size_t to = LinesOn(before, edits[last - 1].at + edits[last - 1].removed, kContext + 2);
    linesBefore += LineEnds(before, counted, from);
    counted = from;
    // The same lines in `after`, as the edits before and in the part moved and changed them; a
    // part at the start takes the byte-order mark along on both sides.
    long long partGrowth = 0;
    for (size_t i = first; i < last; ++i) partGrowth += growth(edits[i]);
    const bool atStart = from == textBegin;
    const size_t wasFrom = atStart ? 0 : from;
    const auto nowFrom = static_cast<size_t>(static_cast<long long>(wasFrom) + grown);
    const auto nowTo = static_cast<size_t>(static_cast<long long>(to) + grown + partGrowth);
    grown += partGrowth;
    const DiffSide was{before.subspan(wasFrom, to - wasFrom), atStart ? textBegin : 0, to - wasFrom};
    const DiffSide now{after.subspan(nowFrom, nowTo - nowFrom), atStart ? textBegin : 0, nowTo - nowFrom};
    const std::string diff = DiffOf(was, now, encoding, name, linesBefore, shift);
    // A part that is not the file's end ends with a line end on both sides: the lines it adds are
    // the line ends it adds.
    shift += static_cast<long>(LineEnds(after, nowFrom, nowTo)) - static_cast<long>(LineEnds(before, wasFrom, to));
    if (diff.empty()) continue;
    // The "---" and "+++" header once.
    size_t hunks = 0;
    if (!out.empty()) {
      for (int header = 0; header < 2; ++header) hunks = diff.find('\n', hunks) + 1;
    }
    out.append(diff, hunks);
  }
  return out;
}
