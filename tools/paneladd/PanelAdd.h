#pragma once
#include <optional>
#include <string>
#include <vector>

#include "launcher/Controls.h"
#include "tools/paneladd/CatalogueAddition.h"
#include "tools/paneladd/ProgramEntry.h"
#include "tools/paneladd/Refusal.h"
#include "tools/panelcheck/CheckReport.h"
#include "versioninfo/VersionSource.h"

// Adds a program to a launcher folder's catalogue as a version of a model: reads the program as
// the launcher does, decides where the entry goes as the launcher reads the catalogue, makes sure
// the launcher's own search then picks that program, and writes the catalogue in one replace.

struct AddRequest {
  std::u16string folder;   // holds Panel.ini and panels/
  std::u16string program;  // the .exe to add
  std::u16string model;
  std::u16string firm;
  bool copy = false;    // copy the program into panels/ first
  bool dryRun = false;  // decide and show, change nothing
  bool force = false;   // write even when another program would be picked for the new version
};

enum class AddResult { Added, DryRun, Refused, Error };

struct AddOutcome {
  AddResult result = AddResult::Error;
  Refusal problem;  // why, when Refused (the catalogue or the program) or Error (I/O)

  std::u16string folder;  // absolute
  std::u16string catalogue;
  std::u16string panels;
  std::u16string source;       // the program as given, absolute
  std::u16string programName;  // its name in panels
  std::u16string programPath;  // its path in panels
  bool copy = false;           // it is (with --dry-run: would be) copied into panels; false when already there
  std::optional<ProgramEntry> entry;

  std::u16string model;
  std::u16string firm;
  std::optional<AdditionPlan> plan;
  std::string diff;      // the catalogue's change, unified diff (UTF-8)
  bool written = false;  // the catalogue holds the change

  // Written with --force although the launcher starts `shadowedBy` for the new version, or
  // although the new program takes over these versions ("model version", then the program it replaces).
  std::u16string shadowedBy;
  std::vector<std::pair<std::u16string, std::u16string>> takenOver;

  // After writing: the folder as panelcheck reads it, narrowed to the model.
  std::optional<CheckReport> after;
};

AddOutcome AddProgram(const AddRequest& request, VersionSource& versionInfo, FolderListing& listing);

// 0 added (or, with --dry-run, would be); 1 refused; 2 a file that cannot be read or written.
int ExitCode(const AddOutcome& outcome);
