#include "tools/panelcheck/CatalogueLint.h"

#include <array>
#include <set>

#include "base/Text.h"
#include "catalogue/Ini.h"
#include "catalogue/ProfileLines.h"

namespace {

struct Numbered {
  enum Kind { Other, Valid, LeadingZero, TooLarge } kind = Other;
  int number = 0;
};

// "SYS7" is number 7 of the family SYS; "SYS07" and "SYS100" belong to it but are never read,
// because the reader asks only for SYS0 to SYS99 written without leading zeros.
Numbered ParseNumbered(std::u16string_view name, std::u16string_view family) {
  if (name.size() <= family.size() || !EqualsIgnoreCase(name.substr(0, family.size()), family)) return {};
  const auto digits = name.substr(family.size());
  for (char16_t c : digits) {
    if (c < u'0' || c > u'9') return {};
  }
  if (digits.size() > 1 && digits[0] == u'0') return {Numbered::LeadingZero};
  if (digits.size() > 2) return {Numbered::TooLarge};
  int number = 0;
  for (char16_t c : digits) number = number * 10 + (c - u'0');
  return {Numbered::Valid, number};
}

// The sections as ProfileFile::Sections() gives them, with entries only where the lint reads them
// ([MODEL] and [PAN0] to [PAN99]): one line decoded at a time, so a large section of another name
// costs no memory.
std::vector<ProfileSection> LintedSections(const ProfileFile& profile) {
  std::vector<ProfileSection> sections;
  bool keep = false;
  const std::span<const std::byte> bytes = profile.Bytes();
  profile::ForEachLine(bytes, DetectProfileEncoding(bytes), [&](const profile::LineInfo& line) {
    if (line.kind == profile::LineKind::Section) {
      sections.push_back({std::u16string(line.name), {}});
      keep = EqualsIgnoreCase(line.name, u"MODEL") || ParseNumbered(line.name, u"PAN").kind == Numbered::Valid;
    } else if (line.kind == profile::LineKind::Entry && keep && !sections.empty()) {
      sections.back().entries.push_back({std::u16string(line.name), std::u16string(line.value), line.hasEquals});
    }
  });
  return sections;
}

std::u16string Q(std::u16string_view text) { return u"\"" + std::u16string(text) + u"\""; }
std::u16string Bracket(std::u16string_view section) { return u"[" + std::u16string(section) + u"]"; }
std::u16string Pan(int k) { return u"PAN" + ToU16(k); }

std::u16string Folded(std::u16string_view name) {
  std::u16string out(name);
  for (auto& c : out) c = ToUpperOrdinal(c);
  return out;
}

class Linter {
 public:
  Linter(const ProfileFile& profile, const std::vector<ModelSection>& models, std::vector<Finding>& findings)
      : profile_(profile), models_(models), findings_(findings) {}

  void Run() {
    Layout();
    for (int k = 0; k < MAX_MODEL; ++k) mods_[k] = profile_.ReadString(Pan(k), u"MOD");
    firstEmpty_ = 0;
    while (firstEmpty_ < MAX_MODEL && !mods_[firstEmpty_].empty()) ++firstEmpty_;
    Reachability();
    for (int k = 0; k < MAX_MODEL; ++k) {
      if (!mods_[k].empty()) Lists(k);
    }
    Models();
  }

 private:
  Finding& Warn(std::string code, std::u16string message) {
    Finding finding;
    finding.code = std::move(code);
    finding.message = std::move(message);
    findings_.push_back(std::move(finding));
    return findings_.back();
  }

  // Sections and keys as written, against what the reader asks for.
  void Layout() {
    std::set<std::u16string> seen;
    for (const auto& section : LintedSections(profile_)) {
      if (!seen.insert(Folded(section.name)).second) {
        Warn("duplicate-section", Bracket(section.name) + u" appears a second time; only the first " +
                                      Bracket(section.name) + u" is ever read")
            .section = section.name;
        continue;
      }
      if (EqualsIgnoreCase(section.name, u"MODEL")) {
        Keys(section, {u"SYS"}, false);
        continue;
      }
      const auto pan = ParseNumbered(section.name, u"PAN");
      if (pan.kind == Numbered::Valid) {
        Keys(section, {u"FIRM", u"SOFT", u"VERFILE"}, true);
      } else if (pan.kind == Numbered::LeadingZero) {
        Warn("leading-zero", Bracket(section.name) +
                                 u" is never read: section numbers are written without leading zeros (PAN1, not PAN01)")
            .section = section.name;
      } else if (pan.kind == Numbered::TooLarge) {
        Warn("number-above-99", Bracket(section.name) + u" is never read: model sections run from PAN0 to PAN99")
            .section = section.name;
      } else {
        Warn("unknown-section",
             Bracket(section.name) + u" is never read: the launcher reads [MODEL] and [PAN0] to [PAN99]")
            .section = section.name;
      }
    }
  }

