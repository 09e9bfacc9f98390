#include "tools/paneladd/CatalogueRemoval.h"
#include "tools/common/Quoted.h"

#include <algorithm>
#include <array>
#include <map>

#include "base/Text.h"
#include "catalogue/ProfileEncoding.h"
#include "catalogue/ProfileFile.h"
#include "catalogue/ProfileLines.h"
#include "tools/common/NearestNames.h"
#include "tools/paneladd/LineEdits.h"
#include "tools/panelcheck/AllowComments.h"

// The launcher pairs a section's FIRM, SOFT and VERFILE lists by position and stops its section
// search at the first PANk without MOD. So a version goes with all three of its keys, the later
// numbers of the section move one down (the lists stay even and numbered as before), and a model
// going with its last version takes its section along: the sections after it, up to where the
// search stops, move one down, so that none is cut off behind a gap. [MODEL] keeps its numbers:
// the launcher skips a missing SYSn.
//
// Every line removed or renumbered must be the one the launcher reads: a second line of such a key,
// or a second section of such a name, would come to light. Such a catalogue is refused by
// panelcheck's rules (ModelRules.h). The writer proves the result (ProveReads): it reads as before, less the version's
// keys and with the later numbers one down.

using namespace profile;

namespace {

RemovalResult Refused(std::string code, std::u16string message) {
  return {std::nullopt, {}, {}, {std::move(code), std::move(message)}};
}

std::u16string Listed(const std::vector<std::u16string>& names) {
  std::u16string list;
  for (const auto& name : names) list += (list.empty() ? u"" : u", ") + Quoted(name);
  return list;
}

}  // namespace

