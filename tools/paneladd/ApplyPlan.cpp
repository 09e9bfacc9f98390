#include <algorithm>
#include <filesystem>
#include <map>
#include <set>
#include <system_error>
#include <utility>

#include "base/PlatformError.h"
#include "base/Text.h"
#include "catalogue/ProfilePlatform.h"
#include "catalogue/ProfileWritePath.h"
#include "launcher/PortableFolderListing.h"
#include "launcher/ProgramSearch.h"
#include "tools/common/Console.h"
#include "tools/common/FolderHost.h"
#include "tools/common/PathArgument.h"
#include "tools/paneladd/CatalogueAddition.h"
#include "tools/paneladd/CatalogueBackup.h"
#include "tools/paneladd/ElidedCatalogue.h"
#include "tools/paneladd/PanelAdd.h"
#include "tools/paneladd/ProgramCopy.h"
#include "tools/panelcheck/CatalogueCheck.h"

// A plan is decided row by row on the catalogue's content in memory, each row by the rules and in
// the words of the single command, and written as one change: one replace of the catalogue, one
// backup and undo record, then the programs copied into panels.

namespace fs = std::filesystem;

namespace {

// Every refusal, one line each with the row it is about.
void StopWithRows(ChangeOutcome& outcome, const std::vector<std::pair<size_t, Refusal>>& problems, bool error) {
  std::u16string message;
  for (const auto& [row, why] : problems) {
    if (!message.empty()) message += u"\n";
    message += (row == 0 ? outcome.planFile : u"row " + ToU16Unsigned(row)) + u": " + why.message;
  }
  Stop(outcome, error ? ChangeResult::Error : ChangeResult::Refused,
       problems.size() == 1 ? problems.front().second.code : "plan-refused", message);
}

// A program's path as the plan gives it, taken from the plan's folder.
std::u16string ProgramPath(const std::u16string& base, const std::u16string& program) {
  const fs::path path = FileSystemPath(program);
  return path.is_absolute() ? program : FromFileSystemPath((FileSystemPath(base) / path).lexically_normal());
}

class Plan {
 public:
  Plan(const PlanRequest& request, const std::vector<PlanRow>& rows, std::u16string base, VersionSource& versionInfo,
       FolderListing& listing)
      : request_(request), rows_(rows), base_(std::move(base)), versionInfo_(versionInfo), listing_(listing) {}

  // Decided on the catalogue as read, and written through the catalogue writer's pipeline, which
  // decides the whole plan again when a program that takes no lock changed the file meanwhile.
  ChangeOutcome Run(const ChangeOutcome& start) {
    bool decided = false;
    const auto decideOn = [&](const std::optional<std::vector<std::byte>>& catalogue) {
      outcome_ = start;
      state_ = FolderState();
      state_.catalogue = catalogue;
      expected_.clear();
      touched_.clear();
      return DecideRows();
    };
    const ProfileReader read = [&]() -> ProfileContent {
      outcome_ = start;
      decided = ReadCatalogue();
      if (!decided) return std::nullopt;
      // The rows on the lines the launcher reads; a refusal, with its line, on the whole catalogue.
      edits_.reset();
      if (const auto elided = original_ ? ElidedCatalogue::Of(*original_) : std::nullopt) {
        decided = decideOn(elided->Slim());
        if (decided) edits_ = elided->Edits(*state_.catalogue);
        if (decided && edits_) return ProfileContent(*original_);
      }
      decided = decideOn(original_);
      return original_ ? ProfileContent(*original_) : std::nullopt;
    };
    const ProfileDecide decide = [&](const ProfileContent& current) -> std::optional<ProfileChange> {
      if (!decided) return std::nullopt;
      if (state_.copies.empty() && (edits_ ? edits_->empty() : original_ == state_.catalogue)) {
        Stop(outcome_, ChangeResult::Already, "already-there",
             u"Every row is in the catalogue already: nothing to change");
        return std::nullopt;
      }
      outcome_.retired = state_.retired;  // the undo record names them
      ProfileChange change;
      decidedEdits_.clear();
      if (edits_) {
        decidedEdits_ = *edits_;  // a few lines: the diff is made of them
        change.edits = std::move(*edits_);
      } else {
        change.edits.push_back({0, current ? current->size() : 0, std::move(*state_.catalogue)});
      }
      // Each row's change was proved as it was decided, on the content the rows before left.
      change.proved = true;
      return change;
    };
    const auto notProved = [](const ProfileReadsProof&) { return Refusal{}; };
    outcome_ = start;  // the catalogue the write takes its turn at
    if (!WriteCatalogue(outcome_, decide, read, notProved, request_.dryRun, &written_, &decidedEdits_)) {
      return std::move(outcome_);
    }
    if (request_.dryRun) {
      outcome_.result = ChangeResult::DryRun;
      return std::move(outcome_);
    }
    // After the catalogue, the programs: those replaces retire, then the copies.
    if (PlacePrograms(outcome_, state_.copies, listing_, Original(), written_)) Prove();
    return std::move(outcome_);
  }

