#include <filesystem>

#include "base/PlatformError.h"
#include "base/Text.h"
#include "catalogue/Ini.h"
#include "catalogue/ProfilePlatform.h"
#include "catalogue/ProfileReads.h"
#include "catalogue/ProfileWritePath.h"
#include "tools/common/FolderHost.h"
#include "tools/paneladd/CatalogueAddition.h"
#include "tools/paneladd/CatalogueBackup.h"
#include "tools/paneladd/ModelRules.h"
#include "tools/paneladd/PanelAdd.h"
#include "tools/panelcheck/CatalogueCheck.h"

// Like an addition, a removal is decided on one reading of the catalogue and written only if the
// file still holds it, in one replace, keeping the old content for --undo.

namespace {

// The folder as panelcheck reads it, for the removal: false, with `outcome` stopped, when the
// folder itself is wrong (programs do not matter to what is taken out of the catalogue).
bool FolderReadable(ChangeOutcome& outcome, const CheckReport& before) {
  outcome.folder = before.folder;
  outcome.catalogue = before.catalogue;
  outcome.panels = before.panels;
  for (const auto& f : before.findings) {
    if (f.severity != Severity::Error || f.code == "panels-missing" || f.code == "panels-unreadable") continue;
    if (f.code == "catalogue-missing" && profile_platform::IsLinkToNothing(outcome.catalogue)) {
      Stop(outcome, ChangeResult::Refused, "catalogue-link-to-nothing", LinkToNothing(outcome.catalogue));
      return false;
    }
    const bool refused = f.code == "catalogue-missing" || f.code == "utf16-without-bom";
    Stop(outcome, refused ? ChangeResult::Refused : ChangeResult::Error, f.code, f.message);
    return false;
  }
  return true;
}

std::u16string Unprovable(const std::u16string& folder) {
  return u"Taking the version out would change what the launcher offers for other entries; panelcheck " + folder +
         u" explains it: fix that first, then remove again";
}

// The removal decided on `bytes`: its plan and edits in `planned`, the content they give in
// `after`; false, with `outcome` stopped, when it is refused. The result is proved here (the
// writer takes it as proved) and judged by panelcheck's rules.
bool DecideOn(ChangeOutcome& outcome, const RemoveRequest& request, VersionSource& versionInfo,
              std::span<const std::byte> bytes, RemovalResult& planned, std::vector<std::byte>& after) {
  std::vector<Finding> rulesBefore;
  {
    // Parsed once for the rules and the plan, and gone before the new content is made.
    const ProfileFile profile = ProfileFile::Parse(bytes);
    FolderHost host(outcome.folder);
    TIni ini(outcome.catalogue, host, versionInfo);
    ini.ReadFrom(profile);
    rulesBefore = ModelFindings(LintFindings(outcome.folder, profile, versionInfo), request.model,
                                ini.SearchPanel(request.model));
    planned = PlanRemoval(profile, ini, request.model, request.firm);
  }
  if (!planned.plan) {
    Stop(outcome, ChangeResult::Refused, planned.refusal.code, planned.refusal.message);
    return false;
  }
  after = ApplyEdits(bytes, planned.edits);
  if (!ProveReads(bytes, after, planned.intended).same) {
    // What the launcher would read differently is what panelcheck explains.
    const Refusal why = rulesBefore.empty()
                            ? Refusal{"not-storable", Unprovable(outcome.folder)}
                            : AsRefusal(rulesBefore.front(), outcome.catalogue, outcome.folder, u"remove");
    Stop(outcome, ChangeResult::Refused, why.code, why.message);
    return false;
  }
  // Checked as it is, not a copy of it.
  ProfileFile profile = ProfileFile::Parse(std::move(after));
  const Refusal why = JudgeChange(
      rulesBefore,
      ModelFindings(LintFindings(outcome.folder, profile, versionInfo), request.model, planned.plan->section),
      outcome.catalogue, outcome.folder, u"remove");
  after = ProfileFile::TakeBytes(std::move(profile));
  if (!why.code.empty()) {
    Stop(outcome, ChangeResult::Refused, why.code, why.message);
    return false;
  }
  return true;
}

}  // namespace

ChangeOutcome DecideRemoval(const RemoveRequest& request, VersionSource& versionInfo, FolderListing& listing,
                            const std::vector<std::byte>& content, std::vector<std::byte>& updated) {
  ChangeOutcome outcome;
  outcome.model = request.model;
  outcome.firm = request.firm;
  if (!FolderReadable(outcome, CheckCatalogueContent(request.folder, content, versionInfo, listing))) return outcome;
  RemovalResult planned;
  if (!DecideOn(outcome, request, versionInfo, content, planned, updated)) return outcome;
  outcome.removal = std::move(planned.plan);
  outcome.result = ChangeResult::DryRun;
  return outcome;
}

ChangeOutcome RemoveVersion(const RemoveRequest& request, VersionSource& versionInfo, FolderListing& listing) {
  ChangeOutcome outcome;
  outcome.model = request.model;
  outcome.firm = request.firm;
  if (!FolderReadable(outcome, CheckCatalogue(request.folder, versionInfo, listing))) return outcome;

  // Decided on one reading of the file, and again on a new one when a program that takes no lock
  // changed it meanwhile.
  std::optional<std::vector<std::byte>> bytes;
  RemovalResult planned;
  std::vector<std::byte> updated;  // the content decided on `bytes`
  bool decided = false;
  const ProfileReader read = [&]() -> ProfileContent {
    decided = false;
    try {
      bytes = profile_platform::ReadWholeFile(outcome.catalogue);
    } catch (const PlatformError& e) {
      Stop(outcome, ChangeResult::Error, "catalogue-unreadable", e.Message());
      return std::nullopt;
    }
    if (!bytes) {
      if (!profile_platform::IsLinkToNothing(outcome.catalogue)) {
        Stop(outcome, ChangeResult::Refused, "catalogue-missing",
             u"No catalogue: " + outcome.catalogue + u" does not exist");
      }
      return std::nullopt;
    }
    decided = DecideOn(outcome, request, versionInfo, *bytes, planned, updated);
    return *bytes;
  };
  // Decided and proved on the bytes `read` gave: the new content as it is.
  const ProfileDecide decide = [&](const ProfileContent& current) -> std::optional<ProfileChange> {
    if (!decided) return std::nullopt;
    ProfileChange change{{}, std::move(planned.intended), true};
    change.edits.push_back({0, current->size(), std::move(updated)});  // moved, not copied from a list
    return change;
  };
  const auto notProved = [&](const ProfileReadsProof&) { return Refusal{"not-storable", Unprovable(outcome.folder)}; };
  if (!WriteCatalogue(outcome, decide, read, notProved, request.dryRun)) return outcome;
  outcome.removal = std::move(planned.plan);
  if (request.dryRun) {
    outcome.result = ChangeResult::DryRun;
    return outcome;
  }

  // The model's table as panelcheck shows it now (none when the model went).
  CheckReport after = CheckCatalogue(outcome.folder, versionInfo, listing);
  std::erase_if(after.models, [&](const ModelReport& m) { return m.name != outcome.model; });
  std::erase_if(after.findings, [&](const Finding& f) { return f.model != outcome.model; });
  outcome.after = std::move(after);
  outcome.result = ChangeResult::Removed;
  return outcome;
}
