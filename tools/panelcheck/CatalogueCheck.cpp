#include "tools/panelcheck/CatalogueCheck.h"

#include <algorithm>
#include <filesystem>
#include <map>
#include <system_error>
#include <variant>

#include "base/PlatformError.h"
#include "base/Text.h"
#include "catalogue/Ini.h"
#include "catalogue/ProfileFile.h"
#include "launcher/PortableFolderListing.h"
#include "tools/common/FolderHost.h"
#include "tools/panelcheck/CatalogueLint.h"
#include "versioninfo/VersionReading.h"

namespace fs = std::filesystem;

namespace {

std::u16string Q(std::u16string_view text) { return u"\"" + std::u16string(text) + u"\""; }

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
  std::error_code error;
  fs::path path = fs::absolute(FileSystemPath(folder.empty() ? u"." : folder), error);
  if (error) path = FileSystemPath(folder);
  path = path.lexically_normal();
  auto text = FromFileSystemPath(path);
  while (text.size() > 1 && (text.back() == u'/' || text.back() == u'\\') && !(text.size() == 3 && text[1] == u':')) {
    text.pop_back();
  }
  return text;
}

void ListPrograms(CheckReport& report, VersionSource& versionInfo, FolderListing& listing,
                  std::vector<std::u16string>& names) {
  std::error_code error;
  if (!fs::is_directory(FileSystemPath(report.panels), error)) {
    Add(report, Severity::Error, "panels-missing",
        u"No panels folder: " + report.panels + u" does not exist, so the launcher finds no program for any version");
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
    const VersionBlockRead read = versionInfo.ReadVersionBlock(program.path);
    if (const auto* failure = std::get_if<VersionReadFailure>(&read)) {
      // Not a program that fails the maker test: a file that cannot be read at all.
      program.readable = false;
      program.error = failure->message;
      auto& f = Add(report, Severity::Warning, "unreadable-program",
                    name + u": the file cannot be read (" + failure->message + u"); it can never be started");
      f.program = name;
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

void SearchVersions(CheckReport& report, TIni& ini, std::vector<ModelSection>& sections) {
  // Update empties the model list as well, so work from a copy.
  const auto models = ini.Panel.Model;
  std::map<std::u16string, std::vector<std::u16string>> servedBy;  // program -> "model version"
  for (const auto& name : models) {
    ModelReport model;
    model.name = name;
    model.section = ini.SearchPanel(name);
    ini.Update(name);
    sections.push_back({name, model.section});
    const auto& panel = ini.Panel;
    for (size_t i = 0; i < panel.FirmVer.size(); ++i) {
      VersionReport version;
      version.index = i;
      version.label = panel.FirmVer[i];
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
        std::vector<std::u16string> passing;
        version.candidates.reserve(report.programs.size());
        for (size_t c = 0; c < report.programs.size(); ++c) {
          const ProgramInfo& program = report.programs[c];
          const CandidateTest result = program.readable
                                           ? FirstFailedTest(program.data, *version.softwName, *version.verFile)
                                           : CandidateTest::Unreadable;
          version.candidates.push_back(result);
          if (result != CandidateTest::Passed) continue;
          passing.push_back(program.name);
          if (!hit) hit = c;
        }
        if (hit) {
          version.status = VersionStatus::Found;
          version.program = report.programs[*hit].name;
          version.programPath = report.programs[*hit].path;
          servedBy[version.program].push_back(name + u" " + version.label);
        } else {
          version.status = VersionStatus::NotFound;
          auto& f =
              Add(report, Severity::Warning, "version-without-program",
                  u"Model " + Q(name) + u" version " + Q(version.label) + u": no program in panels has software name " +
                      Q(*version.softwName) + u" and file version " + Q(*version.verFile));
          f.model = name;
          f.version = version.label;
          f.section = model.section;
        }
        if (passing.size() > 1) {
          std::u16string list;
          for (const auto& p : passing) list += (list.empty() ? u"" : u", ") + p;
          auto& f = Add(report, Severity::Warning, "several-programs-pass",
                        u"Model " + Q(name) + u" version " + Q(version.label) + u": " + list +
                            (passing.size() == 2 ? u" both pass" : u" all pass") + u"; the launcher starts " +
                            version.program + u", the first by name");
          f.model = name;
          f.version = version.label;
          f.program = version.program;
        }
      }
      model.versions.push_back(std::move(version));
    }
    report.models.push_back(std::move(model));
  }
  for (const auto& [program, versions] : servedBy) {
    if (versions.size() < 2) continue;
    std::u16string list;
    for (const auto& v : versions) list += (list.empty() ? u"" : u", ") + Q(v);
    auto& f = Add(report, Severity::Warning, "program-several-versions",
                  program + u" is the program the launcher starts for " +
                      ToU16(static_cast<long long>(versions.size())) + u" versions: " + list);
    f.program = program;
  }
}

}  // namespace

CheckReport CheckCatalogue(const std::u16string& folderArgument, VersionSource& versionInfo, FolderListing& listing) {
  CheckReport report;
  report.folder = AbsoluteFolder(folderArgument);
  FolderHost host(report.folder);
  report.catalogue = CataloguePath(host);
  report.panels = JoinPath(report.folder, kPanelsFolder);

  std::error_code error;
  if (!fs::is_directory(FileSystemPath(report.folder), error)) {
    // A path longer than the system takes, or a folder on it we may not enter: its own reason.
    if (error && error != std::errc::no_such_file_or_directory && error != std::errc::not_a_directory) {
      Add(report, Severity::Error, "folder-missing",
          u"Cannot reach the folder " + report.folder + u": " + FromUtf8(error.message()));
      return report;
    }
    const bool exists = fs::exists(FileSystemPath(report.folder), error);
    Add(report, Severity::Error, "folder-missing",
        exists ? report.folder + u" is not a folder" : u"No folder " + report.folder);
    return report;
  }
  const fs::path cataloguePath = FileSystemPath(report.catalogue);
  if (!fs::exists(cataloguePath, error)) {
    Add(report, Severity::Error, "catalogue-missing",
        u"No catalogue: " + report.catalogue + u" does not exist (the launcher shows \".Ini File not found!!\")");
    return report;
  }
  ProfileFile profile;
  try {
    if (fs::is_directory(cataloguePath, error)) throw PlatformError(report.catalogue + u" is a folder");
    profile = LoadProfile(report.catalogue);
  } catch (const PlatformError& e) {
    Add(report, Severity::Error, "catalogue-unreadable", u"The catalogue cannot be read: " + e.Message());
    return report;
  }
  report.catalogueRead = true;

  std::vector<std::u16string> names;
  ListPrograms(report, versionInfo, listing, names);

  std::vector<ModelSection> sections;
  {
    TIni ini(report.catalogue, host, versionInfo);
    ini.ReadFrom(profile);  // the catalogue as loaded above, once for the whole check
    ini.GetSys();
    SearchVersions(report, ini, sections);
  }
  for (const auto& message : host.messages) {
    Add(report, Severity::Error, "catalogue-message", u"The launcher would show the message " + Q(message));
  }
  LintCatalogue(profile, sections, report.findings);
  // Errors first, then the catalogue text, the versions, the programs.
  const auto rank = [](const Finding& f) {
    if (f.severity == Severity::Error) return 0;
    if (f.code == "unreadable-program" || f.code == "empty-description") return 3;
    if (f.code == "version-without-program" || f.code == "several-programs-pass" ||
        f.code == "program-several-versions") {
      return 2;
    }
    return 1;
  };
  std::stable_sort(report.findings.begin(), report.findings.end(),
                   [&](const Finding& a, const Finding& b) { return rank(a) < rank(b); });
  return report;
}

size_t CheckReport::Count(Severity severity) const {
  size_t n = 0;
  for (const auto& f : findings) n += f.severity == severity ? 1 : 0;
  return n;
}

int CheckReport::ExitCode() const {
  if (Count(Severity::Error) > 0) return 2;
  return Count(Severity::Warning) > 0 ? 1 : 0;
}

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