 private:
  bool ReadCatalogue() {
    try {
      original_ = profile_platform::ReadWholeFile(outcome_.catalogue);
    } catch (const PlatformError& e) {
      Stop(outcome_, ChangeResult::Error, "catalogue-unreadable", u"The catalogue cannot be read: " + e.Message());
      return false;
    }
    return true;
  }

  // Each row on the folder as the rows before leave it. A refused row changes nothing; the rows
  // after it are still decided, so that every refusal is told at once.
  bool DecideRows() {
    PlannedListing listing(listing_, state_);
    PlannedVersions versions(versionInfo_, outcome_.panels, state_);
    std::vector<std::pair<size_t, Refusal>> problems;
    bool error = false;
    for (const PlanRow& row : rows_) {
      RowOutcome decided;
      decided.row = row.row;
      decided.action = row.action;
      decided.model = row.model;
      decided.firm = row.label;
      ChangeOutcome o;
      std::vector<std::byte> updated;
      if (row.action != PlanAction::Remove) {
        AddRequest add;
        add.folder = outcome_.folder;
        add.program = ProgramPath(base_, row.program);
        add.model = row.model;
        add.firm = row.label;
        add.before = row.before;
        add.copy = request_.copy;
        add.newModel = request_.newModel;
        add.replace = row.action == PlanAction::Replace;
        o = DecideAddition(add, versions, listing, state_, updated);
        decided.program = o.programName;
        decided.copy = o.copy;
        if (o.result == ChangeResult::DryRun) {
          state_.catalogue = std::move(updated);
          if (o.copy) state_.copies.emplace_back(o.programName, o.source);
          state_.retired.insert(state_.retired.end(), o.retired.begin(), o.retired.end());
          expected_[{row.model, row.label}] = o.programName;
        }
      } else if (!state_.catalogue) {
        Stop(o, ChangeResult::Refused, "catalogue-missing",
             u"No catalogue: " + outcome_.catalogue + u" does not exist");
      } else {
        o = DecideRemoval({outcome_.folder, row.model, row.label, false}, versions, listing, *state_.catalogue,
                          updated);
        if (o.result == ChangeResult::DryRun) {
          state_.catalogue = std::move(updated);
          expected_[{row.model, row.label}].clear();
        }
      }
      if (o.result == ChangeResult::Refused || o.result == ChangeResult::Error) {
        problems.emplace_back(row.row, o.problem);
        error |= o.result == ChangeResult::Error;
      } else {
        touched_.insert(row.model);
      }
      decided.result = o.result;
      decided.problem = std::move(o.problem);
      outcome_.rows.push_back(std::move(decided));
    }
    if (problems.empty()) return true;
    StopWithRows(outcome_, problems, error);
    return false;
  }

  std::optional<std::span<const std::byte>> Original() const {
    return original_ ? std::optional(std::span<const std::byte>(*original_)) : std::nullopt;
  }

