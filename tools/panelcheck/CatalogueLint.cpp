/*
 * Compares the catalogue as written with what the launcher reads from it, and appends a finding
 * wherever a line is ignored, lists pair wrongly, or a model and its section miss each other.
 * LintCatalogue builds a Linter over borrowed data and runs it. Layout looks at names as they
 * stand in the file, while the later passes work on the values the profile returns. Those passes
 * share the MOD value of every PAN number and the first number without one, so both are worked out
 * before them. Findings go straight into the caller's vector, which may already hold others.
 */
#include "tools/panelcheck/CatalogueLint.h"
#include "tools/common/Quoted.h"

#include <algorithm>
#include <array>
#include <map>
#include <optional>
#include <set>

#include "base/Text.h"
#include "catalogue/Ini.h"
#include "tools/common/NearestNames.h"
#include "tools/panelcheck/NearModelNames.h"
#include "tools/panelcheck/ShortList.h"

namespace {

// How a name relates to a numbered family. `number` has a meaning for Valid only; the other kinds
// leave it at 0, which is also a valid number, so test `kind` first.
struct Numbered {
  enum Kind { Other, Valid, LeadingZero, TooLarge } kind = Other;
  int number = 0;
};

// "SYS7" is number 7 of the family SYS; "SYS07" and "SYS100" belong to it but are never read,
// because the reader asks only for SYS0 to SYS99 written without leading zeros.
Numbered ParseNumbered(std::u16string_view name, std::u16string_view family) {
  // The bare family name has no digits and counts as Other: "SYS" alone is no key of the family.
  // The prefix is compared without regard to case, so "sys7" is number 7 too.
  if (name.size() <= family.size() || !EqualsIgnoreCase(name.substr(0, family.size()), family)) return {};
  const auto digits = name.substr(family.size());
  for (char16_t c : digits) {
    if (c < u'0' || c > u'9') return {};
  }
  // A lone "0" is valid, hence the size test. Zeros are judged before length, so "007" is told as
  // a leading zero and not as a number that is too large.
  if (digits.size() > 1 && digits[0] == u'0') return {Numbered::LeadingZero};
  // At most two digits get past this line, so the sum below stays within 0 to 99 and cannot
  // overflow, however long the name is.
  if (digits.size() > 2) return {Numbered::TooLarge};
  int number = 0;
  for (char16_t c : digits) number = number * 10 + (c - u'0');
  return {Numbered::Valid, number};
}

std::u16string Bracket(std::u16string_view section) { return u"[" + std::u16string(section) + u"]"; }
std::u16string Pan(int k) { return u"PAN" + ToU16(k); }

// "; did you mean X or Y?" when a name the launcher reads is a typo away, else "".
std::u16string DidYouMean(std::u16string_view name, const std::vector<std::u16string>& candidates,
                          bool quoted = false) {
  std::vector<std::u16string> near;
  for (auto& candidate : NearestNames(name, candidates)) {
    // A candidate that equals the name but for case is dropped, since a suggestion must offer
    // another spelling.
    if (!EqualsIgnoreCase(candidate, name)) near.push_back(quoted ? Quoted(candidate) : std::move(candidate));
  }
  if (near.empty()) return {};
  std::u16string out = u"; did you mean ";
  // Three names come out as "X, Y or Z": nothing before the first, " or " before the last, a comma
  // before those between. With two names the second is also the last, so no comma appears.
  for (size_t i = 0; i < near.size(); ++i) out += (i == 0 ? u"" : i + 1 == near.size() ? u" or " : u", ") + near[i];
  return out + u"?";
}

// The number a name ends in ("1" of "VERFIEL1"), so that the suggestion keeps it.
std::u16string TrailingDigits(std::u16string_view name) {
  size_t start = name.size();
  while (start > 0 && name[start - 1] >= u'0' && name[start - 1] <= u'9') --start;
  return std::u16string(name.substr(start));
}

// Gives the form in which names are put into a set, so that [Pan1] and [PAN1] count as one name,
// as they do in CatalogueLines.
std::u16string Folded(std::u16string_view name) {
  std::u16string out(name);
  for (auto& c : out) c = ToUpperOrdinal(c);
  return out;
}

// One pass over one catalogue. It keeps references to everything it is given, so those objects
// must outlive it, and Run is for a single call: sysLines_ is appended to and not cleared first.
class Linter {
 public:
  Linter(const ProfileFile& profile, const std::vector<ProfileSection>& sections, const CatalogueLines& lines,
         const std::vector<ModelSection>& models, std::vector<Finding>& findings)
      : profile_(profile), sections_(sections), lines_(lines), models_(models), findings_(findings) {}

