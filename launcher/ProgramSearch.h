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

// Examines the programs `names` of `folder` (the current folder) in order. A candidate whose block
// cannot be read is skipped like one that fails a test; one with a name Windows maps to a device
// is passed over unopened and is not among those examined. Stops at the first hit unless
// `examineAll`.
SearchOutcome SearchProgram(VersionSource& versionInfo, const std::u16string& folder,
                            const std::vector<std::u16string>& names, std::u16string_view softwName,
                            std::u16string_view verFile, bool examineAll);

// folder + separator + name, with the separator of the platform.
std::u16string JoinPath(const std::u16string& folder, const std::u16string& name);

// The panels folder is the current folder during the search, and SetCurrentDirectoryW takes at
// most MAX_PATH - 2 characters (it adds the closing separator itself).
inline constexpr size_t kLongestPanelsFolder = 258;
// A path of MAX_PATH characters or more opens nowhere in a program not made for long paths.
inline constexpr size_t kShortestLongPath = 260;
inline bool PanelsFolderTooLong(const std::u16string& folder) { return folder.size() > kLongestPanelsFolder; }
// What the user is told about a panels folder past kLongestPanelsFolder, and what to do.
std::u16string PanelsFolderTooLongMessage(const std::u16string& folder);
// `path`, a file of `currentFolder` (which is the process's current folder), as Windows opens it:
// itself when shorter than kShortestLongPath, else its name relative to the current folder.
std::u16string ReachablePath(const std::u16string& currentFolder, const std::u16string& path);
