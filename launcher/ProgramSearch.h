#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "versioninfo/VersionData.h"
#include "versioninfo/VersionSource.h"

// The one place that decides whether a program serves a catalogue version. The launcher and the
// catalogue check both call it, so they can never disagree.

inline constexpr char16_t kPanelsFolder[] = u"panels";
inline constexpr char16_t kMakerName[] = u"Korvel Ostrane";
inline constexpr char16_t kMakerNameJoined[] = u"KorvelOstrane";
inline constexpr size_t kComparedVersionLength = 5;

enum class CandidateTest : uint8_t { Passed, Maker, Name, Version, Unreadable };

// The first of the three tests (maker, name, version) that the strings fail, or Passed.
CandidateTest FirstFailedTest(const TEXEVersionData& te, std::u16string_view softwName, std::u16string_view verFile);

struct CandidateVerdict {
  std::u16string path;
  TEXEVersionData data;  // the strings read (empty when unreadable)
  CandidateTest result;
  std::u16string error;  // the system's message when the block could not be read
};

struct SearchOutcome {
  std::optional<size_t> hit;               // index into `examined` of the program found
  std::vector<CandidateVerdict> examined;  // in listing order
};

// Examines the programs `names` of `folder` in order. A candidate whose block cannot be read is
// skipped like one that fails a test. Stops at the first hit unless `examineAll`.
SearchOutcome SearchProgram(VersionSource& versionInfo, const std::u16string& folder,
                            const std::vector<std::u16string>& names, std::u16string_view softwName,
                            std::u16string_view verFile, bool examineAll);

// folder + separator + name, with the separator of the platform.
std::u16string JoinPath(const std::u16string& folder, const std::u16string& name);
