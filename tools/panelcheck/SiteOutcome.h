#pragma once
#include <array>
#include <cstddef>
#include <vector>

#include "tools/panelcheck/CheckReport.h"

// What becomes of each version and each program, decided once from the check's results: the
// summary, the CSV inventory and the findings about programs all count from here, so that they
// cannot disagree.

enum class VersionOutcome {
  Starts,           // the launcher starts its program, and no other program could be meant
  MayStartAnother,  // a program is started, but another that differs from it passes too
  StartsNothing,    // no program found, the lists stop short, or no panels folder
};
VersionOutcome OutcomeOf(const VersionReport& version);

enum class ProgramOutcome {
  Started,         // the program started for some version
  Shadowed,        // passes for a version, but another comes first by name
  Unused,          // of the maker, and no version's entry leads to it
  OtherMaker,      // passed over by design
  NoVersionBlock,  // a file named .exe without a version block
  Unreadable,      // cannot be read, or its block is damaged
};
// One per program of report.programs, in their order.
std::vector<ProgramOutcome> ProgramOutcomes(const CheckReport& report);

struct SiteCounts {
  size_t models = 0;
  size_t modelsWithoutVersions = 0;
  size_t versions = 0;
  std::array<size_t, 3> versionOutcomes{};  // by VersionOutcome
  std::array<size_t, 6> programOutcomes{};  // by ProgramOutcome
  size_t Versions(VersionOutcome outcome) const { return versionOutcomes[static_cast<size_t>(outcome)]; }
  size_t Programs(ProgramOutcome outcome) const { return programOutcomes[static_cast<size_t>(outcome)]; }
};
SiteCounts CountSite(const CheckReport& report);
