#include "tools/paneladd/PanelAdd.h"
#include "tools/common/Quoted.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <optional>
#include <system_error>

#include "base/PlatformError.h"
#include "base/Text.h"
#include "catalogue/Ini.h"
#include "catalogue/ProfilePlatform.h"
#include "catalogue/ProfileWritePath.h"
#include "launcher/PortableFolderListing.h"
#include "launcher/ProgramNames.h"
#include "launcher/ProgramSearch.h"
#include "tools/common/Console.h"
#include "tools/common/FolderHost.h"
#include "tools/common/NearestNames.h"
#include "tools/common/PathArgument.h"
#include "tools/paneladd/CatalogueBackup.h"
#include "tools/paneladd/Clash.h"
#include "tools/paneladd/LineDiff.h"
#include "tools/paneladd/ModelRules.h"
#include "tools/paneladd/ProgramCopy.h"
#include "tools/panelcheck/CatalogueCheck.h"

// Writers of the catalogue take turns (ProfileWriteLock): a run holds the catalogue from its first
// read to its last check, so no other writer of ours can change it in between. The catalogue is
// read once; the decisions are made on those bytes, and they are written back only if the file
// still holds them at the last moment before the replace, so that an edit made meanwhile by a
// program that takes no lock is not lost. The new content comes from the catalogue writer's own
// rules (UpdateProfileBytes, one entry after the other) and replaces the file in one step: the
// catalogue holds either none or all of the new lines.

namespace fs = std::filesystem;

std::u16string CatalogueOf(const std::u16string& folder) {
  FolderHost host(AbsolutePath(folder));
  return CataloguePath(host);
}

bool Contains(const std::vector<std::u16string>& names, const std::u16string& name) {
  return std::find(names.begin(), names.end(), name) != names.end();
}

const VersionReport* FindVersion(const CheckReport& report, const std::u16string& model, const std::u16string& label) {
  for (const auto& m : report.models) {
    if (m.name != model) continue;
    for (const auto& v : m.versions) {
      if (v.label == label) return &v;
    }
  }
  return nullptr;
}

