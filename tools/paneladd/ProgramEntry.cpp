#include "tools/paneladd/ProgramEntry.h"
#include "tools/common/Quoted.h"

#include <variant>

#include "base/PlatformError.h"
#include "launcher/ProgramSearch.h"
#include "versioninfo/VersionReading.h"

namespace {

ProgramReading Refused(std::string code, std::u16string message) {
  return {std::nullopt, {std::move(code), std::move(message)}};
}

}  // namespace

ProgramReading ReadProgramEntry(VersionSource& versionInfo, const std::u16string& path, const std::u16string& name) {
  const VersionBlockRead read = versionInfo.ReadVersionBlock(path);
  // The launcher reads a program without a block as twelve empty strings, which never name the maker.
  if (std::holds_alternative<NoVersionBlock>(read)) {
    return Refused("no-version-block",
                   name + u" has no version block: the launcher reads every field of it as empty and never picks it");
  }
  const auto unreadable = [&](const std::u16string& why) {
    return Refused("unreadable-version-block",
                   name + u": its version block cannot be read (" + why + u"), so the launcher passes over it");
  };
  if (const auto* failure = std::get_if<VersionReadFailure>(&read)) return unreadable(failure->message);
  ProgramEntry entry;
  try {
    entry.data = VersionStrings(std::get<VersionBlock>(read));
  } catch (const PlatformError& e) {
    return unreadable(e.Message());
  }
  const TEXEVersionData& d = entry.data;
  entry.softwName = d.FileDescription;
  entry.verFile = std::u16string_view(d.FileVersion).substr(0, kComparedVersionLength);
  if (FirstFailedTest(d, entry.softwName, entry.verFile) == CandidateTest::Maker) {
    return Refused("no-maker", name + u": CompanyName " + Quoted(d.CompanyName) + u" and LegalCopyright " +
                                   Quoted(d.LegalCopyright) + u": neither is \"" + kMakerName + u"\" or \"" +
                                   kMakerNameJoined + u"\", so the launcher never picks it");
  }
  // The catalogue reads an empty value as a missing one: the version's lists would stop short.
  if (entry.softwName.empty()) {
    return Refused("empty-description", name +
                                            u" has an empty FileDescription: its SOFT value would be empty, which the "
                                            u"launcher reads as missing (and such a program passes the name test of "
                                            u"every version)");
  }
  if (entry.verFile.empty()) {
    return Refused(
        "empty-file-version",
        name + u" has an empty FileVersion: its VERFILE value would be empty, which the launcher reads as missing");
  }
  return {std::move(entry), {}};
}
