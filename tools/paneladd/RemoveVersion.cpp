#include <filesystem>

#include "base/PlatformError.h"
#include "base/Text.h"
#include "catalogue/Ini.h"
#include "catalogue/ProfilePlatform.h"
#include "catalogue/ProfileWritePath.h"
#include "tools/common/FolderHost.h"
#include "tools/paneladd/CatalogueAddition.h"
#include "tools/paneladd/CatalogueBackup.h"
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

}  // namespace

AddOutcome RemoveVersion(const RemoveRequest& request, VersionSource& versionInfo, FolderListing& listing) {
  AddOutcome outcome;
  outcome.model = request.model;
  outcome.firm = request.firm;

  const CheckReport before = CheckCatalogue(request.folder, versionInfo, listing);
  outcome.folder = before.folder;
  outcome.catalogue = before.catalogue;
  outcome.panels = before.panels;
  for (const auto& f : before.findings) {
    // Programs do not matter to what is taken out of the catalogue.
    if (f.severity != Severity::Error || f.code == "panels-missing" || f.code == "panels-unreadable") continue;
    if (f.code == "catalogue-missing" && profile_platform::IsLinkToNothing(outcome.catalogue)) {
      return Stop(outcome, AddResult::Refused, "catalogue-link-to-nothing", LinkToNothing(outcome.catalogue));
    }
    return Stop(outcome, f.code == "catalogue-missing" ? AddResult::Refused : AddResult::Error, f.code, f.message);
  }

  // Decided on one reading of the file, and again on a new one when a program that takes no lock
  // changed it meanwhile.
  std::optional<std::vector<std::byte>> bytes;
  RemovalResult planned;
  bool decided = false;
  const ProfileReader read = [&]() -> ProfileContent {
    decided = false;
    try {
      bytes = profile_platform::ReadWholeFile(outcome.catalogue);
    } catch (const PlatformError& e) {
      Stop(outcome, AddResult::Error, "catalogue-unreadable", e.Message());
      return std::nullopt;
    }
    if (!bytes) {
      if (!profile_platform::IsLinkToNothing(outcome.catalogue)) {
        Stop(outcome, AddResult::Refused, "catalogue-missing",
             u"No catalogue: " + outcome.catalogue + u" does not exist");
      }
      return std::nullopt;
    }
    FolderHost host(outcome.folder);
    TIni ini(outcome.catalogue, host, versionInfo);
    planned = PlanRemoval(*bytes, ini, request.model, request.firm, outcome.folder);
    if (!planned.plan) {
      Stop(outcome, AddResult::Refused, planned.refusal.code, planned.refusal.message);
      return *bytes;
    }
    decided = true;
    return *bytes;
  };
  const ProfileDecide decide = [&](const ProfileContent&) -> std::optional<ProfileChange> {
    if (!decided) return std::nullopt;
    return ProfileChange{std::move(planned.edits), std::move(planned.intended), false};
  };
  const auto notProved = [&](const ProfileReadsProof&) {
    return Refusal{"not-storable",
                   u"Taking the version out would change what the launcher offers for other entries; "
                   u"panelcheck " +
                       outcome.folder + u" explains it: fix that first, then remove again"};
  };
  if (!WriteCatalogue(outcome, decide, read, notProved, request.dryRun)) return outcome;
  outcome.removal = std::move(planned.plan);
  if (request.dryRun) {
    outcome.result = AddResult::DryRun;
    return outcome;
  }

  // The model's table as panelcheck shows it now (none when the model went).
  CheckReport after = CheckCatalogue(outcome.folder, versionInfo, listing);
  std::erase_if(after.models, [&](const ModelReport& m) { return m.name != outcome.model; });
  std::erase_if(after.findings, [&](const Finding& f) { return f.model != outcome.model; });
  outcome.after = std::move(after);
  outcome.result = AddResult::Removed;
  return outcome;
}
