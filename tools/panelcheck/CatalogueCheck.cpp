#include "tools/panelcheck/CatalogueCheck.h"
#include "tools/common/Quoted.h"

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <map>
#include <system_error>
#include <tuple>
#include <utility>
#include <variant>

#include "base/DeviceNames.h"
#include "base/PlatformError.h"
#include "base/Text.h"
#include "catalogue/Ini.h"
#include "catalogue/ProfileFile.h"
#include "launcher/PortableFolderListing.h"
#include "tools/common/FolderHost.h"
#include "tools/common/PathArgument.h"
#include "tools/panelcheck/AllowComments.h"
#include "tools/panelcheck/CatalogueLines.h"
#include "tools/panelcheck/CatalogueLint.h"
#include "tools/panelcheck/LabelCut.h"
#include "tools/panelcheck/ShortList.h"
#include "tools/panelcheck/SiteOutcome.h"
#include "tools/panelcheck/Utf16WithoutBom.h"
#include "versioninfo/VersionReading.h"

namespace fs = std::filesystem;

namespace {

Finding& Add(CheckReport& report, Severity severity, std::string code, std::u16string message) {
  Finding finding;
  finding.severity = severity;
  finding.code = std::move(code);
  finding.message = std::move(message);
  report.findings.push_back(std::move(finding));
  return report.findings.back();
}

// Absolute and without a trailing separator: the listing changes the current folder, so nothing
// may stay relative to it.
std::u16string AbsoluteFolder(const std::u16string& folder) {
  auto text = AbsolutePath(folder.empty() ? u"." : folder);
  while (text.size() > 1 && (text.back() == u'/' || text.back() == u'\\') &&
         !(text.size() >= 3 && text[text.size() - 2] == u':')) {
    text.pop_back();
  }
  return text;
}

#ifdef _WIN32
constexpr bool kDeviceNamesAreDevices = true;
constexpr char16_t kDeviceNameOutcome[] = u", so it is not opened, and the launcher passes it over";
#else
constexpr bool kDeviceNamesAreDevices = false;
constexpr char16_t kDeviceNameOutcome[] = u": here it is an ordinary file, but the launcher on Windows passes it over";
#endif

// The program's version block, as the launcher reads it; a file that cannot be read is told.
void ReadProgram(CheckReport& report, VersionSource& versionInfo, ProgramInfo& program) {
  const std::u16string& name = program.name;
  const VersionBlockRead read = versionInfo.ReadVersionBlock(program.path);
  if (const auto* failure = std::get_if<VersionReadFailure>(&read)) {
    // Not a program that fails the maker test: a file that cannot be read at all.
    program.readable = false;
    program.error = failure->message;
    auto& f = Add(report, Severity::Warning, "unreadable-program",
                  name + u": the file cannot be read (" + failure->message + u"); it can never be started");
    f.program = name;
  } else if (std::holds_alternative<NoVersionBlock>(read)) {
    program.hasVersionBlock = false;
  } else if (const auto* block = std::get_if<VersionBlock>(&read)) {
    try {
      program.data = VersionStrings(*block);
    } catch (const PlatformError& e) {
      program.readable = false;
      program.error = e.Message();
      auto& f = Add(report, Severity::Warning, "unreadable-program",
                    name + u": its version block cannot be read (" + e.Message() + u"); it can never be started");
      f.program = name;
    }
  }
}

void ListPrograms(CheckReport& report, VersionSource& versionInfo, FolderListing& listing,
                  std::vector<std::u16string>& names) {
  std::error_code error;
  if (!fs::is_directory(FileSystemPath(report.panels), error)) {
    Add(report, Severity::Error, "panels-missing",
        u"No panels folder: " + report.panels + u" does not exist, so the launcher finds no program for any version");
    return;
  }
  if (PanelsFolderTooLong(report.panels)) {
    Add(report, Severity::Error, "panels-path-too-long", PanelsFolderTooLongMessage(report.panels));
    return;
  }
  try {
    names = listing.ListExecutables(report.panels);
  } catch (const PlatformError& e) {
    Add(report, Severity::Error, "panels-unreadable", u"The panels folder cannot be listed: " + e.Message());
    return;
  }
  report.panelsListed = true;
  // Each program is read once, whatever the number of versions; every search below uses this.
  for (const auto& name : names) {
    ProgramInfo program;
    program.name = name;
    program.path = JoinPath(report.panels, name);
    // The launcher passes such a name over unopened; so does this check where Windows maps it.
    // Elsewhere it is read, as the ordinary file it is there, and passed over all the same.
    const bool device = IsReservedDeviceName(name);
    if (device) {
      auto& f = Add(report, Severity::Warning, "device-name", name + u": " + kDeviceNameReason + kDeviceNameOutcome);
      f.program = name;
    }
    if (!device || !kDeviceNamesAreDevices) ReadProgram(report, versionInfo, program);
    if (device) {
      program.readable = false;
      program.error = kDeviceNameReason;
    }
    // Asked with an empty software name, only an empty description passes the name test.
    if (program.readable &&
        FirstFailedTest(program.data, u"",
                        std::u16string_view(program.data.FileVersion).substr(0, kComparedVersionLength)) ==
            CandidateTest::Passed) {
      auto& f = Add(report, Severity::Warning, "empty-description",
                    name +
                        u" has an empty FileDescription, which begins every software name: it passes the name test "
                        u"of every version whose VERFILE matches its FileVersion");
      f.program = name;
    }
    report.programs.push_back(std::move(program));
  }
}

// The numbers of the FIRM keys the launcher lists, in its order: the key of each version label.
std::vector<int> FirmNumbers(const ProfileFile& profile, const std::u16string& section) {
  std::vector<int> numbers;
  if (section.empty()) return numbers;
  for (int n = 0; n < MAX_MODEL; ++n) {
    if (!profile.ReadView(section, u"FIRM" + ToU16(n)).empty()) numbers.push_back(n);
  }
  return numbers;
}

// "FileVersion "10.2.4" against "10.2.3"": what tells a shadowed program from the one started,
// though the launcher does not look at it; "" when their strings are the same.
std::u16string Difference(const ProgramInfo& started, const ProgramInfo& shadowed) {
  const auto& a = started.data;
  const auto& b = shadowed.data;
  if (a.FileVersion != b.FileVersion) {
    return u"FileVersion " + Quoted(b.FileVersion) + u" against " + Quoted(a.FileVersion) +
           u": the launcher compares only the first five characters";
  }
  if (a.FileDescription != b.FileDescription) {
    return u"FileDescription " + Quoted(b.FileDescription) + u" against " + Quoted(a.FileDescription) +
           u": the launcher asks only that the software name begins with it";
  }
  return {};
}

// Programs that pass all three tests for a version and are not started because another one comes
// first by name. An error when they differ from it: the catalogue cannot tell them apart, so
// the version may start the wrong one. Copies of it only take room in panels.
void Shadowed(CheckReport& report, const ModelReport& model, VersionReport& version, size_t hit,
              const std::vector<size_t>& passing) {
  const ProgramInfo& started = report.programs[hit];
  std::vector<std::u16string> names;
  std::u16string difference;
  for (size_t c : passing) {
    if (c == hit) continue;
    names.push_back(report.programs[c].name);
    if (difference.empty()) difference = Difference(started, report.programs[c]);
  }
  version.mayStartAnother = !difference.empty();
  const bool one = names.size() == 1;
  std::u16string message = u"Model " + Quoted(model.name) + u" version " + Quoted(version.label) +
                           u": the launcher starts " + started.name + u", the first by name; " + ShortList(names) +
                           (one ? u" passes the same tests and is" : u" pass the same tests and are") +
                           u" never started for it";
  if (one && !difference.empty()) message += u" (" + difference + u")";
  if (difference.empty()) {
    // A copy is often there to serve another label: that is the program already there.
    message += u". To the launcher " + std::u16string(one ? u"it is a copy" : u"they are copies") + u" of " +
               started.name + u" (the same FileVersion and FileDescription): remove " +
               std::u16string(one ? u"it" : u"them") + u" from panels, and to offer " + started.name +
               u" under another label too, add the program already there: paneladd " + Quoted(report.folder) + u" " +
               Quoted(started.path) + u" --model " + Quoted(model.name) + u" --firm LABEL";
  }
  auto& f = Add(report, version.mayStartAnother ? Severity::CatalogueError : Severity::Warning, "program-shadowed",
                std::move(message));
  f.model = model.name;
  f.version = version.label;
  f.section = model.section;
  f.line = version.line;
  if (one) f.program = names.front();
  f.names = std::move(names);
}

// One finding per program started for more than one version, at the line of its second one: a
// program serving two labels on purpose is accepted there.
void SeveralVersions(CheckReport& report) {
  struct Served {
    std::vector<std::u16string> versions;  // "model label", quoted
    size_t secondLine = 0;
  };
  std::map<std::u16string, Served> servedBy;
  for (const auto& m : report.models) {
    for (const auto& v : m.versions) {
      if (v.status != VersionStatus::Found) continue;
      auto& served = servedBy[v.program];
      served.versions.push_back(Quoted(m.name + u" " + v.label));
      if (served.versions.size() == 2) served.secondLine = v.line;
    }
  }
  for (auto& [program, served] : servedBy) {
    if (served.versions.size() < 2) continue;
    auto& f = Add(report, Severity::Warning, "program-several-versions",
                  program + u" is the program the launcher starts for several versions: " + ShortList(served.versions));
    f.program = program;
    f.line = served.secondLine;
    f.names = std::move(served.versions);
  }
}

void SearchVersions(CheckReport& report, TIni& ini, const ProfileFile& profile, const CatalogueLines& lines,
                    std::vector<ModelSection>& sections) {
  // Update empties the model list as well, so work from a copy.
  const auto models = ini.Panel.Model;
  std::vector<size_t> sysLines;
  for (int n = 0; n < MAX_MODEL; ++n) {
    const auto key = u"SYS" + ToU16(n);
    if (!profile.ReadView(u"MODEL", key).empty()) sysLines.push_back(lines.Key(u"MODEL", key));
  }
  for (size_t m = 0; m < models.size(); ++m) {
    const auto& name = models[m];
    ModelReport model;
    model.name = name;
    model.section = ini.SearchPanel(name);
    model.line = m < sysLines.size() ? sysLines[m] : 0;
    ini.Update(name);
    sections.push_back({name, model.section});
    const auto firmNumbers = FirmNumbers(profile, model.section);
    const auto& panel = ini.Panel;
    for (size_t i = 0; i < panel.FirmVer.size(); ++i) {
      VersionReport version;
      version.index = i;
      version.label = panel.FirmVer[i];
      const auto firmKey = i < firmNumbers.size() ? u"FIRM" + ToU16(firmNumbers[i]) : std::u16string();
      if (!firmKey.empty()) version.line = lines.Key(model.section, firmKey);
      const auto pair = PairAt(panel, i);
      if (pair.softwName) version.softwName = *pair.softwName;
      if (pair.verFile) version.verFile = *pair.verFile;
      if (!pair.Complete()) {
        // The launcher ends the search without a word; the lint names the keys.
        version.status = VersionStatus::Unpaired;
      } else if (!report.panelsListed) {
        version.status = VersionStatus::NoPanels;
      } else {
        // The launcher's search (SearchProgram) over the programs read above: the first in
        // listing order that passes the tests is the one started.
        std::optional<size_t> hit;
        std::vector<size_t> passing;
        version.candidates.reserve(report.programs.size());
        for (size_t c = 0; c < report.programs.size(); ++c) {
          const ProgramInfo& program = report.programs[c];
          const CandidateTest result = program.readable
                                           ? FirstFailedTest(program.data, *version.softwName, *version.verFile)
                                           : CandidateTest::Unreadable;
          version.candidates.push_back(result);
          if (result != CandidateTest::Passed) continue;
          passing.push_back(c);
          if (!hit) hit = c;
        }
        if (hit) {
          version.status = VersionStatus::Found;
          version.program = report.programs[*hit].name;
          version.programPath = report.programs[*hit].path;
        } else {
          version.status = VersionStatus::NotFound;
          auto& f = Add(report, Severity::CatalogueError, "version-without-program",
                        u"Model " + Quoted(name) + u" version " + Quoted(version.label) +
                            u": no program in panels has software name " + Quoted(*version.softwName) +
                            u" and file version " + Quoted(*version.verFile));
          f.model = name;
          f.version = version.label;
          f.section = model.section;
          f.key = firmKey;
        }
        if (passing.size() > 1) Shadowed(report, model, version, *hit, passing);
      }
      model.versions.push_back(std::move(version));
    }
    report.models.push_back(std::move(model));
  }
}

// Programs no version starts: those of the maker that no version asks for (a catalogue entry
// forgotten), and files with no version block at all. Those of another maker are the launcher's
// business to pass over: the summary counts them.
void UnusedPrograms(CheckReport& report) {
  std::vector<std::u16string> unused;
  std::vector<std::u16string> noBlock;
  const auto outcomes = ProgramOutcomes(report);
  for (size_t c = 0; c < report.programs.size(); ++c) {
    if (outcomes[c] == ProgramOutcome::Unused) unused.push_back(report.programs[c].name);
    if (outcomes[c] == ProgramOutcome::NoVersionBlock) noBlock.push_back(report.programs[c].name);
  }
  const auto add = [&](std::vector<std::u16string>& names, const char* code, const std::u16string& one,
                       const std::u16string& several) {
    if (names.empty()) return;
    auto& f = Add(report, Severity::Warning, code, ShortList(names) + (names.size() == 1 ? one : several));
    if (names.size() == 1) f.program = names.front();
    f.names = std::move(names);
  };
  add(unused, "program-unused",
      u" is not used by any version: no version's software name and file version lead to it (add it with paneladd)",
      u" are not used by any version: no version's software name and file version lead to them (add them with "
      u"paneladd)");
  add(noBlock, "no-version-block", u" has no version block: the launcher never starts it",
      u" have no version block: the launcher never starts them");
}

// Every finding about a key or section the launcher reads has that line.
void FillLines(std::vector<Finding>& findings, const CatalogueLines& lines) {
  for (auto& f : findings) {
    if (f.line != 0 || f.section.empty()) continue;
    f.line = f.key.empty() ? lines.Section(f.section) : lines.Key(f.section, f.key);
  }
}

}  // namespace

