/*
 * Turns a finished ChangeOutcome into what the user reads: one quiet line, a full text report or a
 * JSON document. The outcome is only read; its result, planFile, removal and plan decide the
 * wording. ChangeTextReport is the entrance for text: it answers Already and Undone first, hands a
 * plan file or a removal to its own report, and describes a single addition or replacement itself.
 * Told supplies the counts, and UndoNote the way back, that several of these share.
 * ChangeJsonReport stands apart: it writes its fields in a fixed order, with null where there is
 * nothing to tell.
 */
#include "tools/paneladd/AddReport.h"

#include <set>
#include <string_view>
#include <vector>

#include "base/Text.h"
#include "launcher/ProgramSearch.h"
#include "tools/common/JsonWriter.h"
#include "tools/common/Printable.h"
#include "tools/paneladd/CatalogueBackup.h"
#include "tools/panelcheck/ReportWriters.h"

namespace {

// Names, version strings and catalogue lines as panelcheck shows them: nothing in them reaches the
// terminal as a control character.
std::string U(std::u16string_view text) { return Printable(text); }

// The diff line by line, each made printable.
std::string PrintableLines(std::string_view utf8) {
  // The text is split before Printable sees it, because Printable would show a line break as '?'.
  // Each break is put back by hand, so text without a final one stays without one.
  std::string out;
  while (!utf8.empty()) {
    const size_t end = utf8.find('\n');
    const std::string_view line = utf8.substr(0, end);
    out += Printable(FromUtf8(line));
    if (end == std::string_view::npos) break;
    out += '\n';
    utf8.remove_prefix(end + 1);
  }
  return out;
}

// The field of the version block that names the maker, as the launcher tests them.
std::string Maker(const TEXEVersionData& d) {
  // Each constant is tried against CompanyName first, then LegalCopyright. When nothing fits,
  // CompanyName is shown whatever it holds, so the report line still has a field.
  for (const auto* name : {kMakerName, kMakerNameJoined}) {
    if (d.CompanyName == name) return "CompanyName " + QuotedPrintable(d.CompanyName);
    if (d.LegalCopyright == name) return "LegalCopyright " + QuotedPrintable(d.LegalCopyright);
  }
  return "CompanyName " + QuotedPrintable(d.CompanyName);
}

// "[MODEL] SYS3; new section [PAN3] MOD, FIRM0, SOFT0, VERFILE0".
std::string Keys(const AdditionPlan& plan) {
  // A plan may need no catalogue line at all; the report then points at the existing entry by its
  // section and number.
  if (plan.writes.empty()) {
    return "[" + U(plan.section) + "] FIRM" + std::to_string(plan.index) + ": its SOFT and VERFILE stay as they are";
  }
  std::string keys;
  std::u16string_view section;
  for (const auto& w : plan.writes) {
    // Keys are grouped only while neighbouring writes share a section; a section met again after
    // another one would be named again. "new section" is put only before the plan's own section,
    // not before [MODEL].
    if (w.section != section) {
      if (!keys.empty()) keys += "; ";
      if (plan.newSection && w.section == plan.section) keys += "new section ";
      keys += "[" + U(w.section) + "] ";
      section = w.section;
    } else {
      keys += ", ";
    }
    keys += U(w.key);
  }
  return keys;
}

// Where the old content went and how to get it back, after a write.
std::string UndoNote(const ChangeOutcome& o) {
  if (!o.written) return {};
  // When no undo was kept, the reason is told instead of a command that could not work.
  if (!o.undoNotKept.empty()) {
    return "Note: paneladd --undo cannot undo this write: " + U(o.undoNotKept) + "\n";
  }
  const std::string undo = "paneladd --undo " + U(o.folder);
  // A catalogue created by this write has no earlier content, so undoing removes it and no backup
  // path is named.
  if (o.newCatalogue) return "Undo: " + undo + " removes the new catalogue again.\n";
  return "Undo: " + U(BackupPath(o.catalogue)) + " holds the catalogue as it was; " + undo + " puts it back.\n";
}

std::string ModelTable(const ChangeOutcome& o, bool colour) {
  // Without a check of the result, or with no models in it, the table and the blank line before it
  // are both left out.
  if (!o.after || o.after->models.empty()) return {};
  TextParts parts;
  parts.header = parts.programs = parts.passedOver = parts.summary = false;
  return "\n" + TextReport(*o.after, colour, parts);
}

std::string RemovalTextReport(const ChangeOutcome& o, bool colour) {
  // o.removal must be set; ChangeTextReport tests it before calling.
  const RemovalPlan& plan = *o.removal;
  std::string out = "Catalogue  " + U(o.catalogue) + "\n";
  out += "Version    model " + QuotedPrintable(o.model) + ", version " + QuotedPrintable(o.firm) + ": [" +
         U(plan.section) + "] FIRM" + std::to_string(plan.index) + ", SOFT" + std::to_string(plan.index) + ", VERFILE" +
         std::to_string(plan.index) + "\n";
  if (!o.diff.empty()) out += "\n" + o.diff;
  out += ModelTable(o, colour);
  out += "\n";
  // One clause serves both endings below, so a dry run and a real removal describe the change in
  // the same words.
  std::string what;
  if (plan.modelRemoved) {
    what = QuotedPrintable(o.firm) + " was the last version of " + QuotedPrintable(o.model) +
           ": the model goes, with its section [" + U(plan.section) + "]";
    for (const auto& key : plan.modelKeys) what += " and [MODEL] " + U(key);
    if (!plan.renamed.empty()) {
      // Names the first and last sections that move, by their old names: [PAN4] and [PAN5] give
      // "[PAN4] to [PAN5] move one down", [PAN4] alone gives "[PAN4] moves one down". This relies
      // on renamed being in ascending order.
      what += "; [" + U(plan.renamed.front().first) + "]" +
              (plan.renamed.size() > 1 ? " to [" + U(plan.renamed.back().first) + "]" : "") +
              (plan.renamed.size() > 1 ? " move" : " moves") +
              " one down, so that the launcher's search still reaches " + (plan.renamed.size() > 1 ? "them" : "it");
    }
  } else {
    what = "model " + QuotedPrintable(o.model) + " no longer offers version " + QuotedPrintable(o.firm);
    // While the model stays, what is renumbered are versions inside its section, so no section
    // names are listed.
    if (!plan.renamed.empty()) what += "; the section's later versions move one number down";
  }
  if (o.result == ChangeResult::DryRun) {
    out += "Dry run: nothing was changed. Without --dry-run, " + what + ".\n";
  } else {
    out += "Removed: " + what + ".\n" + UndoNote(o);
  }
  return out;
}

std::string UndoTextReport(const ChangeOutcome& o) {
  std::string out = "Catalogue  " + U(o.catalogue) + "\n";
  if (!o.diff.empty()) out += "\n" + o.diff;
  out += "\n";
  out += o.newCatalogue ? "Undone: paneladd had created the catalogue; it is removed again.\n"
                        : "Undone: the catalogue is as it was before paneladd's last write (" +
                              U(BackupPath(o.catalogue)) + ").\n";
  // Here retired lists programs coming back, the reverse of its meaning in the report of an
  // addition.
  for (const auto& name : o.retired) out += "Moved " + U(name) + " back into panels.\n";
  return out;
}

// Only exactly 1 takes the singular, so an empty plan reads "0 rows".
std::string Plural(size_t n, const char* one, const char* several) {
  return std::to_string(n) + " " + (n == 1 ? one : several);
}

// "added 12 versions to 3 models, removed 1 version from 1 model": what a command or a plan changed
// or, with --dry-run, what it would change ("add 12 versions...").
std::string Told(const ChangeOutcome& o) {
  size_t added = 0;
  size_t removed = 0;
  size_t replaced = 0;
  // Sets, so that a model met in several rows counts once: counted additions for models A, A and B
  // read "3 versions to 2 models".
  std::set<std::u16string> addedTo;
  std::set<std::u16string> removedFrom;
  std::set<std::u16string> replacedIn;
  const auto count = [&](PlanAction action, const std::u16string& model) {
    if (action == PlanAction::Remove) {
      ++removed;
      removedFrom.insert(model);
    } else if (action == PlanAction::Replace) {
      ++replaced;
      replacedIn.insert(model);
    } else {
      ++added;
      addedTo.insert(model);
    }
  };
  if (!o.planFile.empty()) {
    for (const auto& row : o.rows) {
      if (row.result == ChangeResult::DryRun) count(row.action, row.model);
    }
  } else {
    // A single command changes one version. Removal is tested first, then a plan that replaced a
    // program; what is left counts as an addition.
    count(o.removal ? PlanAction::Remove : o.plan && o.plan->replaced ? PlanAction::Replace : PlanAction::Add, o.model);
  }
  const bool dry = o.result == ChangeResult::DryRun;
  std::string out;
  if (added > 0) {
    out += (dry ? "add " : "added ") + Plural(added, "version", "versions") + " to " +
           Plural(addedTo.size(), "model", "models");
  }
  if (replaced > 0) {
    // The comma depends on what is already written, so whichever part comes first stands without
    // one.
    out += (out.empty() ? "" : ", ") + std::string(dry ? "replace the program of " : "replaced the program of ") +
           Plural(replaced, "version", "versions") + " of " + Plural(replacedIn.size(), "model", "models");
  }
  if (removed > 0) {
    out += (out.empty() ? "" : ", ") + std::string(dry ? "remove " : "removed ") +
           Plural(removed, "version", "versions") + " from " + Plural(removedFrom.size(), "model", "models");
  }
  return out;
}

std::string PlanTextReport(const ChangeOutcome& o, bool colour) {
  std::string out = "Plan       " + U(o.planFile) + " (" + Plural(o.rows.size(), "row", "rows") + ")\n";
  out += "Catalogue  " + U(o.catalogue) +
         (o.newCatalogue ? " (new: UTF-8 with a byte-order mark, CR LF line ends)" : "") + "\n";
  for (const auto& row : o.rows) {
    std::string action = ActionName(row.action);
    // Pads the action to eight characters, "replace" and its blank, so that the model follows at
    // an even distance: a three-letter action gets five blanks.
    action.resize(std::string_view("replace ").size(), ' ');
    std::string line = "  row " + std::to_string(row.row) + "  " + action + QuotedPrintable(row.model) + " " +
                       QuotedPrintable(row.firm);
    // A removal puts no program in place, so its row shows none even when the plan names one.
    if (row.action != PlanAction::Remove && !row.program.empty()) {
      line += ": " + U(row.program) +
              (row.copy ? (o.result == ChangeResult::DryRun ? " (to be copied)" : " (copied)") : "");
    }
    if (row.result == ChangeResult::Already) line += " (there already)";
    out += line + "\n";
  }
  if (!o.diff.empty()) out += "\n" + PrintableLines(o.diff);
  out += ModelTable(o, colour);
  out += "\n";
  if (o.result == ChangeResult::DryRun) {
    out += "Dry run: nothing was changed. Without --dry-run, the plan would " + Told(o) + ".\n";
  } else {
    out += "Applied: " + Told(o) + ".\n";
    if (o.newCatalogue) out += "Created " + U(o.catalogue) + ".\n";
    out += UndoNote(o);
  }
  return out;
}

}  // namespace