namespace {

// Why a model or a version label given on the command line is no text, or "": a byte that is not
// UTF-8 reaches us as a lone surrogate, which no encoding of the catalogue may hold.
std::u16string NotText(std::u16string_view option, std::u16string_view text) {
  for (size_t i = 0; i < text.size(); ++i) {
    const char16_t c = text[i];
    const bool high = c >= 0xD800 && c <= 0xDBFF;
    if (high && i + 1 < text.size() && text[i + 1] >= 0xDC00 && text[i + 1] <= 0xDFFF) {
      ++i;
      continue;
    }
    if (!high && (c < 0xDC00 || c > 0xDFFF)) continue;
    std::u16string why = std::u16string(option) + u" " + Quoted(text) + u" is not valid text";
    if (const int byte = EscapedNameByte(c); byte >= 0) {
      why += u": the byte \\x" + ToU16Hex(static_cast<unsigned>(byte), 2, true) +
             u" is not UTF-8; give it in UTF-8, as the terminal's other text is";
    } else {
      why += u" (a lone UTF-16 surrogate)";
    }
    return why + u", so no catalogue can hold it";
  }
  return {};
}

// What panelcheck says afterwards, narrowed to the model: its row of the table, and the findings
// about the model, its section or the program added.
CheckReport Narrowed(CheckReport report, const ChangeOutcome& outcome) {
  std::erase_if(report.models, [&](const ModelReport& m) { return m.name != outcome.model; });
  std::erase_if(report.findings, [&](const Finding& f) {
    return f.model != outcome.model && f.section != outcome.plan->section && f.program != outcome.programName &&
           std::find(f.names.begin(), f.names.end(), outcome.model) == f.names.end();
  });
  return report;
}

const ProgramInfo* FindProgram(const CheckReport& report, const std::u16string& name) {
  for (const auto& p : report.programs) {
    if (p.name == name) return &p;
  }
  return nullptr;
}

// The first version the launcher starts `program` for, other than `except`, as "model label", or "".
std::u16string VersionServedBy(const CheckReport& report, const std::u16string& program,
                               const VersionReport* except = nullptr) {
  for (const auto& m : report.models) {
    for (const auto& v : m.versions) {
      if (&v != except && v.status == VersionStatus::Found && v.program == program) return m.name + u" " + v.label;
    }
  }
  return {};
}

// "<program> is the program the launcher starts for "<model> <label>" now." when it serves a version.
std::u16string ServedNow(const CheckReport& report, const std::u16string& program) {
  const std::u16string version = VersionServedBy(report, program);
  return version.empty() ? u"" : program + u" is the program the launcher starts for " + Quoted(version) + u" now.";
}

// A program that is a copy of one in panels needs no place of its own: the one there serves the new
// label too. Rebuilding is nothing an installer can do; this is.
std::u16string AddTheOneThere(const ChangeOutcome& outcome, const std::u16string& copy, const std::u16string& there) {
  return copy + u" is an identical copy of " + there +
         u", which is in panels already: the launcher cannot tell the two apart, and does not need to. To offer it "
         u"as version " +
         Quoted(outcome.firm) + u" of " + Quoted(outcome.model) + u", add the program already there: paneladd " +
         Quoted(outcome.folder) + u" " + Quoted(JoinPath(outcome.panels, there)) + u" --model " +
         Quoted(outcome.model) + u" --firm " + Quoted(outcome.firm);
}

// The model and label against the catalogue's names: a model it does not offer needs --new-model
// (and must not differ from one it offers only in case or blanks), a label must not differ from
// one of the model's only in case or blanks, and exactly the entry that is there already, with the
// program in panels that the launcher starts for it, is "already there".
Refusal CheckNames(const CheckReport& before, const AddRequest& request, const ProgramEntry& entry,
                   const std::u16string& program, bool inPanels) {
  std::vector<std::u16string> models;
  for (const auto& m : before.models) models.push_back(m.name);
  const auto model = std::find_if(before.models.begin(), before.models.end(),
                                  [&](const ModelReport& m) { return m.name == request.model; });
  if (model == before.models.end()) {
    const auto near = NearestNames(request.model, models);
    std::u16string nearList;
    for (const auto& n : near) nearList += (nearList.empty() ? u"" : u", ") + Quoted(n);
    if (!near.empty() && NameKey(near.front()) == NameKey(request.model)) {
      return {"similar-model", u"The catalogue offers model " + Quoted(near.front()) + u", which differs from " +
                                   Quoted(request.model) +
                                   u" only in case or blanks: the launcher would offer both. To add a version to it, "
                                   u"give --model " +
                                   Quoted(near.front())};
    }
    if (request.replace) {
      return {"unknown-model", u"The catalogue offers no model " + Quoted(request.model) +
                                   (near.empty() ? u"" : u"; did you mean " + nearList + u"?") +
                                   u" Model names are compared exactly, case counts"};
    }
    if (!request.newModel) {
      if (near.empty()) {
        return {"unknown-model", u"The catalogue offers no model " + Quoted(request.model) +
                                     u". Model names are compared exactly, case counts. To add " +
                                     Quoted(request.model) + u" as a new model, add --new-model"};
      }
      // A typo is far likelier than a new model whose name is a typo away from one offered.
      return {"unknown-model",
              u"Did you mean " + nearList + u"? The catalogue offers no model " + Quoted(request.model) +
                  u" (model names are compared exactly, case counts). --new-model would add " + Quoted(request.model) +
                  u" as a second model beside " + Quoted(near.front()) + u", and the launcher would offer both"};
    }
    return {};
  }
  for (const auto& v : model->versions) {
    if (v.label != request.firm) {
      if (NameKey(v.label) == NameKey(request.firm)) {
        return {"similar-firm", u"Model " + Quoted(request.model) + u" offers version " + Quoted(v.label) +
                                    u", which differs from " + Quoted(request.firm) +
                                    u" only in case or blanks: the list would show both. Choose another label, or "
                                    u"give --firm " +
                                    Quoted(v.label) + u" if you meant that version"};
      }
      continue;
    }
    if (inPanels && v.softwName && *v.softwName == entry.softwName && v.verFile && *v.verFile == entry.verFile &&
        v.status == VersionStatus::Found && (v.program == program || request.force)) {
      return {"already-there", u"Model " + Quoted(request.model) + u" already offers version " + Quoted(request.firm) +
                                   u" in [" + model->section + u"] with SOFT " + Quoted(entry.softwName) +
                                   u" and VERFILE " + Quoted(entry.verFile) + u", and the launcher starts " +
                                   v.program + u" for it: nothing to add"};
    }
  }
  return {};
}

// One attempt at an addition, as the steps it takes in turn. Each step either leaves what the
// next needs or stops the attempt with its outcome's result and problem set.
class Addition {
 public:
  Addition(const AddRequest& request, VersionSource& versionInfo, FolderListing& listing,
           const FolderState* state = nullptr, std::vector<std::byte>* decided = nullptr)
      : request_(request),
        versionInfo_(versionInfo),
        listing_(listing),
        state_(state),
        decided_(decided),
        catalogue_path_(CatalogueOf(request.folder)) {}