  void Run() {
    // Collects the line of each SYS key that has a value, in number order. Empty keys are skipped
    // so that position i here matches position i of the model list: with SYS0 and SYS2 filled,
    // model 1 gets the line of SYS2.
    for (int n = 0; n < MAX_MODEL; ++n) {
      const auto key = u"SYS" + ToU16(n);
      if (!profile_.ReadView(u"MODEL", key).empty()) sysLines_.push_back(lines_.Key(u"MODEL", key));
    }
    Layout();
    // From here on the order matters: Reachability, Lists and Models read mods_ and firstEmpty_,
    // which these lines fill.
    for (int k = 0; k < MAX_MODEL; ++k) mods_[k] = profile_.ReadString(Pan(k), u"MOD");
    // Ends at MAX_MODEL when every section has a MOD. The loops that start at firstEmpty_ + 1 then
    // do nothing, so no message names a section past the last one.
    firstEmpty_ = 0;
    while (firstEmpty_ < MAX_MODEL && !mods_[firstEmpty_].empty()) ++firstEmpty_;
    Reachability();
    // Sections behind the gap are checked as well: they have a MOD, and their lists count again
    // once the gap is closed.
    for (int k = 0; k < MAX_MODEL; ++k) {
      if (!mods_[k].empty()) Lists(k);
    }
    Models();
    NearModelNames(models_, models_.size() == sysLines_.size() ? sysLines_ : std::vector<size_t>{}, findings_);
  }

 private:
  // The reference points into the vector and holds until the next finding is added. Callers fill
  // in the remaining fields at once, or keep an index.
  Finding& Warn(std::string code, std::u16string message, Severity severity = Severity::Warning) {
    Finding finding;
    finding.severity = severity;
    finding.code = std::move(code);
    finding.message = std::move(message);
    findings_.push_back(std::move(finding));
    return findings_.back();
  }
  Finding& Fault(std::string code, std::u16string message) {
    return Warn(std::move(code), std::move(message), Severity::CatalogueError);
  }

  // The line of the SYS key that offers model number `i` of the list, 0 when unknown.
  size_t ModelLine(size_t i) const { return models_.size() == sysLines_.size() ? sysLines_[i] : 0; }
  size_t PanLine(int k) const { return lines_.Section(Pan(k)); }

  // Sections and keys as written, against what the reader asks for.
  void Layout() {
    std::set<std::u16string> seen;
    for (const auto& section : sections_) {
      // The first section of a name is the one that counts. A repeated one gets this finding
      // alone; its keys are not looked at, since none of them is read.
      if (!seen.insert(Folded(section.name)).second) {
        auto& f = Warn("duplicate-section", Bracket(section.name) + u" appears a second time; only the first " +
                                                Bracket(section.name) + u" is ever read");
        f.section = section.name;
        f.line = section.line;
        continue;
      }
      if (EqualsIgnoreCase(section.name, u"MODEL")) {
        Keys(section, {u"SYS"}, false);
        continue;
      }
      const auto pan = ParseNumbered(section.name, u"PAN");
      if (pan.kind == Numbered::Valid) {
        Keys(section, {u"FIRM", u"SOFT", u"VERFILE"}, true);
        continue;
      }
      Finding* f = nullptr;
      if (pan.kind == Numbered::LeadingZero) {
        f = &Warn("leading-zero",
                  Bracket(section.name) +
                      u" is never read: section numbers are written without leading zeros (PAN1, not PAN01)");
      } else if (pan.kind == Numbered::TooLarge) {
        f = &Warn("number-above-99", Bracket(section.name) + u" is never read: model sections run from PAN0 to PAN99");
      } else {
        // "PNA3" is compared with MODEL and PAN3, so a suggestion keeps the number; a name without
        // digits is compared with PAN0.
        const auto digits = TrailingDigits(section.name);
        f = &Warn("unknown-section",
                  Bracket(section.name) + u" is never read: the launcher reads [MODEL] and [PAN0] to [PAN99]" +
                      DidYouMean(section.name, {u"MODEL", u"PAN" + (digits.empty() ? u"0" : digits)}));
      }
      f->section = section.name;
      f->line = section.line;
    }
  }

