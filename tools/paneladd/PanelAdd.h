#pragma once
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "launcher/FolderListing.h"
#include "tools/paneladd/CatalogueAddition.h"
#include "tools/paneladd/CatalogueRemoval.h"
#include "tools/paneladd/PlanFile.h"
#include "tools/paneladd/PlannedFolder.h"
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
  std::u16string before;  // a label of the model the new version goes before ("": at the end)
  bool replace = false;   // version `firm` is there: it starts `program` from now on
  bool copy = false;      // copy the program into panels/ first
  bool dryRun = false;    // decide and show, change nothing
  bool force = false;     // write even when another program would be picked for the new version
  bool newModel = false;  // the model may be new to the catalogue (and the catalogue itself)
};

// What a paneladd command (an addition, a replace, a removal, an undo, a plan) did or would do.
enum class ChangeResult { Added, Replaced, DryRun, Already, Removed, Undone, Applied, Refused, Error };

// One row of a plan, as it was decided.
struct RowOutcome {
  size_t row = 0;
  PlanAction action = PlanAction::Add;
  std::u16string model;
  std::u16string firm;
  std::u16string program;  // its name in panels (add)
  bool copy = false;       // it is copied into panels
  ChangeResult result = ChangeResult::Error;
  Refusal problem;
};

struct ChangeOutcome {
  ChangeResult result = ChangeResult::Error;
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
  std::optional<RemovalPlan> removal;  // --remove: what goes
  bool newCatalogue = false;           // the catalogue did not exist and is (would be) created
  std::string diff;                    // the catalogue's change, unified diff (UTF-8)
  bool written = false;                // the catalogue holds the change
  // After writing: what --undo needs was not kept (why); the change itself was made.
  std::u16string undoNotKept;

  // Written with --force although the launcher starts `shadowedBy` for the new version, or
  // although the new program takes over these versions ("model version", then the program it replaces).
  std::u16string shadowedBy;
  std::vector<std::pair<std::u16string, std::u16string>> takenOver;

  // --replace: the program that served the version and would still be started for it instead,
  // moved (with --dry-run: to be moved) from panels into FOLDER/retired; --undo: moved back.
  std::vector<std::u16string> retired;

  // After writing: the folder as panelcheck reads it, narrowed to the model.
  std::optional<CheckReport> after;

  // A plan: the file, and each row's outcome in the plan's order.
  std::u16string planFile;
  std::vector<RowOutcome> rows;
};

ChangeOutcome AddProgram(const AddRequest& request, VersionSource& versionInfo, FolderListing& listing);

// An addition decided on `state`, a plan's folder (`versionInfo` and `listing` see its copies),
// with nothing written: result DryRun when it would be made, `updated` then holding the content.
ChangeOutcome DecideAddition(const AddRequest& request, VersionSource& versionInfo, FolderListing& listing,
                             const FolderState& state, std::vector<std::byte>& updated);

// Runs `work` holding the write lock of FOLDER's catalogue, so that no other writer of ours reads
// or writes it meanwhile; "catalogue-busy" when another keeps it past the wait.
ChangeOutcome WithWriteLock(const std::u16string& folder, const std::function<ChangeOutcome()>& work);

// Takes version `firm` out of model `model` (and the model with its last version).
struct RemoveRequest {
  std::u16string folder;
  std::u16string model;
  std::u16string firm;
  bool dryRun = false;
};
ChangeOutcome RemoveVersion(const RemoveRequest& request, VersionSource& versionInfo, FolderListing& listing);
// A removal decided on `content` (the catalogue as a plan's rows before leave it), nothing written:
// result DryRun when it would be made, `updated` then holding the new content.
ChangeOutcome DecideRemoval(const RemoveRequest& request, VersionSource& versionInfo, FolderListing& listing,
                            const std::vector<std::byte>& content, std::vector<std::byte>& updated);

// Applies a plan of changes (PlanFile.h) to FOLDER's catalogue: each row decided on the catalogue as
// the rows before leave it; any row refused, nothing written; otherwise one write, one backup.
struct PlanRequest {
  std::u16string folder;
  std::u16string plan;  // the file, or "-": standard input
  bool copy = false;
  bool dryRun = false;
  bool newModel = false;
};
ChangeOutcome ApplyPlan(const PlanRequest& request, VersionSource& versionInfo, FolderListing& listing);

// Puts back the catalogue paneladd's last write replaced, if nothing changed it since.
ChangeOutcome UndoLastWrite(const std::u16string& folder);

// The catalogue of a folder given on the command line, as every writer of it names it.
std::u16string CatalogueOf(const std::u16string& folder);
bool Contains(const std::vector<std::u16string>& names, const std::u16string& name);
// Version `label` of `model` in panelcheck's report, or nullptr.
const VersionReport* FindVersion(const CheckReport& report, const std::u16string& model, const std::u16string& label);

// `outcome` with its result and problem set: why it stops.
ChangeOutcome& Stop(ChangeOutcome& outcome, ChangeResult result, std::string code, std::u16string message);

// 0 added, already there, removed or undone (or, with --dry-run, would be); 1 refused; 2 a file
// that cannot be read or written.
int ExitCode(const ChangeOutcome& outcome);
