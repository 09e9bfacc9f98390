#include <filesystem>

#include "base/PlatformError.h"
#include "base/Text.h"
#include "catalogue/Ini.h"
#include "catalogue/ProfilePlatform.h"
#include "tools/common/FolderHost.h"
#include "tools/paneladd/CatalogueAddition.h"
#include "tools/paneladd/CatalogueBackup.h"
#include "tools/paneladd/ModelRules.h"
#include "tools/paneladd/PanelAdd.h"
#include "tools/panelcheck/CatalogueCheck.h"

// Like an addition, a removal is decided on one reading of the catalogue and written only if the
// file still holds it, in one replace, keeping the old content for --undo.

namespace {

AddOutcome& Stop(AddOutcome& outcome, AddResult result, std::string code, std::u16string message) {
  outcome.result = result;
  outcome.problem = {std::move(code), std::move(message)};
  return outcome;
}

// The removal decided on `content`, or on the file (read into `bytes`) when it is nullptr; nothing
// written. Result DryRun when it would be made, with the new content in `updated`.
AddOutcome Decide(const RemoveRequest& request, VersionSource& versionInfo, FolderListing& listing,
                  const std::vector<std::byte>* content, std::vector<std::byte>& bytesRead,
                  std::vector<std::byte>& updated) {
  AddOutcome outcome;
  outcome.model = request.model;
  outcome.firm = request.firm;

  const CheckReport before = content != nullptr ? CheckCatalogueContent(request.folder, *content, versionInfo, listing)
                                                : CheckCatalogue(request.folder, versionInfo, listing);
  outcome.folder = before.folder;
  outcome.catalogue = before.catalogue;
  outcome.panels = before.panels;
  for (const auto& f : before.findings) {
    // Programs do not matter to what is taken out of the catalogue.
    if (f.severity != Severity::Error || f.code == "panels-missing" || f.code == "panels-unreadable") continue;
    return Stop(outcome, f.code == "catalogue-missing" ? AddResult::Refused : AddResult::Error, f.code, f.message);
  }

  if (content == nullptr) {
    try {
      auto read = profile_platform::ReadWholeFile(outcome.catalogue);
      if (!read) {
        return Stop(outcome, AddResult::Refused, "catalogue-missing",
                    u"No catalogue: " + outcome.catalogue + u" does not exist");
      }
      bytesRead = std::move(*read);
    } catch (const PlatformError& e) {
      return Stop(outcome, AddResult::Error, "catalogue-unreadable", e.Message());
    }
  }
  const std::vector<std::byte>& bytes = content != nullptr ? *content : bytesRead;
  // panelcheck's findings about the model, before and after.
  std::vector<Finding> rulesBefore;
  {
    const ProfileFile profile = ProfileFile::Parse(std::span<const std::byte>(bytes));
    FolderHost host(outcome.folder);
    TIni ini(outcome.catalogue, host, versionInfo);
    ini.ReadFrom(profile);
    rulesBefore = ModelFindings(LintFindings(outcome.folder, profile, versionInfo), request.model,
                                ini.SearchPanel(request.model));
  }
  RemovalResult planned;
  {
    FolderHost host(outcome.folder);
    TIni ini(outcome.catalogue, host, versionInfo);
    planned = PlanRemoval(bytes, ini, request.model, request.firm, outcome.folder);
  }
  if (!planned.plan) {
    // What the launcher would read differently is what panelcheck explains.
    if (planned.refusal.code == "not-storable" && !rulesBefore.empty()) {
      planned.refusal = AsRefusal(rulesBefore.front(), outcome.catalogue, outcome.folder, u"remove");
    }
    return Stop(outcome, AddResult::Refused, planned.refusal.code, planned.refusal.message);
  }
  {
    const ProfileFile after = ProfileFile::Parse(std::span<const std::byte>(planned.content));
    const Refusal why = JudgeChange(
        rulesBefore,
        ModelFindings(LintFindings(outcome.folder, after, versionInfo), request.model, planned.plan->section),
        outcome.catalogue, outcome.folder, u"remove");
    if (!why.code.empty()) return Stop(outcome, AddResult::Refused, why.code, why.message);
  }
  outcome.removal = std::move(planned.plan);
  outcome.diff = CatalogueDiff(bytes, planned.content, ToUtf8(outcome.catalogue));
  outcome.result = AddResult::DryRun;
  updated = std::move(planned.content);
  return outcome;
}

}  // namespace

AddOutcome DecideRemoval(const RemoveRequest& request, VersionSource& versionInfo, FolderListing& listing,
                         const std::vector<std::byte>& content, std::vector<std::byte>& updated) {
  std::vector<std::byte> unused;
  return Decide(request, versionInfo, listing, &content, unused, updated);
}

AddOutcome RemoveVersion(const RemoveRequest& request, VersionSource& versionInfo, FolderListing& listing) {
  std::vector<std::byte> bytes;
  std::vector<std::byte> updated;
  AddOutcome outcome = Decide(request, versionInfo, listing, nullptr, bytes, updated);
  if (outcome.result != AddResult::DryRun || request.dryRun) return outcome;

  if (!WriteCatalogue(outcome, bytes, updated)) return outcome;

  // The model's table as panelcheck shows it now (none when the model went).
  CheckReport after = CheckCatalogue(outcome.folder, versionInfo, listing);
  std::erase_if(after.models, [&](const ModelReport& m) { return m.name != outcome.model; });
  std::erase_if(after.findings, [&](const Finding& f) { return f.model != outcome.model; });
  outcome.after = std::move(after);
  outcome.result = AddResult::Removed;
  return outcome;
}