  // Checks the entries of one section the launcher reads. `families` are the numbered keys that
  // belong there, and `modAllowed` says that MOD does too. An entry gets at most one finding, from
  // the first test it fails.
  void Keys(const ProfileSection& section, const std::vector<std::u16string_view>& families, bool modAllowed) {
    std::set<std::u16string> seen;
    for (const auto& entry : section.entries) {
      // Tested before the name is recorded in `seen`: a line without "=" is not the first value of
      // its key, so a proper entry for that key further down is not called a duplicate.
      if (!entry.hasEquals) {
        auto& f = Warn("no-equals", u"The line " + Quoted(entry.key) + u" in " + Bracket(section.name) +
                                        u" has no \"=\" and is never read");
        f.section = section.name;
        f.key = entry.key;
        f.line = entry.line;
        continue;
      }
      if (!seen.insert(Folded(entry.key)).second) {
        auto& f = Warn("duplicate-key",
                       Bracket(section.name) + u" gives " + entry.key + u" again; only the first value is read");
        f.section = section.name;
        f.key = entry.key;
        f.line = entry.line;
        continue;
      }
      // Comes after the duplicate test, so that a second MOD in a section is still told.
      if (modAllowed && EqualsIgnoreCase(entry.key, u"MOD")) continue;
      Numbered numbered;
      std::u16string_view family;
      // Stops at the family the name belongs to, leaving it in `family` for the message. When none
      // fits, the kind is Other and `family` is not used.
      for (auto candidate : families) {
        numbered = ParseNumbered(entry.key, candidate);
        family = candidate;
        if (numbered.kind != Numbered::Other) break;
      }
      if (numbered.kind == Numbered::Valid) continue;
      std::u16string message;
      std::string code;
      if (numbered.kind == Numbered::LeadingZero) {
        code = "leading-zero";
        message = entry.key + u" in " + Bracket(section.name) +
                  u" is never read: numbers are written without leading zeros (" + std::u16string(family) + u"1, not " +
                  std::u16string(family) + u"01)";
      } else if (numbered.kind == Numbered::TooLarge) {
        code = "number-above-99";
        message = entry.key + u" in " + Bracket(section.name) + u" is never read: numbers run from 0 to 99";
      } else {
        code = "unknown-key";
        // The keys the launcher reads here, with the number the typo kept.
        const auto digits = TrailingDigits(entry.key);
        // For "VERFIEL1" in a PAN section the choices are MOD, FIRM1, SOFT1 and VERFILE1.
        std::vector<std::u16string> known;
        if (modAllowed) known.emplace_back(u"MOD");
        for (auto f : families) known.push_back(std::u16string(f) + (digits.empty() ? u"0" : digits));
        message = entry.key + u" in " + Bracket(section.name) + u" is not a key the launcher reads" +
                  DidYouMean(entry.key, known);
      }
      auto& f = Warn(std::move(code), std::move(message));
      f.section = section.name;
      f.key = entry.key;
      f.line = entry.line;
    }
  }

  // The search for a model walks PAN0, PAN1... and stops at the first section without a MOD.
  void Reachability() {
    for (int k = firstEmpty_ + 1; k < MAX_MODEL; ++k) {
      if (mods_[k].empty()) continue;
      auto& f = Warn("pan-gap", Bracket(Pan(k)) + u" (MOD " + Quoted(mods_[k]) +
                                    u") is never reached: the search for a model stops at " + Pan(firstEmpty_) +
                                    u", which has no MOD");
      f.section = Pan(k);
      f.model = mods_[k];
      f.line = PanLine(k);
    }
    // Looks at reachable sections only, as the others have their pan-gap finding. The inner loop
    // runs upwards and stops at the first match, so if PAN0, PAN1 and PAN2 share a MOD, both later
    // ones are told against PAN0, the one the search finds.
    for (int k = 1; k < firstEmpty_; ++k) {
      for (int j = 0; j < k; ++j) {
        if (mods_[j] != mods_[k]) continue;
        auto& f = Warn("duplicate-mod", Bracket(Pan(k)) + u" repeats MOD " + Quoted(mods_[k]) + u" of " +
                                            Bracket(Pan(j)) + u"; the launcher always uses " + Pan(j));
        f.section = Pan(k);
        f.model = mods_[k];
        f.line = lines_.Key(Pan(k), u"MOD");
        break;
      }
    }
  }