  void Keys(const ProfileSection& section, const std::vector<std::u16string_view>& families, bool modAllowed) {
    std::set<std::u16string> seen;
    for (const auto& entry : section.entries) {
      if (!entry.hasEquals) {
        auto& f = Warn("no-equals", u"The line " + Q(entry.key) + u" in " + Bracket(section.name) +
                                        u" has no \"=\" and is never read");
        f.section = section.name;
        f.key = entry.key;
        continue;
      }
      if (!seen.insert(Folded(entry.key)).second) {
        auto& f = Warn("duplicate-key",
                       Bracket(section.name) + u" gives " + entry.key + u" again; only the first value is read");
        f.section = section.name;
        f.key = entry.key;
        continue;
      }
      if (modAllowed && EqualsIgnoreCase(entry.key, u"MOD")) continue;
      Numbered numbered;
      std::u16string_view family;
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
        message = entry.key + u" in " + Bracket(section.name) + u" is not a key the launcher reads";
      }
      auto& f = Warn(std::move(code), std::move(message));
      f.section = section.name;
      f.key = entry.key;
    }
  }

  // The search for a model walks PAN0, PAN1... and stops at the first section without a MOD.
  void Reachability() {
    for (int k = firstEmpty_ + 1; k < MAX_MODEL; ++k) {
      if (mods_[k].empty()) continue;
      auto& f = Warn("pan-gap", Bracket(Pan(k)) + u" (MOD " + Q(mods_[k]) +
                                    u") is never reached: the search for a model stops at " + Pan(firstEmpty_) +
                                    u", which has no MOD");
      f.section = Pan(k);
      f.model = mods_[k];
    }
    for (int k = 1; k < firstEmpty_; ++k) {
      for (int j = 0; j < k; ++j) {
        if (mods_[j] != mods_[k]) continue;
        auto& f = Warn("duplicate-mod", Bracket(Pan(k)) + u" repeats MOD " + Q(mods_[k]) + u" of " + Bracket(Pan(j)) +
                                            u"; the launcher always uses " + Pan(j));
        f.section = Pan(k);
        f.model = mods_[k];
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
    std::array<std::vector<Value>, 3> lists;
    const std::array<std::u16string, 3> names{u"FIRM", u"SOFT", u"VERFILE"};
    for (int n = 0; n < MAX_MODEL; ++n) {
      for (size_t l = 0; l < 3; ++l) {
        auto value = profile_.ReadString(section, names[l] + ToU16(n));
        if (!value.empty()) lists[l].push_back({n, std::move(value)});
      }
    }
    const auto& firm = lists[0];
    const auto& soft = lists[1];
    const auto& verfile = lists[2];
    if (firm.size() != soft.size() || firm.size() != verfile.size()) {
      auto& f = Warn("uneven-lists", Bracket(section) + u" has " + ToU16(static_cast<long long>(firm.size())) +
                                         u" FIRM, " + ToU16(static_cast<long long>(soft.size())) + u" SOFT and " +
                                         ToU16(static_cast<long long>(verfile.size())) +
                                         u" VERFILE values; the launcher pairs them by position");
      f.section = section;
      f.model = mods_[k];
    }
    for (size_t i = 0; i < firm.size(); ++i) {
      const auto label = u"FIRM" + ToU16(firm[i].number) + u" " + Q(firm[i].text);
      const auto pair = PairAt(firm, soft, verfile, i);
      if (!pair.Complete()) {
        auto& f =
            Warn("version-unpaired",
                 Bracket(section) + u" " + label + u" has no " + (pair.softwName == nullptr ? u"SOFT" : u"VERFILE") +
                     u" value at its position: the launcher offers it but never looks for a program");
        f.section = section;
        f.model = mods_[k];
        f.version = firm[i].text;
        f.key = u"FIRM" + ToU16(firm[i].number);
        continue;
      }
      const Value& pairedSoft = *pair.softwName;
      const Value& pairedVerFile = *pair.verFile;
      if (pairedSoft.number == firm[i].number && pairedVerFile.number == firm[i].number) continue;
      auto& f = Warn("mispaired", Bracket(section) + u" " + label + u" is paired with SOFT" + ToU16(pairedSoft.number) +
                                      u" " + Q(pairedSoft.text) + u" and VERFILE" + ToU16(pairedVerFile.number) + u" " +
                                      Q(pairedVerFile.text));
      f.section = section;
      f.model = mods_[k];
      f.version = firm[i].text;
      f.key = u"FIRM" + ToU16(firm[i].number);
    }
    for (const auto& value : verfile) {
      if (value.text.size() <= kComparedVersionLength) continue;
      auto& f = Warn("verfile-too-long", Bracket(section) + u" VERFILE" + ToU16(value.number) + u" " + Q(value.text) +
                                             u" is longer than five characters: only the first five characters of a "
                                             u"program's FileVersion are compared, so no program ever matches");
      f.section = section;
      f.model = mods_[k];
      f.key = u"VERFILE" + ToU16(value.number);
    }
  }

  void Models() {
    std::set<std::u16string> named;
    std::set<std::u16string> withoutSection;
    if (models_.empty()) Warn("no-models", u"[MODEL] names no model: the launcher's model list is empty");
    for (const auto& [model, found] : models_) {
      if (!named.insert(model).second) {
        Warn("duplicate-model", u"Model " + Q(model) + u" is listed twice in [MODEL]").model = model;
        continue;
      }
      if (!found.empty()) continue;
      withoutSection.insert(model);
      ModelWithoutSection(model);
    }
    // Sections the model list never leads to.
    for (int k = 0; k < firstEmpty_; ++k) {
      if (named.count(mods_[k])) continue;
      const ModelSection* sameButCase = nullptr;
      for (const auto& entry : models_) {
        if (EqualsIgnoreCase(entry.model, mods_[k])) sameButCase = &entry;
      }
      if (sameButCase && withoutSection.count(sameButCase->model)) continue;  // said for the model already
      Finding* f = nullptr;
      if (sameButCase) {
        f = &Warn("model-case-mismatch", Bracket(Pan(k)) + u" has MOD " + Q(mods_[k]) +
                                             u", which differs only in case from model " + Q(sameButCase->model) +
                                             u"; the names are compared exactly, so it is never offered");
      } else {
        f = &Warn("section-not-offered", Bracket(Pan(k)) + u" describes " + Q(mods_[k]) +
                                             u", which [MODEL] does not list: the launcher never offers it");
      }
      f->section = Pan(k);
      f->model = mods_[k];
    }
  }

  void ModelWithoutSection(const std::u16string& model) {
    for (int k = firstEmpty_ + 1; k < MAX_MODEL; ++k) {
      if (mods_[k] != model) continue;
      auto& f = Warn("model-without-section", u"Model " + Q(model) + u" is described by " + Bracket(Pan(k)) +
                                                  u", which the launcher never reaches (it stops at " +
                                                  Pan(firstEmpty_) + u"); the model is offered with no versions");
      f.model = model;
      f.section = Pan(k);
      return;
    }
    for (int k = 0; k < firstEmpty_; ++k) {
      if (!EqualsIgnoreCase(mods_[k], model)) continue;
      auto& f = Warn("model-case-mismatch", u"Model " + Q(model) + u" has no section: " + Bracket(Pan(k)) +
                                                u" has MOD " + Q(mods_[k]) +
                                                u", which differs only in case, and the names are compared exactly");
      f.model = model;
      f.section = Pan(k);
      return;
    }
    Warn("model-without-section",
         u"No section has MOD " + Q(model) + u": the launcher offers the model with no versions")
        .model = model;
  }

  const ProfileFile& profile_;
  const std::vector<ModelSection>& models_;
  std::vector<Finding>& findings_;
  std::array<std::u16string, MAX_MODEL> mods_;
  int firstEmpty_ = 0;
};

}  // namespace

void LintCatalogue(const ProfileFile& profile, const std::vector<ModelSection>& models,
                   std::vector<Finding>& findings) {
  Linter(profile, models, findings).Run();
}
