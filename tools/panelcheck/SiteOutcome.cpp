/*
 * Gives each version and each program of a finished report one outcome, and counts them.
 * ProgramOutcomes walks all versions first, to learn which programs are started and which pass,
 * and then judges each program by a chain of tests in which the first match decides.
 */
#include "tools/panelcheck/SiteOutcome.h"

#include <set>
#include <string>

VersionOutcome OutcomeOf(const VersionReport& version) {
  if (version.status != VersionStatus::Found) return VersionOutcome::StartsNothing;
  return version.mayStartAnother ? VersionOutcome::MayStartAnother : VersionOutcome::Starts;
}

std::vector<ProgramOutcome> ProgramOutcomes(const CheckReport& report) {
  std::set<std::u16string> started;
  std::vector<bool> passes(report.programs.size(), false);
  for (const auto& m : report.models) {
    for (const auto& v : m.versions) {
      if (v.status == VersionStatus::Found) started.insert(v.program);
      for (size_t c = 0; c < v.candidates.size() && c < passes.size(); ++c) {
        if (v.candidates[c] == CandidateTest::Passed) passes[c] = true;
      }
    }
  }
  std::vector<ProgramOutcome> outcomes;
  outcomes.reserve(report.programs.size());
  for (size_t c = 0; c < report.programs.size(); ++c) {
    const ProgramInfo& p = report.programs[c];
    if (!p.readable) {
      outcomes.push_back(ProgramOutcome::Unreadable);
    } else if (!p.hasVersionBlock) {
      outcomes.push_back(ProgramOutcome::NoVersionBlock);
    } else if (started.count(p.name) != 0) {
      // Has to come before the test of `passes`: a program that passes for two versions and is
      // started for one of them is Started, not Shadowed.
      outcomes.push_back(ProgramOutcome::Started);
    } else if (passes[c]) {
      outcomes.push_back(ProgramOutcome::Shadowed);
    } else if (FirstFailedTest(p.data, p.data.FileDescription, p.data.FileVersion) == CandidateTest::Maker) {
      // Here it matters only whether the maker's test is the first to fail; any other result makes
      // the program Unused.
      outcomes.push_back(ProgramOutcome::OtherMaker);
    } else {
      outcomes.push_back(ProgramOutcome::Unused);
    }
  }
  return outcomes;
}

SiteCounts CountSite(const CheckReport& report) {
  SiteCounts counts;
  counts.models = report.models.size();
  for (const auto& m : report.models) {
    counts.modelsWithoutVersions += m.versions.empty() ? 1 : 0;
    counts.versions += m.versions.size();
    // The enum value is the index, so a new outcome needs a longer array in SiteCounts.
    for (const auto& v : m.versions) ++counts.versionOutcomes[static_cast<size_t>(OutcomeOf(v))];
  }
  for (const ProgramOutcome outcome : ProgramOutcomes(report)) ++counts.programOutcomes[static_cast<size_t>(outcome)];
  return counts;
}