  // The three lists are read each by itself and closed up over missing or empty keys, then paired
  // by position as the launcher pairs them (PairAt), whatever their numbers.
  void Lists(int k) {
    const auto section = Pan(k);
    struct Value {
      int number;
      std::u16string text;
    };
    // Index 0 is FIRM, 1 SOFT and 2 VERFILE, here as in `names` and in the flags of `has`; the
    // three must keep the same order.
    std::array<std::vector<Value>, 3> lists;
    const std::array<std::u16string, 3> names{u"FIRM", u"SOFT", u"VERFILE"};
    for (int n = 0; n < MAX_MODEL; ++n) {
      for (size_t l = 0; l < 3; ++l) {
        auto value = profile_.ReadString(section, names[l] + ToU16(n));
        // Dropping empty values is what closes a list up: SOFT0 and SOFT2 end at positions 0 and
        // 1. The number is kept beside the text to show the shift later.
        if (!value.empty()) lists[l].push_back({n, std::move(value)});
      }
    }
    const auto& firm = lists[0];
    const auto& soft = lists[1];
    const auto& verfile = lists[2];
    // The numbers at which not all three keys have a value: where a list shifts.
    std::map<int, std::array<bool, 3>> has;
    for (size_t l = 0; l < 3; ++l) {
      // A number enters `has` with three false flags when its first value is met. A number at
      // which no list has a value never enters, so skipping it in all three lists is no gap.
      for (const auto& value : lists[l]) has[value.number][l] = true;
    }
    std::optional<int> firstGap;  // `has` is in number order
    std::vector<std::u16string> missing;
    for (const auto& [n, present] : has) {
      if (present[0] && present[1] && present[2]) continue;
      if (!firstGap) firstGap = n;
      for (size_t l = 0; l < 3; ++l) {
        if (!present[l]) missing.push_back(names[l] + ToU16(n));
      }
    }
    // "SOFT1 is missing", at the line of the keys of that number that are there.
    const auto gapAt = [&](int upTo, size_t& line) {
      // Only a gap at or below `upTo` can explain the label in question. Without one the result is
      // empty and `line` is left as it was.
      const std::optional<int>& gap = firstGap;
      if (!gap || *gap > upTo) return std::u16string();
      std::vector<std::u16string> absent;
      std::vector<std::u16string> empty;
      line = 0;
      for (size_t l = 0; l < 3; ++l) {
        const auto key = names[l] + ToU16(*gap);
        // A key without a value is either not in the file (its line is 0) or there with nothing
        // after the "="; the message keeps the two apart because the remedy differs.
        if (has[*gap][l]) {
          if (line == 0) line = lines_.Key(section, key);
        } else {
          (lines_.Key(section, key) == 0 ? absent : empty).push_back(key);
        }
      }
      std::u16string words;
      if (!absent.empty()) words = ShortList(absent) + (absent.size() == 1 ? u" is missing" : u" are missing");
      if (!empty.empty()) {
        words +=
            (words.empty() ? u"" : u" and ") + ShortList(empty) + (empty.size() == 1 ? u" is empty" : u" are empty");
      }
      return Bracket(section) + u" " + words + u": ";
    };
    // Equal counts do not prove right pairs: FIRM0, FIRM1 with SOFT0, SOFT2 are two each, yet
    // FIRM1 gets SOFT2. The loop over the labels below finds such cases.
    if (firm.size() != soft.size() || firm.size() != verfile.size()) {
      auto& f = Warn("uneven-lists", Bracket(section) + u" has " + ToU16(static_cast<long long>(firm.size())) +
                                         u" FIRM, " + ToU16(static_cast<long long>(soft.size())) + u" SOFT and " +
                                         ToU16(static_cast<long long>(verfile.size())) + u" VERFILE values (no " +
                                         ShortList(missing) + u"); the launcher pairs them by position");
      f.section = section;
      f.model = mods_[k];
      f.line = lines_.Section(section);
    }
    // One shift in a list pairs every later label with the next number's values: one finding,
    // at the first label, stands for them all. It names the key that is missing first.
    // An index, not a pointer: later findings may move the vector.
    std::optional<size_t> mispaired;
    // Take FIRM0 to FIRM2 and VERFILE0 to VERFILE2 with SOFT1 missing. Position 0 is right.
    // Position 1 pairs FIRM1 with SOFT2 and is mispaired; position 2 has no SOFT left and is
    // unpaired. Both messages name SOFT1 as the cause.
    for (size_t i = 0; i < firm.size(); ++i) {
      const auto key = u"FIRM" + ToU16(firm[i].number);
      const auto label = key + u" " + Quoted(firm[i].text);
      const auto pair = PairAt(firm, soft, verfile, i);
      Finding* f = nullptr;
      size_t line = lines_.Key(section, key);
      // The gap's line goes into a variable of its own and is not used: an unpaired version is
      // told at its own FIRM key. SOFT is named when both values are lacking.
      if (!pair.Complete()) {
        size_t gapLine = 0;
        const auto cause = gapAt(firm[i].number, gapLine);
        const std::u16string list = pair.softwName == nullptr ? u"SOFT" : u"VERFILE";
        f = &Fault("version-unpaired",
                   cause.empty() ? Bracket(section) + u" " + label + u" has no " + list +
                                       u" value at its position: the launcher offers it but never looks for a program"
                                 : cause + u"the launcher offers " + label + u" but has no " + list +
                                       u" value at its position for it, so it never looks for a program");
      } else {
        const Value& pairedSoft = *pair.softwName;
        const Value& pairedVerFile = *pair.verFile;
        if (pairedSoft.number == firm[i].number && pairedVerFile.number == firm[i].number) continue;
        if (mispaired) {
          findings_[*mispaired].names.push_back(key);
          continue;
        }
        // Here gapAt may replace `line`, so the finding points at the number where the lists begin
        // to shift rather than at the label that suffers from it. If no line is known there, the
        // label's own is taken back.
        const auto cause = gapAt(std::max({firm[i].number, pairedSoft.number, pairedVerFile.number}), line);
        if (line == 0) line = lines_.Key(section, key);
        const std::u16string with = u" with SOFT" + ToU16(pairedSoft.number) + u" " + Quoted(pairedSoft.text) +
                                    u" and VERFILE" + ToU16(pairedVerFile.number) + u" " + Quoted(pairedVerFile.text);
        f = &Fault("mispaired", cause.empty() ? Bracket(section) + u" " + label + u" is paired" + with
                                              : cause + u"the launcher pairs " + label + with);
        f->names.push_back(key);
        mispaired = findings_.size() - 1;
      }
      f->section = section;
      f->model = mods_[k];
      f->version = firm[i].text;
      f->key = key;
      f->line = line;
    }
    // The first name is the label the message already describes, so only those after it are added.
    // No finding is appended while `first` is in use.
    if (mispaired && findings_[*mispaired].names.size() > 1) {
      Finding& first = findings_[*mispaired];
      const std::vector<std::u16string> later(first.names.begin() + 1, first.names.end());
      first.message +=
          u"; " + ShortList(later) + (later.size() == 1 ? u" is" : u" are") + u" paired with other numbers' values too";
    }
    // Goes over every VERFILE value, paired or not. "10.2.4" has six characters, while the part of
    // a FileVersion it is compared with is at most five, "10.2.", so the two can never be equal.
    for (const auto& value : verfile) {
      if (value.text.size() <= kComparedVersionLength) continue;
      const auto key = u"VERFILE" + ToU16(value.number);
      auto& f = Fault("verfile-too-long", Bracket(section) + u" " + key + u" " + Quoted(value.text) +
                                              u" is longer than five characters: only the first five characters of a "
                                              u"program's FileVersion are compared, so no program ever matches");
      f.section = section;
      f.model = mods_[k];
      f.key = key;
      f.line = lines_.Key(section, key);
    }
  }