  // Decides on the catalogue as the check reads it, and writes through the catalogue writer's
  // pipeline, which decides again when a program that takes no lock changed the file meanwhile.
  ChangeOutcome Run() {
    bool decided = false;
    const ProfileReader read = [&]() -> ProfileContent {
      Reset();
      decided = CheckArguments() && ReadFolder() && LocateProgram() && PlaceInPanels() && ReadEntry() && PlanChange() &&
                CheckShadowing() && CheckTakeOver();
      return original_;
    };
    // A plan's row: decided on the plan's folder, written with the whole plan.
    if (decided_ != nullptr) {
      read();
      if (decided) {
        outcome_.result = ChangeResult::DryRun;
        *decided_ = std::move(updated_);
      }
      return std::move(outcome_);
    }
    const ProfileDecide decide = [&](const ProfileContent& current) -> std::optional<ProfileChange> {
      if (!decided) return std::nullopt;
      // Decided and proved on these very bytes (`read` gave them): the new content as it is.
      ProfileChange change;
      change.edits.push_back({0, current ? current->size() : 0, std::move(updated_)});
      change.intended = std::move(change_.intended);
      change.proved = true;
      return change;
    };
    const auto notProved = [&](const ProfileReadsProof& proof) {
      return Refusal{"not-storable", AdditionRefusal(proof, outcome_.plan->writes) +
                                         u"; the launcher could never pick the program by it"};
    };
    outcome_.catalogue = catalogue_path_;
    // The catalogue first: a read-only or locked one stops everything before panels is touched.
    if (!WriteCatalogue(outcome_, decide, read, notProved, request_.dryRun, &written_)) return std::move(outcome_);
    if (request_.dryRun) {
      outcome_.result = ChangeResult::DryRun;
      return std::move(outcome_);
    }
    // After the catalogue, the programs: the one a replace retires, then the copy.
    std::vector<std::pair<std::u16string, std::u16string>> copies;
    if (outcome_.copy) copies.emplace_back(outcome_.programName, outcome_.source);
    if (PlacePrograms(outcome_, copies, listing_, original_, written_)) Prove();
    return std::move(outcome_);
  }

 private:
  // Everything an attempt found out, forgotten before the next.
  void Reset() {
    outcome_ = ChangeOutcome();
    outcome_.model = request_.model;
    outcome_.firm = request_.firm;
    outcome_.catalogue = catalogue_path_;
    before_ = CheckReport();
    noCatalogue_ = false;
    catalogue_ = ProfileFile();
    original_.reset();
    listed_.clear();
    change_ = ProfileChange();
    std::vector<std::byte>().swap(updated_);
  }

