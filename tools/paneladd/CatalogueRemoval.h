#pragma once
#include <cstddef>
#include <optional>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "catalogue/Ini.h"
#include "catalogue/ProfileFile.h"
#include "catalogue/ProfileReads.h"
#include "catalogue/ProfileWriter.h"
#include "tools/paneladd/Refusal.h"

// Taking a version out of the catalogue, and its model with its last version, so that the launcher
// reads every other model and version exactly as before.

struct RemovalPlan {
  std::u16string section;                 // "PAN1": the model's section
  int index = 0;                          // n of the FIRMn, SOFTn and VERFILEn taken out
  bool modelRemoved = false;              // it was the model's last version: its SYS entry and section go too
  std::vector<std::u16string> modelKeys;  // the SYS keys taken out of [MODEL]
  // Numbered keys of the section and sections after it, moved one down: {"FIRM2", "FIRM1"}...
  std::vector<std::pair<std::u16string, std::u16string>> renamed;
};

struct RemovalResult {
  std::optional<RemovalPlan> plan;
  std::vector<ProfileEdit> edits;  // of the catalogue's bytes (ApplyEdits)
  ProfileReadChanges intended;     // what reads differently afterwards (the writer's proof)
  Refusal refusal;                 // when there is no plan
};

// Decides with the launcher's reading of `profile` through `ini` (a TIni reading that content):
// the model as "Choose Model" lists it, its section as the search finds it, the version as
// "Vers." lists it. Lines go whole; numbers are moved down by rewriting their digits only, so
// every other byte stays. A model whose entries are wrong is panelcheck's to explain (ModelRules.h).
// The writer proves the result: the launcher reads it as before, less the version.
RemovalResult PlanRemoval(const ProfileFile& profile, TIni& ini, const std::u16string& model,
                          const std::u16string& firm);