  void Models() {
    std::set<std::u16string> named;
    std::set<std::u16string> withoutSection;
    if (models_.empty()) {
      Fault("no-models", u"[MODEL] names no model: the launcher's model list is empty").line = lines_.Section(u"MODEL");
    }
    for (size_t i = 0; i < models_.size(); ++i) {
      // `found` is the section the launcher's own search gave for the model, empty when it gave
      // none.
      const auto& [model, found] = models_[i];
      // Names are compared exactly, as the launcher does: two that differ in case are two models.
      if (!named.insert(model).second) {
        auto& f = Warn("duplicate-model", u"Model " + Quoted(model) + u" is listed twice in [MODEL]");
        f.model = model;
        f.line = ModelLine(i);
        continue;
      }
      if (!found.empty()) continue;
      withoutSection.insert(model);
      ModelWithoutSection(model, ModelLine(i));
    }
    // Sections the model list never leads to. A typo in a name leaves a model without a section
    // and a section without a model: each is offered the other.
    const std::vector<std::u16string> orphans(withoutSection.begin(), withoutSection.end());
    // Sections past the first gap are left out, as Reachability has told of them.
    for (int k = 0; k < firstEmpty_; ++k) {
      if (named.count(mods_[k])) continue;
      const ModelSection* sameButCase = nullptr;
      for (const auto& entry : models_) {
        if (EqualsIgnoreCase(entry.model, mods_[k])) sameButCase = &entry;
      }
      if (sameButCase && withoutSection.count(sameButCase->model)) continue;  // said for the model already
      Finding* f = nullptr;
      // Reached when the model has a section of its own: with model "Abc", PAN0 "Abc" and PAN1
      // "ABC", the finding is for PAN1.
      if (sameButCase) {
        f = &Warn("model-case-mismatch", Bracket(Pan(k)) + u" has MOD " + Quoted(mods_[k]) +
                                             u", which differs only in case from model " + Quoted(sameButCase->model) +
                                             u"; the names are compared exactly, so it is never offered");
      } else {
        f = &Warn("section-not-offered", Bracket(Pan(k)) + u" describes " + Quoted(mods_[k]) +
                                             u", which [MODEL] does not list: the launcher never offers it" +
                                             DidYouMean(mods_[k], orphans, true));
      }
      f->section = Pan(k);
      f->model = mods_[k];
      f->line = lines_.Key(Pan(k), u"MOD");
    }
  }

