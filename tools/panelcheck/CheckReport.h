#pragma once
#include <optional>
#include <string>
#include <vector>

#include "launcher/ProgramSearch.h"
#include "versioninfo/VersionData.h"

// What panelcheck found in one launcher folder: the same decisions the launcher makes, and the
// pitfalls of the catalogue that explain them.

enum class Severity { Warning, Error };

struct Finding {
  Severity severity = Severity::Warning;
  std::string code;  // stable, for scripts: "pan-gap", "version-without-program"...
  std::u16string message;
  // What the finding is about; empty when it does not apply.
  std::u16string section;
  std::u16string key;
  std::u16string model;
  std::u16string version;
  std::u16string program;
};

// Every program is read once per run; what each version's search finds refers to these.
struct ProgramInfo {
  std::u16string name;  // without folder
  std::u16string path;
  bool readable = true;  // false: the file could not be read, or its version block is damaged
  std::u16string error;  // why
  TEXEVersionData data;
};

enum class VersionStatus {
  Found,     // the launcher starts `program`
  NotFound,  // it searches and finds nothing
  Unpaired,  // the lists stop short at this position: the launcher shows the label, searches nothing
  NoPanels,  // there is no panels folder to search
};

struct VersionReport {
  size_t index = 0;
  std::u16string label;                     // FirmVer entry
  std::optional<std::u16string> softwName;  // absent when the list stops short
  std::optional<std::u16string> verFile;
  VersionStatus status = VersionStatus::NotFound;
  std::u16string program;  // the hit, name without folder
  std::u16string programPath;
  // The first test each program of the folder fails (in listing order, as `programs` of the
  // report): one byte per program, so the report grows little with the number of versions.
  std::vector<CandidateTest> candidates;
};

struct ModelReport {
  std::u16string name;
  std::u16string section;  // "" when the launcher finds none
  std::vector<VersionReport> versions;
};

struct CheckReport {
  std::u16string folder;     // absolute
  std::u16string catalogue;  // folder + Panel.ini
  std::u16string panels;     // folder + panels
  bool catalogueRead = false;
  bool panelsListed = false;
  std::vector<ProgramInfo> programs;
  std::vector<ModelReport> models;
  std::vector<Finding> findings;

  size_t Count(Severity severity) const;
  // 0: every version has its program and nothing to warn about; 1: warnings; 2: errors.
  int ExitCode() const;
};

const char* TestName(CandidateTest test);