  bool StopWith(ChangeResult result, std::string code, std::u16string message) {
    Stop(outcome_, result, std::move(code), std::move(message));
    return false;
  }

  // The model and the label must be text any catalogue can hold.
  bool CheckArguments() {
    // Before anything lists panels, which makes it the current folder.
    outcome_.source = AbsolutePath(request_.program);
    for (const auto& [option, text] : {std::pair(u"--model", &request_.model), std::pair(u"--firm", &request_.firm)}) {
      if (const std::u16string why = NotText(option, *text); !why.empty()) {
        return StopWith(ChangeResult::Refused, "not-text", why);
      }
    }
    return true;
  }

  // The folder as the launcher sees it: catalogue, programs and what it starts for each version.
  bool ReadFolder() {
    before_ = state_ != nullptr && state_->catalogue
                  ? CheckCatalogueContent(request_.folder, *state_->catalogue, versionInfo_, listing_, &catalogue_)
                  : CheckCatalogue(request_.folder, versionInfo_, listing_, &catalogue_);
    outcome_.folder = before_.folder;
    outcome_.catalogue = before_.catalogue;
    outcome_.panels = before_.panels;
    for (const auto& f : before_.findings) {
      if (f.severity != Severity::Error || (f.code == "panels-missing" && request_.copy)) continue;
      if (f.code == "catalogue-missing") {
        // A link to nothing is never replaced, not even by a new catalogue.
        if (profile_platform::IsLinkToNothing(outcome_.catalogue)) {
          return StopWith(ChangeResult::Refused, "catalogue-link-to-nothing", LinkToNothing(outcome_.catalogue));
        }
        noCatalogue_ = true;
        if (request_.newModel) continue;
        return StopWith(
            ChangeResult::Refused, f.code,
            f.message + u". To start one with this program as the first version of a new model, add --new-model");
      }
      // Written to, it would be a mix of two encodings: refused in panelcheck's words.
      return StopWith(f.code == "utf16-without-bom" ? ChangeResult::Refused : ChangeResult::Error, f.code, f.message);
    }
    return true;
  }

  // The program, and the programs the launcher lists in panels.
  bool LocateProgram() {
    std::error_code error;
    source_ = FileSystemPath(outcome_.source);
    if (!fs::is_regular_file(source_, error)) {
      if (error && error != std::errc::no_such_file_or_directory) {
        return StopWith(ChangeResult::Error, "program-missing",
                        u"Cannot reach the program " + outcome_.source + u": " + FromUtf8(error.message()));
      }
      return StopWith(ChangeResult::Error, "program-missing", u"No program " + outcome_.source);
    }
    outcome_.programName = FromFileSystemPath(source_.filename());
    for (const auto& p : before_.programs) listed_.push_back(p.name);
    // Without a catalogue the check stopped before listing panels.
    if (noCatalogue_ && fs::is_directory(FileSystemPath(outcome_.panels), error)) {
      listed_ = listing_.ListExecutables(outcome_.panels);
    }
    // Copies an earlier row of a plan makes, into a panels folder still to be made.
    if (state_ != nullptr && !before_.panelsListed) {
      for (const auto& copy : state_->copies) {
        if (!Contains(listed_, copy.first)) listed_.push_back(copy.first);
      }
      std::sort(listed_.begin(), listed_.end(),
                [](const std::u16string& a, const std::u16string& b) { return CompareOrdinalIgnoreCase(a, b) < 0; });
    }
    if (!IsProgramName(outcome_.programName)) {
      return StopWith(ChangeResult::Refused, "not-a-program-name",
                      outcome_.programName + u": the launcher only considers files whose name ends in \".exe\"");
    }
    return true;
  }