RemovalResult PlanRemoval(const ProfileFile& profile, TIni& ini, const std::u16string& model,
                          const std::u16string& firm) {
  // What the launcher offers: the models, and the chosen one's version labels.
  const std::span<const std::byte> bytes = profile.Bytes();
  ini.ReadFrom(profile);
  ini.Panel.Model.clear();
  ini.GetSys();
  const std::vector<std::u16string> models = ini.Panel.Model;
  if (std::find(models.begin(), models.end(), model) == models.end()) {
    const auto near = NearestNames(model, models);
    return Refused("unknown-model", u"The catalogue offers no model " + Quoted(model) +
                                        (near.empty() ? u"" : u"; did you mean " + Listed(near) + u"?") +
                                        u" (model names are compared exactly, case counts)");
  }
  RemovalPlan plan;
  plan.section = ini.SearchPanel(model);
  ini.Update(model);
  const std::vector<std::u16string>& labels = ini.Panel.FirmVer;
  const auto at = std::find(labels.begin(), labels.end(), firm);
  if (plan.section.empty() || at == labels.end()) {
    const auto near = NearestNames(firm, labels);
    return Refused("unknown-firm", u"Model " + Quoted(model) + u" offers no version " + Quoted(firm) +
                                       (labels.empty() ? u" (it offers none)"
                                        : near.empty() ? u"; it offers " + Listed(labels)
                                                       : u"; did you mean " + Listed(near) + u"?"));
  }
  const size_t position = static_cast<size_t>(at - labels.begin());

  // The number of the version's FIRM: the position-th used. Its SOFT and VERFILE have that number
  // when the lists pair by number, which panelcheck's rules ask (ModelRules.h).
  plan.index = FirmNumber(profile, plan.section, position);
  plan.modelRemoved = labels.size() == 1;

  // The sections that move down: those after the model's, up to where the search stops.
  const int sectionNumber = NumberOf(plan.section, u"PAN");
  std::map<std::u16string, int> sectionMoves;  // upper-cased name -> new number (-1: removed)
  if (plan.modelRemoved) {
    sectionMoves[NameKey(plan.section)] = -1;
    for (int k = sectionNumber + 1; k < MAX_MODEL; ++k) {
      const std::u16string name = Numbered(u"PAN", k);
      const std::u16string_view mod = profile.ReadView(name, u"MOD");
      if (mod.empty()) break;
      sectionMoves[NameKey(name)] = k - 1;
      plan.renamed.emplace_back(name, Numbered(u"PAN", k - 1));
    }
  } else {
    for (const char16_t* family : kVersionFamilies) {
      for (int n = plan.index + 1; n < MAX_MODEL; ++n) {
        if (!profile.ReadView(plan.section, Numbered(family, n)).empty())
          plan.renamed.emplace_back(Numbered(family, n), Numbered(family, n - 1));
      }
    }
  }

  // One pass over the lines: what each line becomes.
  const ProfileEncoding encoding = profile.Encoding();
  LineScanner scanner(bytes, encoding);
  std::vector<std::pair<RawLine, LineEdit>> edits;
  std::map<std::u16string, int> headers;  // upper-cased section name -> headers seen
  std::map<std::u16string, int> keys;     // upper-cased key of the current section -> lines seen
  enum class In { Other, Model, ModelSection, RemovedSection } in = In::Other;
  // Comments at the end of a section that goes most likely speak of what follows them: they stay.
  std::vector<size_t> trailingComments;  // indices into `edits`
  const auto keepTrailingComments = [&] {
    for (auto kept = trailingComments.rbegin(); kept != trailingComments.rend(); ++kept) {
      edits.erase(edits.begin() + static_cast<std::ptrdiff_t>(*kept));
    }
    trailingComments.clear();
  };
  // What the reads lose and where keys move to, as the lines are edited.
  ProfileReadChanges intended;
  std::vector<std::u16string> keysGone;
  std::vector<RawLine> allowsAbove;  // the allow comments right above the line being read
  std::u16string text;
  RawLine line;
  while (scanner.Next(line)) {
    // Blank lines and comments are told from their bytes: a long comment is never decoded.
    const char16_t first = FirstNonBlank(bytes, line, encoding);
    text.clear();
    LineInfo info{first == 0 ? LineKind::Blank : LineKind::Comment, {}, {}, false};
    if (first != 0 && first != u';') {
      AppendDecoded(bytes.subspan(line.begin, line.contentEnd - line.begin), encoding, text);
      info = ClassifyLine(text);
    }
    LineEdit edit;
    if (info.kind == LineKind::Section) {
      if (in == In::RemovedSection) keepTrailingComments();
      keys.clear();
      const std::u16string name = NameKey(info.name);
      const int seen = headers[name]++;
      in = In::Other;
      if (seen == 0 && EqualsIgnoreCase(info.name, u"MODEL")) in = In::Model;
      if (EqualsIgnoreCase(info.name, plan.section)) in = plan.modelRemoved ? In::RemovedSection : In::ModelSection;
      if (const auto move = sectionMoves.find(name); move != sectionMoves.end() && move->second >= 0) {
        edit = Renumbered(text, info, 3, move->second);
      }
      if (in == In::ModelSection && seen > 0) in = In::Other;  // a later section of that name is never read
    } else if (info.kind == LineKind::Entry && in != In::Other && in != In::RemovedSection) {
      const int seen = keys[NameKey(info.name)]++;
      if (in == In::Model) {
        const int n = NumberOf(info.name, u"SYS");
        if (plan.modelRemoved && n >= 0 &&
            (seen > 0
                 ? std::find(plan.modelKeys.begin(), plan.modelKeys.end(), Numbered(u"SYS", n)) != plan.modelKeys.end()
                 : info.hasEquals && info.value == model)) {
          edit.remove = true;
          if (seen == 0) plan.modelKeys.push_back(Numbered(u"SYS", n));
        }
      } else {
        for (const char16_t* family : kVersionFamilies) {
          const int n = NumberOf(info.name, family);
          if (n < 0 || n < plan.index) continue;
          if (n == plan.index) {
            edit.remove = true;
            if (seen == 0) keysGone.emplace_back(info.name);
          } else {
            edit = Renumbered(text, info, std::u16string_view(family).size(), n - 1);
            if (seen == 0)
              intended.keysMoved.push_back({plan.section, std::u16string(info.name), Numbered(family, n - 1)});
          }
        }
      }
    }
    if (in == In::RemovedSection) {
      edit.remove = true;
      if (info.kind == LineKind::Comment) trailingComments.push_back(edits.size());
      if (info.kind == LineKind::Entry) trailingComments.clear();
    }
    // An allow comment speaks of the line right below it: a version's line that goes takes the
    // comments above it along, so that they accept nothing of the version moving up into its place.
    if (edit.remove && in != In::RemovedSection) {
      for (const RawLine& above : allowsAbove) {
        LineEdit gone;
        gone.remove = true;
        edits.emplace_back(above, gone);
      }
    }
    if (info.kind == LineKind::Comment && IsAllowCommentLine(bytes, line, encoding)) {
      allowsAbove.push_back(line);
    } else {
      allowsAbove.clear();
    }
    if (!edit.remove && edit.digits.empty()) continue;
    if (!DigitsRewritable(text, edit, encoding)) {
      return Refused("not-storable", u"A line to renumber has characters other than ASCII before its number: " + text);
    }
    edits.emplace_back(line, edit);
  }
  if (in == In::RemovedSection) keepTrailingComments();

  // The edits: every byte outside the edited lines as it was.
  RemovalResult result;
  result.edits = AsProfileEdits(encoding, edits);

  // What the launcher reads afterwards, for the proof: the version's keys gone (unless a later
  // number moves into them) and the later ones one down, or the model's section gone with its
  // [MODEL] entries and the sections after it one down.
  for (const auto& gone : keysGone) {
    const bool filled = std::any_of(intended.keysMoved.begin(), intended.keysMoved.end(),
                                    [&](const ProfileKeyMove& m) { return EqualsIgnoreCase(m.to, gone); });
    if (!filled) intended.entries.push_back({plan.section, gone, std::nullopt});
  }
  for (const auto& key : plan.modelKeys) intended.entries.push_back({u"MODEL", key, std::nullopt});
  if (plan.modelRemoved) {
    intended.sectionsRemoved.push_back(plan.section);
    for (const auto& [from, to] : plan.renamed) intended.sectionsMoved.push_back({from, to});
  }
  result.intended = std::move(intended);
  result.plan = std::move(plan);
  return result;
}
