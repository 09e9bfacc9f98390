#include "tools/paneladd/PanelAdd.h"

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
#include "catalogue/ProfileWriter.h"
#include "launcher/PortableFolderListing.h"
#include "launcher/ProgramNames.h"
#include "launcher/ProgramSearch.h"
#include "tools/common/FolderHost.h"
#include "tools/common/NearestNames.h"
#include "tools/paneladd/CatalogueBackup.h"
#include "tools/paneladd/Clash.h"
#include "tools/paneladd/LineDiff.h"
#include "tools/panelcheck/CatalogueCheck.h"

// Writers of the catalogue take turns (ProfileWriteLock): a run holds the catalogue from its first
// read to its last check, so no other writer of ours can change it in between. The catalogue is
// read once; the decisions are made on those bytes, and they are written back only if the file
// still holds them at the last moment before the replace, so that an edit made meanwhile by a
// program that takes no lock is not lost. The new content comes from the catalogue writer's own
// rules (UpdateProfileBytes, one entry after the other) and replaces the file in one step: the
// catalogue holds either none or all of the new lines.

namespace fs = std::filesystem;

namespace {

std::u16string Q(std::u16string_view text) { return u"\"" + std::u16string(text) + u"\""; }

AddOutcome& Stop(AddOutcome& outcome, AddResult result, std::string code, std::u16string message) {
  outcome.result = result;
  outcome.problem = {std::move(code), std::move(message)};
  return outcome;
}

std::u16string Absolute(const std::u16string& path) {
  std::error_code error;
  fs::path absolute = fs::absolute(FileSystemPath(path), error);
  if (error) absolute = FileSystemPath(path);
  return FromFileSystemPath(absolute.lexically_normal());
}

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
    std::u16string why = std::u16string(option) + u" " + Q(text) + u" is not valid text";
    if (const int byte = EscapedNameByte(c); byte >= 0) {
      static constexpr char16_t kHex[] = u"0123456789ABCDEF";
      why += u": the byte \\x";
      why += kHex[byte >> 4];
      why += kHex[byte & 0xF];
      why += u" is not UTF-8; give it in UTF-8, as the terminal's other text is";
    } else {
      why += u" (a lone UTF-16 surrogate)";
    }
    return why + u", so no catalogue can hold it";
  }
  return {};
}

bool SameContent(const fs::path& a, const fs::path& b) {
  std::error_code error;
  if (fs::file_size(a, error) != fs::file_size(b, error) || error) return false;
  std::ifstream x(a, std::ios::binary), y(b, std::ios::binary);
  return x && y && std::equal(std::istreambuf_iterator<char>(x), {}, std::istreambuf_iterator<char>(y), {});
}

bool Contains(const std::vector<std::u16string>& names, const std::u16string& name) {
  return std::find(names.begin(), names.end(), name) != names.end();
}

// Puts the program into panels, and takes it out again (with a panels folder it made) unless the
// copy is kept.
class ProgramCopy {
 public:
  ProgramCopy(fs::path from, fs::path to) : from_(std::move(from)), to_(std::move(to)) {}
  ~ProgramCopy() {
    if (committed_) return;
    std::error_code ignored;
    if (copied_) fs::remove(to_, ignored);
    if (madeFolder_) fs::remove(to_.parent_path(), ignored);
  }
  ProgramCopy(const ProgramCopy&) = delete;
  ProgramCopy& operator=(const ProgramCopy&) = delete;

  // "" on success, else the system's reason.
  std::u16string Make() {
    std::error_code error;
    if (!fs::is_directory(to_.parent_path(), error)) {
      madeFolder_ = fs::create_directory(to_.parent_path(), error);
      if (error) return FromUtf8(error.message());
    }
    copied_ = fs::copy_file(from_, to_, fs::copy_options::none, error);
    return error ? FromUtf8(error.message()) : std::u16string();
  }
  void Commit() { committed_ = true; }

 private:
  fs::path from_;
  fs::path to_;
  bool copied_ = false;
  bool madeFolder_ = false;
  bool committed_ = false;
};