std::string QuietLine(const ChangeOutcome& o) {
  // The results answered here return at once; the others go on to the counts from Told and a word
  // on undoing.
  switch (o.result) {
    case ChangeResult::Already: return U(o.problem.message) + "; nothing was changed\n";
    case ChangeResult::Undone: return "undone: the catalogue is as it was before paneladd's last write\n";
    case ChangeResult::DryRun: return "dry run: would " + Told(o) + "; nothing was changed\n";
    default: break;
  }
  std::string line = Told(o);
  if (!o.undoNotKept.empty()) return line + "; paneladd --undo cannot undo this write: " + U(o.undoNotKept) + "\n";
  return line + "; undo with paneladd " + U(o.folder) + " --undo\n";
}

std::string ChangeTextReport(const ChangeOutcome& o, bool colour) {
  // The message already explains why nothing had to be done, so no catalogue, diff or notes
  // follow.
  if (o.result == ChangeResult::Already) return U(o.problem.message) + ".\nNothing was changed.\n";
  if (o.result == ChangeResult::Undone) return UndoTextReport(o);
  // Tested before the removal, so an outcome with a plan file gets the row-by-row report.
  if (!o.planFile.empty()) return PlanTextReport(o, colour);
  if (o.removal) return RemovalTextReport(o, colour);
  std::string out;
  std::string program = U(o.programPath);
  if (o.copy) program += (o.result == ChangeResult::DryRun ? ", to be copied from " : ", copied from ") + U(o.source);
  out += "Program    " + program + "\n";
  if (o.entry) {
    out += "           " + Maker(o.entry->data) + ", FileDescription " +
           QuotedPrintable(o.entry->data.FileDescription) + ", FileVersion " +
           QuotedPrintable(o.entry->data.FileVersion) + "\n";
  }
  out += "Catalogue  " + U(o.catalogue) +
         (o.newCatalogue ? " (new: UTF-8 with a byte-order mark, CR LF line ends)" : "") + "\n";
  if (o.plan) {
    out += "Entry      model " + QuotedPrintable(o.model) + (o.plan->newModel ? " (new)" : "") + ", version " +
           QuotedPrintable(o.firm) + ": " + Keys(*o.plan) + "\n";
  }
  if (!o.diff.empty()) out += "\n" + PrintableLines(o.diff);
  out += ModelTable(o, colour);

  std::string notes;
  // freed is the number the shift fills, and negative when nothing moves. The entries from index
  // to freed - 1 go up by one: index 2 with freed 5 tells of FIRM2 to FIRM4, index 2 with freed 3
  // of FIRM2 alone.
  if (o.plan && o.plan->freed >= 0) {
    const std::string from = std::to_string(o.plan->index);
    const std::string to = std::to_string(o.plan->freed - 1);
    notes +=
        "Note: " + QuotedPrintable(o.firm) + " goes before " + QuotedPrintable(o.plan->before) + ": [" +
        U(o.plan->section) + "] FIRM" + from +
        (from == to ? ", with its SOFT and VERFILE, moves" : " to FIRM" + to + ", with their SOFT and VERFILE, move") +
        " one number up.\n";
  }
  if (o.plan) {
    // Filling a missing number joins the sections beyond it to the launcher's search, so a single
    // addition can bring more than its own model into reach.
    for (const auto& section : o.plan->reachedNow) {
      notes += "Note: [" + U(o.plan->section) + "] closes a gap: the launcher's search reaches [" + U(section) +
               "] from now on, which it did not before.\n";
    }
  }
  // The program just entered loses to another one here; the closing sentence therefore names
  // shadowedBy as the program started.
  if (!o.shadowedBy.empty()) {
    notes += "Note: with --force, the launcher starts " + U(o.shadowedBy) + " for this version, not " +
             U(o.programName) + ", as long as " + U(o.shadowedBy) + " is in panels.\n";
  }
  // The opposite case: other versions whose program now gives way to the one just entered.
  for (const auto& [version, replaced] : o.takenOver) {
    notes += "Note: with --force, the launcher starts " + U(o.programName) + " for " + QuotedPrintable(version) +
             " instead of " + U(replaced) + ".\n";
  }
  // The separator before "retired" follows the folder's own spelling: C:\Site gives
  // C:\Site\retired, and /srv/site gives /srv/site/retired.
  for (const auto& name : o.retired) {
    notes += "Note: " + U(name) + ", which the launcher would still start for it, " +
             (o.result == ChangeResult::DryRun ? "would move" : "moved") + " from panels into " + U(o.folder) +
             (o.folder.find(u'\\') != std::u16string::npos ? "\\" : "/") + "retired.\n";
  }
  if (!notes.empty()) out += "\n" + notes;

  const std::string started = o.shadowedBy.empty() ? U(o.programName) : U(o.shadowedBy);
  out += "\n";
  if (o.result == ChangeResult::DryRun) {
    out += "Dry run: nothing was changed. Without --dry-run, the launcher would start " + started + " for " +
           QuotedPrintable(o.model) + " " + QuotedPrintable(o.firm) + ".\n";
  } else {
    // Removals, plans, Already and Undone have returned above, so whatever is not Replaced is
    // worded as an addition.
    out += std::string(o.result == ChangeResult::Replaced ? "Replaced" : "Added") + ": the launcher starts " + started +
           " for " + QuotedPrintable(o.model) + " " + QuotedPrintable(o.firm) + ".\n";
    if (o.newCatalogue) out += "Created " + U(o.catalogue) + ".\n";
    out += UndoNote(o);
  }
  return out;
}