  // The proof: panelcheck's reading, which is the launcher's, of the folder as it is now. Every
  // version added is started by its program, every version taken out is offered no more.
  void Prove() {
    original_.reset();
    state_.catalogue.reset();
    std::vector<std::byte>().swap(written_);
    CheckReport after = CheckCatalogue(outcome_.folder, versionInfo_, listing_);
    for (const auto& [pair, program] : expected_) {
      const auto& [model, firm] = pair;
      const VersionReport* version = FindVersion(after, model, firm);
      const bool ok = program.empty() ? version == nullptr
                                      : version != nullptr && version->status == VersionStatus::Found &&
                                            version->program == program;
      if (ok) continue;
      Stop(outcome_, ChangeResult::Error, "not-found-after-writing",
           u"The catalogue was written, but the launcher " +
               (program.empty() ? u"still offers" : u"does not start " + program + u" for") + u" model \"" + model +
               u"\" version \"" + firm + u"\" (something else changed the folder meanwhile?)");
      return;
    }
    std::erase_if(after.models, [&](const ModelReport& m) { return !touched_.count(m.name); });
    std::erase_if(after.findings, [&](const Finding& f) { return !f.model.empty() && !touched_.count(f.model); });
    outcome_.after = std::move(after);
    outcome_.result = ChangeResult::Applied;
  }

  const PlanRequest& request_;
  const std::vector<PlanRow>& rows_;
  std::u16string base_;
  VersionSource& versionInfo_;
  FolderListing& listing_;
  ChangeOutcome outcome_;
  std::optional<std::vector<std::byte>> original_;
  FolderState state_;                              // with edits_, the catalogue is the slim one
  std::optional<std::vector<ProfileEdit>> edits_;  // the rows' change, decided on the slim catalogue
  std::vector<ProfileEdit> decidedEdits_;          // those written, if any
  std::vector<std::byte> written_;                 // the catalogue's new content, once written
  // Model and label -> the program started for them ("": none).
  std::map<std::pair<std::u16string, std::u16string>, std::u16string> expected_;
  std::set<std::u16string> touched_;  // the models the plan changes
};

}  // namespace

ChangeOutcome ApplyPlan(const PlanRequest& request, VersionSource& versionInfo, FolderListing& listing) {
  ChangeOutcome outcome;
  outcome.folder = AbsolutePath(request.folder);
  outcome.catalogue = CatalogueOf(outcome.folder);
  outcome.panels = JoinPath(outcome.folder, kPanelsFolder);
  const bool fromStdin = request.plan == u"-";
  outcome.planFile = fromStdin ? u"standard input" : AbsolutePath(request.plan);
  std::error_code error;
  if (!fs::is_directory(FileSystemPath(outcome.folder), error)) {
    return Stop(outcome, ChangeResult::Error, "folder-missing", u"No folder " + outcome.folder);
  }

  std::vector<std::byte> bytes;
  try {
    if (fromStdin) {
      bytes = ReadStdinBytes();
    } else {
      auto read = profile_platform::ReadWholeFile(outcome.planFile);
      if (!read) return Stop(outcome, ChangeResult::Error, "plan-missing", u"No plan " + outcome.planFile);
      bytes = std::move(*read);
    }
  } catch (const PlatformError& e) {
    return Stop(outcome, ChangeResult::Error, "plan-unreadable", u"The plan cannot be read: " + e.Message());
  }
  const PlanFile plan = ParsePlan(bytes);
  if (!plan.problems.empty()) {
    StopWithRows(outcome, plan.problems, false);
    return outcome;
  }
  // Before anything lists panels, which makes it the current folder.
  const std::u16string base =
      fromStdin ? AbsolutePath(u".") : FromFileSystemPath(FileSystemPath(outcome.planFile).parent_path());

  const auto apply = [&] { return Plan(request, plan.rows, base, versionInfo, listing).Run(outcome); };
  if (request.dryRun) return apply();
  return WithWriteLock(outcome.folder, apply);
}
