#pragma once
#include <optional>
#include <string>
#include <vector>

#include "launcher/ProgramSearch.h"
#include "versioninfo/VersionData.h"

// What panelcheck found in one launcher folder: the same decisions the launcher makes, and the
// pitfalls of the catalogue that explain them.

// Both kinds of error are "error" to the user; tools that act on a folder (paneladd) stop at the
// first kind only.
enum class Severity {
  Warning,         // every version still starts the program meant for it
  Error,           // the folder: no catalogue or no panels folder, the launcher starts nothing at all
  CatalogueError,  // a version starts nothing or the wrong program, or the model list is empty
};
bool IsError(Severity severity);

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
  size_t line = 0;                    // in the catalogue, from 1; 0 when the finding has no line
  std::vector<std::u16string> names;  // the whole list when the message shortens one
  bool accepted = false;              // by a "; panelcheck: allow CODE" comment: listed, not counted
};

// Every program is read once per run; what each version's search finds refers to these.
struct ProgramInfo {
  std::u16string name;  // without folder
  std::u16string path;
  bool readable = true;         // false: the file could not be read, or its version block is damaged
  bool hasVersionBlock = true;  // false: read, and no version block (not a program, or none in it)
  std::u16string error;         // why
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
  size_t line = 0;                          // of its FIRM key
  std::u16string label;                     // FirmVer entry
  std::optional<std::u16string> softwName;  // absent when the list stops short
  std::optional<std::u16string> verFile;
  VersionStatus status = VersionStatus::NotFound;
  std::u16string program;  // the hit, name without folder
  std::u16string programPath;
  // Another program that differs from `program` passes too: the catalogue cannot tell them apart,
  // so the version may start the other one (a program-shadowed error).
  bool mayStartAnother = false;
  // The first test each program of the folder fails (in listing order, as `programs` of the
  // report): one byte per program, so the report grows little with the number of versions.
  std::vector<CandidateTest> candidates;
};

struct ModelReport {
  std::u16string name;
  std::u16string section;  // "" when the launcher finds none
  size_t line = 0;         // of its SYS key
  std::vector<VersionReport> versions;
};

struct CheckReport {
  std::u16string folder;     // absolute
  std::u16string catalogue;  // folder + Panel.ini
  std::u16string panels;     // folder + panels
  bool catalogueRead = false;
  bool panelsListed = false;
  bool stopped = false;  // the check itself could not be made: no such folder, or one that cannot be read
  std::vector<ProgramInfo> programs;
  std::vector<ModelReport> models;
  std::vector<Finding> findings;

  size_t Count(Severity severity) const;  // accepted findings left out
  size_t Errors() const;                  // of both kinds
  size_t Accepted() const;
  // 0: every version has its program and nothing to warn about; 1: warnings only; 2: errors;
  // 3: the check could not be made.
  int ExitCode() const;
};

const char* TestName(CandidateTest test);