namespace {

// These words are the "result" values of the JSON document, for the whole outcome and for each
// plan row, so its readers depend on them. The return after the switch covers a value outside the
// enumeration.
const char* ResultName(ChangeResult result) {
  switch (result) {
    case ChangeResult::Added: return "added";
    case ChangeResult::Replaced: return "replaced";
    case ChangeResult::DryRun: return "dry-run";
    case ChangeResult::Already: return "already";
    case ChangeResult::Removed: return "removed";
    case ChangeResult::Undone: return "undone";
    case ChangeResult::Applied: return "applied";
    case ChangeResult::Refused: return "refused";
    case ChangeResult::Error: return "error";
  }
  return "error";
}

}  // namespace

std::string ChangeJsonReport(const ChangeOutcome& o) {
  // paneladd's own fields take the basic escapes; the check is panelcheck's document as panelcheck
  // writes it.
  std::string out;
  // The sink appends to out by reference: out must outlive the writer, and is complete only after
  // Finish().
  JsonWriter w([&](std::string_view piece) { out += piece; }, JsonEscapes::Basic);
  const auto flag = [&](std::string_view key, bool value) {
    w.Key(key);
    w.Bool(value);
  };
  w.BeginObject();
  w.Key("result");
  w.Text(ResultName(o.result));
  w.Key("code");
  // The code goes out through Text, which has no null form, so emptiness is tested here to match
  // what FieldOrNull does for the other fields.
  if (o.problem.code.empty()) {
    w.Null();
  } else {
    w.Text(o.problem.code);
  }
  w.FieldOrNull("message", o.problem.message);
  w.FieldOrNull("folder", o.folder);
  w.FieldOrNull("catalogue", o.catalogue);
  w.FieldOrNull("program", o.programPath);
  w.FieldOrNull("source", o.source);
  flag("copy", o.copy);
  w.FieldOrNull("model", o.model);
  w.FieldOrNull("firm", o.firm);
  w.Key("versionBlock");
  if (o.entry) {
    w.BeginObject();
    w.FieldOrNull("companyName", o.entry->data.CompanyName);
    w.FieldOrNull("legalCopyright", o.entry->data.LegalCopyright);
    w.FieldOrNull("fileDescription", o.entry->data.FileDescription);
    w.FieldOrNull("fileVersion", o.entry->data.FileVersion);
    w.EndObject();
  } else {
    w.Null();
  }
  if (o.plan) {
    w.FieldOrNull("section", o.plan->section);
    w.Key("index");
    w.Number(o.plan->index);
    flag("newModel", o.plan->newModel);
    flag("newSection", o.plan->newSection);
    w.Key("lines");
    w.BeginArray();
    // The lines keep the plan's order; an empty value appears as null.
    for (const auto& e : o.plan->writes) {
      w.BeginObject();
      w.FieldOrNull("section", e.section);
      w.FieldOrNull("key", e.key);
      w.FieldOrNull("value", e.value);
      w.EndObject();
    }
    w.EndArray();
    w.Key("reachedNow");
    w.BeginArray();
    for (const auto& section : o.plan->reachedNow) w.String(section);
    w.EndArray();
    w.FieldOrNull("before", o.plan->before);
  } else {
    // The same seven keys as in the branch above, in the same order, so that a reader finds them
    // with or without a plan. A key added there belongs here too.
    for (const char* key : {"section", "index", "newModel", "newSection", "lines", "reachedNow", "before"}) {
      w.Key(key);
      w.Null();
    }
  }
  flag("newCatalogue", o.newCatalogue);
  w.Key("removal");
  if (o.removal) {
    w.BeginObject();
    w.FieldOrNull("section", o.removal->section);
    w.Key("index");
    w.Number(o.removal->index);
    flag("modelRemoved", o.removal->modelRemoved);
    w.Key("modelKeys");
    w.BeginArray();
    for (const auto& key : o.removal->modelKeys) w.String(key);
    w.EndArray();
    w.Key("renamed");
    w.BeginArray();
    for (const auto& [from, to] : o.removal->renamed) {
      w.BeginObject();
      w.FieldOrNull("from", from);
      w.FieldOrNull("to", to);
      w.EndObject();
    }
    w.EndArray();
    w.EndObject();
  } else {
    w.Null();
  }
  w.Key("diff");
  if (o.diff.empty()) {
    w.Null();
  } else {
    // The diff goes in as one string without Printable; the writer's escapes deal with its line
    // breaks and control characters.
    w.Text(o.diff);
  }
  flag("written", o.written);
  w.Key("backup");
  // A backup is named only after a write that kept its undo and changed a catalogue that was
  // already there. A new catalogue had no earlier content to keep, and after an undo the field is
  // null.
  if (o.written && o.undoNotKept.empty() && !o.newCatalogue && o.result != ChangeResult::Undone) {
    w.String(BackupPath(o.catalogue));
  } else {
    w.Null();
  }
  w.FieldOrNull("undoNotKept", o.undoNotKept);
  w.FieldOrNull("shadowedBy", o.shadowedBy);
  w.Key("retired");
  w.BeginArray();
  // An array even when nothing was retired, so that a reader can loop over it without testing for
  // null.
  for (const auto& name : o.retired) w.String(name);
  w.EndArray();
  w.Key("takenOver");
  w.BeginArray();
  for (const auto& [version, program] : o.takenOver) {
    w.BeginObject();
    w.FieldOrNull("version", version);
    w.FieldOrNull("program", program);
    w.EndObject();
  }
  w.EndArray();
  w.Key("plan");
  if (o.planFile.empty()) {
    w.Null();
  } else {
    w.BeginObject();
    w.FieldOrNull("file", o.planFile);
    w.Key("rows");
    w.BeginArray();
    // Each row carries its own result, code and message, so a reader can tell which row of the
    // plan a problem belongs to.
    for (const auto& row : o.rows) {
      w.BeginObject();
      w.Key("row");
      w.Number(static_cast<long long>(row.row));
      w.Key("action");
      w.Text(ActionName(row.action));
      w.FieldOrNull("model", row.model);
      w.FieldOrNull("firm", row.firm);
      w.FieldOrNull("program", row.program);
      flag("copy", row.copy);
      w.Key("result");
      w.Text(ResultName(row.result));
      w.Key("code");
      if (row.problem.code.empty()) {
        w.Null();
      } else {
        w.Text(row.problem.code);
      }
      w.FieldOrNull("message", row.problem.message);
      w.EndObject();
    }
    w.EndArray();
    w.EndObject();
  }
  w.Key("check");
  if (o.after) {
    // JsonReport returns a whole document, which is set in as a nested value, not as a quoted
    // string.
    w.Document(JsonReport(*o.after));
  } else {
    w.Null();
  }
  w.EndObject();
  w.Finish();
  return out;
}
