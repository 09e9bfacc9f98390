#include "launcher/ProgramSearch.h"

#include "base/DeviceNames.h"
#include "base/PlatformError.h"
#include "base/Text.h"
#include "versioninfo/VersionReading.h"

CandidateTest FirstFailedTest(const TEXEVersionData& te, std::u16string_view softwName, std::u16string_view verFile) {
  const bool maker = te.CompanyName == kMakerName || te.LegalCopyright == kMakerName ||
                     te.CompanyName == kMakerNameJoined || te.LegalCopyright == kMakerNameJoined;
  if (!maker) return CandidateTest::Maker;
  // The description must begin the catalogue's software name; an empty one begins every name.
  if (softwName.substr(0, te.FileDescription.size()) != te.FileDescription) return CandidateTest::Name;
  // Only the first five characters of the file version count.
  if (std::u16string_view(te.FileVersion).substr(0, kComparedVersionLength) != verFile) {
    return CandidateTest::Version;
  }
  return CandidateTest::Passed;
}

SearchOutcome SearchProgram(VersionSource& versionInfo, const std::u16string& folder,
                            const std::vector<std::u16string>& names, std::u16string_view softwName,
                            std::u16string_view verFile, bool examineAll) {
  SearchOutcome outcome;
  for (const auto& name : names) {
    // Opening "COM1.exe" opens the port, and a read from it can wait for ever.
    if (IsReservedDeviceName(name)) continue;
    CandidateVerdict verdict{JoinPath(folder, name), {}, CandidateTest::Unreadable, {}};
    try {
      verdict.data = GetEXEVersionData(versionInfo, ReachablePath(folder, verdict.path));
      verdict.result = FirstFailedTest(verdict.data, softwName, verFile);
    } catch (const PlatformError& e) {
      // One broken file must not hide the right program behind it.
      verdict.error = e.Message();
    }
    outcome.examined.push_back(std::move(verdict));
    if (outcome.examined.back().result == CandidateTest::Passed && !outcome.hit) {
      outcome.hit = outcome.examined.size() - 1;
      if (!examineAll) break;
    }
  }
  return outcome;
}

std::u16string JoinPath(const std::u16string& folder, const std::u16string& name) {
#ifdef _WIN32
  constexpr char16_t kSeparator = u'\\';
#else
  constexpr char16_t kSeparator = u'/';
#endif
  std::u16string path = folder;
  if (!path.empty() && path.back() != u'\\' && path.back() != u'/') path += kSeparator;
  return path + name;
}

std::u16string PanelsFolderTooLongMessage(const std::u16string& folder) {
  return u"The path of the panels folder is too long for Windows (" + ToU16(static_cast<long long>(folder.size())) +
         u" characters, at most " + ToU16(static_cast<long long>(kLongestPanelsFolder)) + u"): " + folder +
         u". Move the launcher's folder to a shorter path.";
}

std::u16string ReachablePath(const std::u16string& currentFolder, const std::u16string& path) {
  if (path.size() < kShortestLongPath) return path;
  const std::u16string prefix = JoinPath(currentFolder, u"");
  if (path.size() <= prefix.size() || path.compare(0, prefix.size(), prefix) != 0) return path;
  return JoinPath(u".", path.substr(prefix.size()));
}