// What panelcheck says afterwards, narrowed to the model: its row of the table, and the findings
// about the model, its section or the program added.
CheckReport Narrowed(CheckReport report, const AddOutcome& outcome) {
  std::erase_if(report.models, [&](const ModelReport& m) { return m.name != outcome.model; });
  std::erase_if(report.findings, [&](const Finding& f) {
    return f.model != outcome.model && f.section != outcome.plan->section && f.program != outcome.programName;
  });
  return report;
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

const ProgramInfo* FindProgram(const CheckReport& report, const std::u16string& name) {
  for (const auto& p : report.programs) {
    if (p.name == name) return &p;
  }
  return nullptr;
}

// "<program> is the program the launcher starts for "<model> <label>" now." when it serves a version.
std::u16string ServedNow(const CheckReport& report, const std::u16string& program) {
  for (const auto& m : report.models) {
    for (const auto& v : m.versions) {
      if (v.status == VersionStatus::Found && v.program == program) {
        return program + u" is the program the launcher starts for " + Q(m.name + u" " + v.label) + u" now.";
      }
    }
  }
  return {};
}

// A program that is a copy of one in panels needs no place of its own: the one there serves the new
// label too. Rebuilding is nothing an installer can do; this is.
std::u16string AddTheOneThere(const AddOutcome& outcome, const std::u16string& copy, const std::u16string& there) {
  return copy + u" is an identical copy of " + there +
         u", which is in panels already: the launcher cannot tell the two apart, and does not need to. To offer it "
         u"as version " +
         Q(outcome.firm) + u" of " + Q(outcome.model) + u", add the program already there: paneladd " +
         Q(outcome.folder) + u" " + Q(JoinPath(outcome.panels, there)) + u" --model " + Q(outcome.model) + u" --firm " +
         Q(outcome.firm);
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
    for (const auto& n : near) nearList += (nearList.empty() ? u"" : u", ") + Q(n);
    if (!near.empty() && NameKey(near.front()) == NameKey(request.model)) {
      return {"similar-model", u"The catalogue offers model " + Q(near.front()) + u", which differs from " +
                                   Q(request.model) +
                                   u" only in case or blanks: the launcher would offer both. To add a version to it, "
                                   u"give --model " +
                                   Q(near.front())};
    }
    if (!request.newModel) {
      return {"unknown-model", u"The catalogue offers no model " + Q(request.model) +
                                   (near.empty() ? u"" : u"; did you mean " + nearList + u"?") +
                                   u" Model names are compared exactly, case counts. To add " + Q(request.model) +
                                   u" as a new model, add --new-model"};
    }
    return {};
  }
  for (const auto& v : model->versions) {
    if (v.label != request.firm) {
      if (NameKey(v.label) == NameKey(request.firm)) {
        return {"similar-firm", u"Model " + Q(request.model) + u" offers version " + Q(v.label) +
                                    u", which differs from " + Q(request.firm) +
                                    u" only in case or blanks: the list would show both. Choose another label, or "
                                    u"give --firm " +
                                    Q(v.label) + u" if you meant that version"};
      }
      continue;
    }
    if (inPanels && v.softwName && *v.softwName == entry.softwName && v.verFile && *v.verFile == entry.verFile &&
        v.status == VersionStatus::Found && (v.program == program || request.force)) {
      return {"already-there", u"Model " + Q(request.model) + u" already offers version " + Q(request.firm) + u" in [" +
                                   model->section + u"] with SOFT " + Q(entry.softwName) + u" and VERFILE " +
                                   Q(entry.verFile) + u", and the launcher starts " + v.program +
                                   u" for it: nothing to add"};
    }
  }
  return {};
}

// One attempt at an addition, as the steps it takes in turn. Each step either leaves what the
// next needs or stops the attempt with its outcome's result and problem set.
class Addition {
 public:
  Addition(const AddRequest& request, VersionSource& versionInfo, FolderListing& listing)
      : request_(request), versionInfo_(versionInfo), listing_(listing) {
    outcome_.model = request.model;
    outcome_.firm = request.firm;
  }