  // Where the launcher will find the program: copied into panels, or there already.
  bool PlaceInPanels() {
    const std::u16string& name = outcome_.programName;
    std::error_code error;
    if (!request_.copy) {
      outcome_.programPath = outcome_.source;
      if (!fs::equivalent(source_.parent_path(), FileSystemPath(outcome_.panels), error)) {
        return StopWith(ChangeResult::Refused, "not-in-panels",
                        outcome_.source + u" is not in " + outcome_.panels +
                            u", the only folder the launcher starts programs from: add --copy to copy it there");
      }
      if (!Contains(listed_, name)) {
        return StopWith(ChangeResult::Refused, "not-listed",
                        name + u" is in panels, but the launcher does not list it (a hidden or system file)");
      }
      return true;
    }
    outcome_.programPath = JoinPath(outcome_.panels, name);
    const fs::path target = FileSystemPath(outcome_.programPath);
    // An earlier row of the plan copies a program there.
    if (const std::u16string* planned = state_ != nullptr ? state_->CopyOf(name) : nullptr) {
      if (fs::equivalent(source_, FileSystemPath(*planned), error) || SameContent(source_, FileSystemPath(*planned))) {
        return true;
      }
      return StopWith(ChangeResult::Refused, "different-file-in-panels",
                      outcome_.programPath + u" is to be copied from " + *planned + u", which differs from " +
                          outcome_.source + u": paneladd does not overwrite it; rename one of them first");
    }
    if (!fs::exists(target, error)) {
      outcome_.copy = true;
      return true;
    }
    if (!fs::equivalent(source_, target, error) && !SameContent(source_, target)) {
      return StopWith(ChangeResult::Refused, "different-file-in-panels",
                      outcome_.programPath + u" exists and differs from " + outcome_.source +
                          u": paneladd does not overwrite it; remove or rename one of them first");
    }
    if (!Contains(listed_, name)) {
      return StopWith(ChangeResult::Refused, "not-listed",
                      outcome_.programPath + u" is there, but the launcher does not list it (a hidden or system file)");
    }
    return true;
  }

  // The entry read off the program. A name the catalogue does not know is a new model only when
  // the user says so; a label that differs from one of the model's only in case or blanks is a typo.
  bool ReadEntry() {
    ProgramReading reading = ReadProgramEntry(versionInfo_, outcome_.source, outcome_.programName);
    if (!reading.entry) return StopWith(ChangeResult::Refused, reading.refusal.code, reading.refusal.message);
    outcome_.entry = std::move(reading.entry);
    const Refusal why =
        CheckNames(before_, request_, *outcome_.entry, outcome_.programName, Contains(listed_, outcome_.programName));
    if (why.code.empty()) return true;
    return StopWith(why.code == "already-there" ? ChangeResult::Already : ChangeResult::Refused, why.code, why.message);
  }

  // Where the entry goes, and the new content, made from the catalogue as the check read it. A
  // new one is UTF-8 with a byte-order mark (any name fits) and gets CR LF line ends, as the
  // writer gives a file without lines.
  bool PlanChange() {
    if (before_.catalogueRead) {
      original_ = catalogue_.Bytes();
    } else if (request_.newModel) {
      static constexpr std::byte kUtf8Mark[] = {std::byte{0xEF}, std::byte{0xBB}, std::byte{0xBF}};
      catalogue_ = ProfileFile::Parse(kUtf8Mark);
      outcome_.newCatalogue = true;
    } else {
      return StopWith(ChangeResult::Refused, "catalogue-missing",
                      u"No catalogue: " + outcome_.catalogue + u" does not exist. To start one, add --new-model");
    }
    {
      FolderHost host(outcome_.folder);
      TIni ini(outcome_.catalogue, host, versionInfo_);
      ini.ReadFrom(catalogue_);  // the bytes read above, not the file again for every question
      PlanResult planned = request_.replace
                               ? PlanReplacement(ini, catalogue_, request_.model, request_.firm, *outcome_.entry)
                               : PlanAddition(ini, catalogue_, request_.model, request_.firm, *outcome_.entry,
                                              outcome_.folder, request_.before);
      if (!planned.plan) return StopWith(ChangeResult::Refused, planned.refusal.code, planned.refusal.message);
      outcome_.plan = std::move(planned.plan);
    }
    const std::span<const std::byte> bytes = catalogue_.Bytes();
    const AdditionPlan& plan = *outcome_.plan;
    auto change = AdditionChange(catalogue_, plan);
    if (!change) {
      return StopWith(
          ChangeResult::Refused, "not-storable",
          u"A line to renumber in [" + plan.section + u"] has characters other than ASCII before its number");
    }
    change_ = std::move(*change);
    updated_ = ApplyEdits(bytes, std::move(change_.edits));
    // Proved here, on the bytes it is decided on: the writer takes the content as it is.
    if (const std::u16string why = AdditionRefusal(ProveReads(bytes, updated_, change_.intended), plan.writes);
        !why.empty()) {
      return StopWith(ChangeResult::Refused, "not-storable",
                      why + u"; the launcher could never pick the program by it");
    }
    if (const Refusal why = CheckResult(); !why.code.empty()) {
      return StopWith(ChangeResult::Refused, why.code, why.message);
    }
    return true;
  }