  // An offered model the search finds no section for: chosen, it shows no versions.
  void ModelWithoutSection(const std::u16string& model, size_t line) {
    // Tries three explanations in turn, and the first that fits is the only one told: a section
    // with exactly this name behind the gap, a reachable one that differs in case, and last a
    // likely typo.
    Finding* f = nullptr;
    for (int k = firstEmpty_ + 1; k < MAX_MODEL && f == nullptr; ++k) {
      if (mods_[k] != model) continue;
      f = &Fault("model-without-section", u"Model " + Quoted(model) + u" is described by " + Bracket(Pan(k)) +
                                              u", which the launcher never reaches (it stops at " + Pan(firstEmpty_) +
                                              u"); the model is offered with no versions");
      f->section = Pan(k);
    }
    for (int k = 0; k < firstEmpty_ && f == nullptr; ++k) {
      if (!EqualsIgnoreCase(mods_[k], model)) continue;
      f = &Fault("model-case-mismatch", u"Model " + Quoted(model) + u" has no section: " + Bracket(Pan(k)) +
                                            u" has MOD " + Quoted(mods_[k]) +
                                            u", which differs only in case, and the names are compared exactly");
      f->section = Pan(k);
    }
    if (f == nullptr) {
      std::vector<std::u16string> described;
      // Offers only names of reachable sections that no listed model uses; a MOD already taken by
      // another model would be a wrong suggestion.
      for (int k = 0; k < firstEmpty_; ++k) {
        if (std::none_of(models_.begin(), models_.end(), [&](const ModelSection& m) { return m.model == mods_[k]; })) {
          described.push_back(mods_[k]);
        }
      }
      f = &Fault("model-without-section", u"No section has MOD " + Quoted(model) +
                                              u": the launcher offers the model with no versions" +
                                              DidYouMean(model, described, true));
    }
    f->model = model;
    // The line is that of the SYS key, where the model is offered. When it is unknown and stays 0,
    // FillLines falls back on the section set above, if there is one.
    f->line = line;
  }

  const ProfileFile& profile_;
  const std::vector<ProfileSection>& sections_;
  const CatalogueLines& lines_;
  const std::vector<ModelSection>& models_;
  std::vector<Finding>& findings_;
  // mods_[k] is the MOD of section PANk, empty when the section or the key is missing or has no
  // value.
  std::array<std::u16string, MAX_MODEL> mods_;
  std::vector<size_t> sysLines_;
  int firstEmpty_ = 0;
};

}  // namespace

// Has to agree with the sections whose keys Layout checks: callers use it to choose the sections
// whose entries are loaded. "PAN7" passes; "PAN07" and "PAN100" do not.
bool LauncherReadsSection(std::u16string_view name) {
  return EqualsIgnoreCase(name, u"MODEL") || ParseNumbered(name, u"PAN").kind == Numbered::Valid;
}

void LintCatalogue(const ProfileFile& profile, const std::vector<ProfileSection>& sections, const CatalogueLines& lines,
                   const std::vector<ModelSection>& models, std::vector<Finding>& findings) {
  Linter(profile, sections, lines, models, findings).Run();
}