  AddOutcome Run() {
    if (!CheckArguments() || !ReadFolder() || !LocateProgram() || !PlaceInPanels() || !ReadEntry() || !PlanChange() ||
        !CheckShadowing() || !CheckTakeOver()) {
      return std::move(outcome_);
    }
    if (request_.dryRun) {
      outcome_.result = AddResult::DryRun;
      return std::move(outcome_);
    }
    // The catalogue first: a read-only or locked one stops everything before panels is touched.
    if (WriteCatalogue(outcome_, original_, updated_) && CopyProgram()) Prove();
    return std::move(outcome_);
  }

 private:
  bool StopWith(AddResult result, std::string code, std::u16string message) {
    Stop(outcome_, result, std::move(code), std::move(message));
    return false;
  }

  // The model and the label must be text any catalogue can hold.
  bool CheckArguments() {
    // Before anything lists panels, which makes it the current folder.
    outcome_.source = Absolute(request_.program);
    for (const auto& [option, text] : {std::pair(u"--model", &request_.model), std::pair(u"--firm", &request_.firm)}) {
      if (const std::u16string why = NotText(option, *text); !why.empty()) {
        return StopWith(AddResult::Refused, "not-text", why);
      }
    }
    return true;
  }

  // The folder as the launcher sees it: catalogue, programs and what it starts for each version.
  bool ReadFolder() {
    before_ = CheckCatalogue(request_.folder, versionInfo_, listing_, &catalogue_);
    outcome_.folder = before_.folder;
    outcome_.catalogue = before_.catalogue;
    outcome_.panels = before_.panels;
    for (const auto& f : before_.findings) {
      if (f.severity != Severity::Error || (f.code == "panels-missing" && request_.copy)) continue;
      if (f.code == "catalogue-missing") {
        noCatalogue_ = true;
        if (request_.newModel) continue;
        return StopWith(
            AddResult::Refused, f.code,
            f.message + u". To start one with this program as the first version of a new model, add --new-model");
      }
      return StopWith(AddResult::Error, f.code, f.message);
    }
    return true;
  }

  // The program, and the programs the launcher lists in panels.
  bool LocateProgram() {
    std::error_code error;
    source_ = FileSystemPath(outcome_.source);
    if (!fs::is_regular_file(source_, error)) {
      if (error && error != std::errc::no_such_file_or_directory) {
        return StopWith(AddResult::Error, "program-missing",
                        u"Cannot reach the program " + outcome_.source + u": " + FromUtf8(error.message()));
      }
      return StopWith(AddResult::Error, "program-missing", u"No program " + outcome_.source);
    }
    outcome_.programName = FromFileSystemPath(source_.filename());
    for (const auto& p : before_.programs) listed_.push_back(p.name);
    // Without a catalogue the check stopped before listing panels.
    if (noCatalogue_ && fs::is_directory(FileSystemPath(outcome_.panels), error)) {
      listed_ = listing_.ListExecutables(outcome_.panels);
    }
    if (!IsProgramName(outcome_.programName)) {
      return StopWith(AddResult::Refused, "not-a-program-name",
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
        return StopWith(AddResult::Refused, "not-in-panels",
                        outcome_.source + u" is not in " + outcome_.panels +
                            u", the only folder the launcher starts programs from: add --copy to copy it there");
      }
      if (!Contains(listed_, name)) {
        return StopWith(AddResult::Refused, "not-listed",
                        name + u" is in panels, but the launcher does not list it (a hidden or system file)");
      }
      return true;
    }
    outcome_.programPath = JoinPath(outcome_.panels, name);
    const fs::path target = FileSystemPath(outcome_.programPath);
    if (!fs::exists(target, error)) {
      outcome_.copy = true;
      return true;
    }
    if (!fs::equivalent(source_, target, error) && !SameContent(source_, target)) {
      return StopWith(AddResult::Refused, "different-file-in-panels",
                      outcome_.programPath + u" exists and differs from " + outcome_.source +
                          u": paneladd does not overwrite it; remove or rename one of them first");
    }
    if (!Contains(listed_, name)) {
      return StopWith(AddResult::Refused, "not-listed",
                      outcome_.programPath + u" is there, but the launcher does not list it (a hidden or system file)");
    }
    return true;
  }