  // panelcheck's findings about the model, before and after (a number the launcher never reads,
  // such as FIRM100, is one of them).
  Refusal CheckResult() {
    const std::u16string& section = outcome_.plan->section;
    std::vector<Finding> before;
    if (!outcome_.newCatalogue) {
      before = ModelFindings(LintFindings(outcome_.folder, catalogue_, versionInfo_), request_.model, section);
    }
    ProfileFile after = ProfileFile::Parse(std::move(updated_));
    std::vector<Finding> found =
        ModelFindings(LintFindings(outcome_.folder, after, versionInfo_), request_.model, section);
    updated_ = ProfileFile::TakeBytes(std::move(after));
    // Asked for after the hint that named the near model: a second model is what the user chose.
    // The warning comes with the result.
    if (request_.newModel) std::erase_if(found, [](const Finding& f) { return f.code == "near-model-names"; });
    return JudgeChange(before, found, outcome_.catalogue, outcome_.folder, u"add");
  }

  // The launcher's own search for the new pair: the programs that come before this one by name
  // are examined first, and the first that passes is started.
  bool CheckShadowing() {
    const std::u16string& name = outcome_.programName;
    const ProgramEntry& entry = *outcome_.entry;
    const bool inPanels = Contains(listed_, name);
    std::vector<std::u16string> earlier;
    for (const auto& other : listed_) {
      if (other == name) break;
      if (inPanels || CompareOrdinalIgnoreCase(other, name) <= 0) earlier.push_back(other);
    }
    SearchOutcome search = SearchProgram(versionInfo_, outcome_.panels, earlier, entry.softwName, entry.verFile, false);
    // A replace moves the program that served the version out of the way, if it would still be
    // started, and if no other version needs it.
    const VersionReport* was = request_.replace ? FindVersion(before_, request_.model, request_.firm) : nullptr;
    if (search.hit && was != nullptr && was->status == VersionStatus::Found && earlier[*search.hit] == was->program) {
      const std::u16string& old = was->program;
      if (const std::u16string other = VersionServedBy(before_, old, was); !other.empty()) {
        return StopWith(ChangeResult::Refused, "still-serves",
                        old + u", which the launcher starts for " + Quoted(request_.model + u" " + request_.firm) +
                            u" now, would still be started for it instead of " + name +
                            u" (it comes first by name and passes all three tests), and it is the program of " +
                            Quoted(other) + u" too: paneladd does not move it out of panels. Rebuild " + name +
                            u" with a FileVersion of its own, or rename it to come before " + old + u" by name");
      }
      std::error_code error;
      if (const std::u16string retired = JoinPath(JoinPath(outcome_.folder, kRetiredFolder), old);
          fs::exists(FileSystemPath(retired), error)) {
        return StopWith(ChangeResult::Refused, "retired-exists",
                        retired + u" exists already: paneladd does not overwrite it; move it away first");
      }
      outcome_.retired.push_back(old);
      earlier.erase(earlier.begin() + static_cast<std::ptrdiff_t>(*search.hit));
      search = SearchProgram(versionInfo_, outcome_.panels, earlier, entry.softwName, entry.verFile, false);
    }
    if (!search.hit) return true;
    outcome_.shadowedBy = earlier[*search.hit];
    if (request_.force) return true;
    const std::u16string& shadow = outcome_.shadowedBy;
    const TEXEVersionData& d = search.examined[*search.hit].data;
    const std::u16string served = ServedNow(before_, shadow);
    if (SameContent(FileSystemPath(JoinPath(outcome_.panels, shadow)), source_)) {
      return StopWith(ChangeResult::Refused, "shadowed", AddTheOneThere(outcome_, name, shadow));
    }
    return StopWith(ChangeResult::Refused, "shadowed",
                    shadow + u" would be started for model " + Quoted(request_.model) + u" version " +
                        Quoted(request_.firm) + u" instead of " + name +
                        u": it comes first by name and passes all three tests too. " +
                        ExplainClash(shadow, d, name, entry.data, entry.softwName, entry.verFile, !served.empty()) +
                        (served.empty() ? u" No version needs " + shadow + u": remove it from panels, or"
                                        : u" " + served + u" To keep both versions, rebuild one of them; or") +
                        u" add --force to write the entry anyway (the launcher then starts " + shadow + u" for it)");
  }