std::vector<Finding> LintFindings(const std::u16string& folder, const ProfileFile& profile,
                                  VersionSource& versionInfo) {
  FolderHost host(AbsoluteFolder(folder));
  const std::vector<ProfileSection> layout = profile.Sections(LauncherReadsSection);
  const CatalogueLines lines(layout);
  std::vector<ModelSection> sections;
  {
    TIni ini(CataloguePath(host), host, versionInfo);
    ini.ReadFrom(profile);
    ini.GetSys();
    const auto models = ini.Panel.Model;
    for (const auto& model : models) sections.push_back({model, ini.SearchPanel(model)});
  }
  std::vector<Finding> findings;
  LintCatalogue(profile, layout, lines, sections, findings);
  FillLines(findings, lines);
  AcceptAllowed(profile, layout, findings);
  return findings;
}

namespace {

CheckReport Check(const std::u16string& folderArgument, const std::span<const std::byte>* content,
                  VersionSource& versionInfo, FolderListing& listing, ProfileFile* read) {
  CheckReport report;
  report.folder = AbsoluteFolder(folderArgument);
  FolderHost host(report.folder);
  report.catalogue = CataloguePath(host);
  report.panels = JoinPath(report.folder, kPanelsFolder);

  // Without the folder there is nothing to check: the check stops (exit status 3).
  std::error_code error;
  const auto folderStatus = fs::status(FileSystemPath(report.folder), error);
  if (!fs::is_directory(folderStatus)) {
    report.stopped = true;
    const bool exists = fs::exists(folderStatus);
    std::u16string message = exists ? report.folder + u" is not a folder" : u"No folder " + report.folder;
    // A path longer than the system takes, or a folder on it we may not enter: its own reason.
    if (error && error != std::errc::no_such_file_or_directory && error != std::errc::not_a_directory) {
      message = u"Cannot reach the folder " + report.folder + u": " + FromUtf8(error.message());
    }
    Add(report, Severity::Error, "folder-missing", std::move(message));
    return report;
  }
  ProfileFile profile;
  if (content != nullptr) {
    profile = ProfileFile::Parse(*content);
  } else {
    const fs::path cataloguePath = FileSystemPath(report.catalogue);
    const auto catalogueStatus = fs::status(cataloguePath, error);
    if (error && catalogueStatus.type() != fs::file_type::not_found) {
      report.stopped = true;
      Add(report, Severity::Error, "folder-unreadable",
          u"The folder " + report.folder + u" cannot be read: " + FromUtf8(error.message()));
      return report;
    }
    if (!fs::exists(catalogueStatus)) {
      Add(report, Severity::Error, "catalogue-missing",
          u"No catalogue: " + report.catalogue + u" does not exist (the launcher shows \".Ini File not found!!\")");
      return report;
    }
    try {
      if (fs::is_directory(catalogueStatus)) throw PlatformError(report.catalogue + u" is a folder");
      profile = LoadProfile(report.catalogue);
    } catch (const PlatformError& e) {
      Add(report, Severity::Error, "catalogue-unreadable", u"The catalogue cannot be read: " + e.Message());
      return report;
    }
  }
  report.catalogueRead = true;
  const std::u16string utf16 = Utf16WithoutBom(profile.Bytes());
  if (!utf16.empty()) Add(report, Severity::Error, "utf16-without-bom", utf16);
  // The keys of the sections the launcher reads; of the others, only where they are.
  const std::vector<ProfileSection> layout = profile.Sections(LauncherReadsSection);
  const CatalogueLines lines(layout);

  std::vector<std::u16string> names;
  ListPrograms(report, versionInfo, listing, names);

  std::vector<ModelSection> sections;
  {
    TIni ini(report.catalogue, host, versionInfo);
    // Content not written yet is no missing file.
    if (content != nullptr) host.messages.clear();
    ini.ReadFrom(profile);  // the catalogue as loaded above, once for the whole check
    ini.GetSys();
    SearchVersions(report, ini, profile, lines, sections);
  }
  SeveralVersions(report);
  if (report.panelsListed) UnusedPrograms(report);
  for (const auto& message : host.messages) {
    Add(report, Severity::Error, "catalogue-message", u"The launcher would show the message " + Quoted(message));
  }
  // What the misread text seems to hold says nothing of what the file holds.
  if (utf16.empty()) LintCatalogue(profile, layout, lines, sections, report.findings);
  LintLabelWidths(report.models, report.findings);
  FillLines(report.findings, lines);
  AcceptAllowed(profile, layout, report.findings);
  // Errors first, then warnings; each by line, and of one line what the catalogue says before
  // what follows from it for the versions and the programs. Findings without a line come last.
  const auto category = [](const Finding& f) {
    if (f.code == "unreadable-program" || f.code == "empty-description" || f.code == "program-unused" ||
        f.code == "no-version-block") {
      return 2;
    }
    if (f.code == "version-without-program" || f.code == "program-shadowed" || f.code == "program-several-versions") {
      return 1;
    }
    return 0;
  };
  const auto severity = [](Severity s) { return s == Severity::Error ? 0 : s == Severity::CatalogueError ? 1 : 2; };
  const auto order = [&](const Finding& f) {
    return std::tuple(severity(f.severity), f.line == 0 ? SIZE_MAX : f.line, category(f));
  };
  std::stable_sort(report.findings.begin(), report.findings.end(),
                   [&](const Finding& a, const Finding& b) { return order(a) < order(b); });
  if (read != nullptr) *read = std::move(profile);
  return report;
}

}  // namespace