  // The entry read off the program. A name the catalogue does not know is a new model only when
  // the user says so; a label that differs from one of the model's only in case or blanks is a typo.
  bool ReadEntry() {
    ProgramReading reading = ReadProgramEntry(versionInfo_, outcome_.source, outcome_.programName);
    if (!reading.entry) return StopWith(AddResult::Refused, reading.refusal.code, reading.refusal.message);
    outcome_.entry = std::move(reading.entry);
    const Refusal why =
        CheckNames(before_, request_, *outcome_.entry, outcome_.programName, Contains(listed_, outcome_.programName));
    if (why.code.empty()) return true;
    return StopWith(why.code == "already-there" ? AddResult::Already : AddResult::Refused, why.code, why.message);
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
      return StopWith(AddResult::Refused, "catalogue-missing",
                      u"No catalogue: " + outcome_.catalogue + u" does not exist. To start one, add --new-model");
    }
    {
      FolderHost host(outcome_.folder);
      TIni ini(outcome_.catalogue, host, versionInfo_);
      ini.ReadFrom(catalogue_);  // the bytes read above, not the file again for every question
      PlanResult planned =
          PlanAddition(ini, catalogue_, request_.model, request_.firm, *outcome_.entry, outcome_.folder);
      if (!planned.plan) return StopWith(AddResult::Refused, planned.refusal.code, planned.refusal.message);
      outcome_.plan = std::move(planned.plan);
    }
    const std::span<const std::byte> bytes = catalogue_.Bytes();
    updated_ = ApplyWrites(bytes, outcome_.plan->writes);
    if (const std::u16string why = CheckAddition(bytes, updated_, outcome_.plan->writes); !why.empty()) {
      return StopWith(AddResult::Refused, "not-storable", why + u"; the launcher could never pick the program by it");
    }
    // A catalogue the launcher could not read is never written.
    if (const std::u16string why = profile_platform::OverReadLimit(outcome_.catalogue, updated_.size()); !why.empty()) {
      return StopWith(AddResult::Refused, "catalogue-too-large", why);
    }
    outcome_.diff = CatalogueDiff(bytes, updated_, ToUtf8(outcome_.catalogue));
    return true;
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
    const SearchOutcome search =
        SearchProgram(versionInfo_, outcome_.panels, earlier, entry.softwName, entry.verFile, false);
    if (!search.hit) return true;
    outcome_.shadowedBy = earlier[*search.hit];
    if (request_.force) return true;
    const std::u16string& shadow = outcome_.shadowedBy;
    const TEXEVersionData& d = search.examined[*search.hit].data;
    const std::u16string served = ServedNow(before_, shadow);
    if (SameContent(FileSystemPath(JoinPath(outcome_.panels, shadow)), source_)) {
      return StopWith(AddResult::Refused, "shadowed", AddTheOneThere(outcome_, name, shadow));
    }
    return StopWith(AddResult::Refused, "shadowed",
                    shadow + u" would be started for model " + Q(request_.model) + u" version " + Q(request_.firm) +
                        u" instead of " + name + u": it comes first by name and passes all three tests too. " +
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
        if (FirstFailedTest(entry.data, *v.softwName, *v.verFile) == CandidateTest::Passed) {
          outcome_.takenOver.emplace_back(m.name + u" " + v.label, v.program);
          if (firstTaken == nullptr) firstTaken = &v;
        }
      }
    }
    if (firstTaken == nullptr || request_.force) return true;
    std::u16string list;
    for (const auto& [version, program] : outcome_.takenOver) {
      list += (list.empty() ? u"" : u", ") + Q(version) + u" (now " + program + u")";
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
    return StopWith(AddResult::Refused, "takes-over",
                    name + u" would be started instead of the program the launcher starts now for " + list +
                        u": it comes first by name and passes all three tests for them." + advice);
  }

  // After the catalogue, the program. If it cannot be put there, the catalogue gets its old
  // content back, so that it never names a program that is not there.
  bool CopyProgram() {
    if (!outcome_.copy) return true;
    ProgramCopy copy(source_, FileSystemPath(outcome_.programPath));
    std::u16string why = copy.Make();
    if (why.empty()) {
      // A copy keeps the source's attributes, a hidden one included.
      try {
        if (!Contains(listing_.ListExecutables(outcome_.panels), outcome_.programName))
          why = u"the launcher does not list the copy (a hidden or system file)";
      } catch (const PlatformError& e) {
        why = e.Message();
      }
    }
    if (why.empty()) {
      copy.Commit();
      return true;
    }
    std::u16string restored = u"the catalogue has its old content again";
    try {
      PutBack(outcome_.catalogue, original_, updated_);
      outcome_.written = false;
    } catch (const PlatformError& e) {
      restored = u"the catalogue could not be given its old content back (" + e.Message() +
                 u"): it names the program, remove the new lines by hand";
    }
    return StopWith(AddResult::Error, "copy-failed",
                    u"Cannot put " + outcome_.source + u" into " + outcome_.panels + u": " + why + u"; " + restored);
  }

  // The proof: panelcheck's reading, which is the launcher's, of the folder as it is now.
  void Prove() {
    // Neither content is needed any more: the check reads the catalogue anew.
    original_.reset();
    catalogue_ = ProfileFile();
    std::vector<std::byte>().swap(updated_);
    outcome_.after = Narrowed(CheckCatalogue(outcome_.folder, versionInfo_, listing_), outcome_);
    const VersionReport* added = FindVersion(*outcome_.after, request_.model, request_.firm);
    const std::u16string expected = outcome_.shadowedBy.empty() ? outcome_.programName : outcome_.shadowedBy;
    if (added == nullptr || added->status != VersionStatus::Found || added->program != expected) {
      StopWith(AddResult::Error, "not-found-after-writing",
               u"The catalogue was written, but the launcher does not start " + expected + u" for model " +
                   Q(request_.model) + u" version " + Q(request_.firm) +
                   u" (something else changed the folder meanwhile?)");
      return;
    }
    outcome_.result = AddResult::Added;
  }

  const AddRequest& request_;
  VersionSource& versionInfo_;
  FolderListing& listing_;
  AddOutcome outcome_;

  CheckReport before_;
  bool noCatalogue_ = false;
  ProfileFile catalogue_;  // as the check read it; its bytes are the content the change is made to
  std::optional<std::span<const std::byte>> original_;  // those bytes, unless there was no catalogue
  fs::path source_;
  std::vector<std::u16string> listed_;  // the programs the launcher lists in panels
  std::vector<std::byte> updated_;
};