  // A program new to panels may come before the one the launcher starts for another version.
  bool CheckTakeOver() {
    const std::u16string& name = outcome_.programName;
    const ProgramEntry& entry = *outcome_.entry;
    if (Contains(listed_, name)) return true;
    const VersionReport* firstTaken = nullptr;
    for (const auto& m : before_.models) {
      for (const auto& v : m.versions) {
        if (v.status != VersionStatus::Found || CompareOrdinalIgnoreCase(name, v.program) >= 0) continue;
        if (request_.replace && m.name == request_.model && v.label == request_.firm) continue;  // its own
        if (FirstFailedTest(entry.data, *v.softwName, *v.verFile) == CandidateTest::Passed) {
          outcome_.takenOver.emplace_back(m.name + u" " + v.label, v.program);
          if (firstTaken == nullptr) firstTaken = &v;
        }
      }
    }
    if (firstTaken == nullptr || request_.force) return true;
    std::u16string list;
    for (const auto& [version, program] : outcome_.takenOver) {
      list += (list.empty() ? u"" : u", ") + Quoted(version) + u" (now " + program + u")";
    }
    // Renaming the new program helps only when the one it displaces does not pass its entry.
    const std::u16string& replaced = firstTaken->program;
    const ProgramInfo* other = FindProgram(before_, replaced);
    std::u16string advice =
        u" Rename " + name + u" so that it comes after " + replaced + u" by name, or add --force to add it anyway";
    if (SameContent(FileSystemPath(JoinPath(outcome_.panels, replaced)), source_)) {
      advice = u" " + AddTheOneThere(outcome_, name, replaced);
    } else if (other != nullptr &&
               FirstFailedTest(other->data, entry.softwName, entry.verFile) == CandidateTest::Passed) {
      advice =
          u" " +
          ExplainClash(name, entry.data, replaced, other->data, *firstTaken->softwName, *firstTaken->verFile, true) +
          u" To keep both versions, rebuild one of them; or add --force to add it anyway";
    }
    return StopWith(ChangeResult::Refused, "takes-over",
                    name + u" would be started instead of the program the launcher starts now for " + list +
                        u": it comes first by name and passes all three tests for them." + advice);
  }