CheckReport CheckCatalogue(const std::u16string& folder, VersionSource& versionInfo, FolderListing& listing,
                           ProfileFile* read) {
  return Check(folder, nullptr, versionInfo, listing, read);
}

CheckReport CheckCatalogueContent(const std::u16string& folder, std::span<const std::byte> content,
                                  VersionSource& versionInfo, FolderListing& listing, ProfileFile* read) {
  return Check(folder, &content, versionInfo, listing, read);
}

size_t CheckReport::Count(Severity severity) const {
  size_t n = 0;
  for (const auto& f : findings) n += f.severity == severity && !f.accepted ? 1 : 0;
  return n;
}

size_t CheckReport::Accepted() const {
  size_t n = 0;
  for (const auto& f : findings) n += f.accepted ? 1 : 0;
  return n;
}

size_t CheckReport::Errors() const { return Count(Severity::Error) + Count(Severity::CatalogueError); }

int CheckReport::ExitCode() const {
  if (stopped) return 3;
  if (Errors() > 0) return 2;
  return Count(Severity::Warning) > 0 ? 1 : 0;
}

bool IsError(Severity severity) { return severity != Severity::Warning; }

const char* TestName(CandidateTest test) {
  switch (test) {
    case CandidateTest::Passed: return "passed";
    case CandidateTest::Maker: return "maker";
    case CandidateTest::Name: return "name";
    case CandidateTest::Version: return "version";
    case CandidateTest::Unreadable: return "unreadable";
  }
  return "unknown";
}