AddOutcome AddOnce(const AddRequest& request, VersionSource& versionInfo, FolderListing& listing) {
  return Addition(request, versionInfo, listing).Run();
}

}  // namespace

AddOutcome WithWriteLock(const std::u16string& folder, const std::function<AddOutcome()>& work) {
  FolderHost host(Absolute(folder));
  const profile_platform::ProfileWriteLock lock(CataloguePath(host), profile_platform::kProfileLockWait);
  if (lock.Busy()) {
    AddOutcome outcome;
    outcome.catalogue = CataloguePath(host);
    return Stop(outcome, AddResult::Error, "catalogue-busy",
                outcome.catalogue +
                    u": another program is writing the catalogue; nothing was written: run paneladd again when it is "
                    u"done");
  }
  return work();
}

AddOutcome AddProgram(const AddRequest& request, VersionSource& versionInfo, FolderListing& listing) {
  // A program that takes no lock changed the catalogue meanwhile: the whole decision again, on
  // what it holds now.
  const auto addWithRetries = [&] {
    AddOutcome outcome = AddOnce(request, versionInfo, listing);
    for (int attempt = 1; attempt < 3 && outcome.problem.code == "catalogue-changed"; ++attempt) {
      outcome = AddOnce(request, versionInfo, listing);
    }
    return outcome;
  };
  if (request.dryRun) return addWithRetries();
  AddOutcome outcome = WithWriteLock(request.folder, addWithRetries);
  outcome.model = request.model;
  outcome.firm = request.firm;
  return outcome;
}

int ExitCode(const AddOutcome& outcome) {
  switch (outcome.result) {
    case AddResult::Added:
    case AddResult::DryRun:
    case AddResult::Already:
    case AddResult::Removed:
    case AddResult::Undone: return 0;
    case AddResult::Refused: return 1;
    case AddResult::Error: return 2;
  }
  return 2;
}