  // The proof: panelcheck's reading, which is the launcher's, of the folder as it is now.
  void Prove() {
    // Neither content is needed any more: the check reads the catalogue anew.
    original_.reset();
    catalogue_ = ProfileFile();
    std::vector<std::byte>().swap(written_);
    outcome_.after = Narrowed(CheckCatalogue(outcome_.folder, versionInfo_, listing_), outcome_);
    const VersionReport* added = FindVersion(*outcome_.after, request_.model, request_.firm);
    const std::u16string expected = outcome_.shadowedBy.empty() ? outcome_.programName : outcome_.shadowedBy;
    if (added == nullptr || added->status != VersionStatus::Found || added->program != expected) {
      StopWith(ChangeResult::Error, "not-found-after-writing",
               u"The catalogue was written, but the launcher does not start " + expected + u" for model " +
                   Quoted(request_.model) + u" version " + Quoted(request_.firm) +
                   u" (something else changed the folder meanwhile?)");
      return;
    }
    outcome_.result = request_.replace ? ChangeResult::Replaced : ChangeResult::Added;
  }

  const AddRequest& request_;
  VersionSource& versionInfo_;
  FolderListing& listing_;
  const FolderState* state_;         // a plan's folder, or nullptr: the folder as it is
  std::vector<std::byte>* decided_;  // a plan's: the new content, nothing written
  ChangeOutcome outcome_;

  CheckReport before_;
  bool noCatalogue_ = false;
  ProfileFile catalogue_;  // as the check read it; its bytes are the content the change is made to
  std::optional<std::span<const std::byte>> original_;  // those bytes, unless there was no catalogue
  fs::path source_;
  std::vector<std::u16string> listed_;  // the programs the launcher lists in panels
  std::u16string catalogue_path_;       // the file the writers take turns at
  ProfileChange change_;                // decided on `catalogue_`'s bytes
  std::vector<std::byte> updated_;      // the content the change gives
  std::vector<std::byte> written_;      // the catalogue's new content, once written
};

ChangeOutcome AddOnce(const AddRequest& request, VersionSource& versionInfo, FolderListing& listing) {
  return Addition(request, versionInfo, listing).Run();
}

}  // namespace

ChangeOutcome DecideAddition(const AddRequest& request, VersionSource& versionInfo, FolderListing& listing,
                             const FolderState& state, std::vector<std::byte>& updated) {
  return Addition(request, versionInfo, listing, &state, &updated).Run();
}

ChangeOutcome WithWriteLock(const std::u16string& folder, const std::function<ChangeOutcome()>& work) {
  // The writes made by `work` share this turn (ProfileWriteTurn).
  const ProfileWriteTurn turn(CatalogueOf(folder));
  if (turn.Busy()) {
    ChangeOutcome outcome;
    outcome.catalogue = turn.Path();
    return Stop(outcome, ChangeResult::Error, "catalogue-busy", CatalogueBusy(outcome.catalogue));
  }
  if (turn.WithoutLock()) {
    WriteStderr("paneladd: " + ToUtf8(turn.Path()) +
                ": the file system has no locks, so paneladd cannot take turns with other writers of the catalogue; "
                "an edit made meanwhile is still noticed before the replace\n");
  }
  return work();
}

ChangeOutcome AddProgram(const AddRequest& request, VersionSource& versionInfo, FolderListing& listing) {
  if (request.dryRun) return AddOnce(request, versionInfo, listing);
  ChangeOutcome outcome = WithWriteLock(request.folder, [&] { return AddOnce(request, versionInfo, listing); });
  outcome.model = request.model;
  outcome.firm = request.firm;
  return outcome;
}

ChangeOutcome& Stop(ChangeOutcome& outcome, ChangeResult result, std::string code, std::u16string message) {
  outcome.result = result;
  outcome.problem = {std::move(code), std::move(message)};
  return outcome;
}

int ExitCode(const ChangeOutcome& outcome) {
  switch (outcome.result) {
    case ChangeResult::Added:
    case ChangeResult::Replaced:
    case ChangeResult::DryRun:
    case ChangeResult::Already:
    case ChangeResult::Removed:
    case ChangeResult::Undone:
    case ChangeResult::Applied: return 0;
    case ChangeResult::Refused: return 1;
    case ChangeResult::Error: return 2;
  }
  return 2;
}
