#include "tools/paneladd/AddReport.h"

#include <cstdio>
#include <vector>

#include "base/Text.h"
#include "launcher/ProgramSearch.h"
#include "tools/panelcheck/ReportWriters.h"

// GCC 12 reports memcpy overlaps inside std::basic_string's operator+ at -O2 that cannot happen
// (a known false positive of that version).
#if defined(__GNUC__) && !defined(__clang__) && __GNUC__ == 12
#pragma GCC diagnostic ignored "-Wrestrict"
#endif

namespace {

std::string U(std::u16string_view text) { return ToUtf8(text); }
std::string Q(std::u16string_view text) { return "\"" + ToUtf8(text) + "\""; }

// The field of the version block that names the maker, as the launcher tests them.
std::string Maker(const TEXEVersionData& d) {
  for (const auto* name : {kMakerName, kMakerNameJoined}) {
    if (d.CompanyName == name) return "CompanyName " + Q(d.CompanyName);
    if (d.LegalCopyright == name) return "LegalCopyright " + Q(d.LegalCopyright);
  }
  return "CompanyName " + Q(d.CompanyName);
}

// "[MODEL] SYS3; new section [PAN3] MOD, FIRM0, SOFT0, VERFILE0".
std::string Keys(const AdditionPlan& plan) {
  std::string keys;
  std::u16string_view section;
  for (const auto& w : plan.writes) {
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

}  // namespace

std::string AddTextReport(const AddOutcome& o, bool colour) {
  std::string out;
  std::string program = U(o.programPath);
  if (o.copy) program += (o.result == AddResult::DryRun ? ", to be copied from " : ", copied from ") + U(o.source);
  out += "Program    " + program + "\n";
  if (o.entry) {
    out += "           " + Maker(o.entry->data) + ", FileDescription " + Q(o.entry->data.FileDescription) +
           ", FileVersion " + Q(o.entry->data.FileVersion) + "\n";
  }
  out += "Catalogue  " + U(o.catalogue) + "\n";
  if (o.plan) {
    out += "Entry      model " + Q(o.model) + (o.plan->newModel ? " (new)" : "") + ", version " + Q(o.firm) + ": " +
           Keys(*o.plan) + "\n";
  }
  if (!o.diff.empty()) out += "\n" + o.diff;
  if (o.after) {
    TextParts parts;
    parts.header = parts.programs = parts.passedOver = parts.summary = false;
    out += "\n" + TextReport(*o.after, colour, parts);
  }

  std::string notes;
  if (o.plan) {
    for (const auto& section : o.plan->reachedNow) {
      notes += "Note: [" + U(o.plan->section) + "] closes a gap: the launcher's search reaches [" + U(section) +
               "] from now on, which it did not before.\n";
    }
  }
  if (!o.shadowedBy.empty()) {
    notes += "Note: with --force, the launcher starts " + U(o.shadowedBy) + " for this version, not " +
             U(o.programName) + ", as long as " + U(o.shadowedBy) + " is in panels.\n";
  }
  for (const auto& [version, replaced] : o.takenOver) {
    notes += "Note: with --force, the launcher starts " + U(o.programName) + " for " + Q(version) + " instead of " +
             U(replaced) + ".\n";
  }
  if (!notes.empty()) out += "\n" + notes;

  const std::string started = o.shadowedBy.empty() ? U(o.programName) : U(o.shadowedBy);
  out += "\n";
  if (o.result == AddResult::DryRun) {
    out += "Dry run: nothing was changed. Without --dry-run, the launcher would start " + started + " for " + Q(o.model) +
           " " + Q(o.firm) + ".\n";
  } else {
    out += "Added: the launcher starts " + started + " for " + Q(o.model) + " " + Q(o.firm) + ".\n";
  }
  return out;
}

namespace {

// Just enough JSON for paneladd's own fields (the model's table is panelcheck's own document):
// keeps commas and indentation right.
class Json {
 public:
  void Begin(char bracket) {
    Separate();
    out_ += bracket;
    empty_.push_back(true);
  }
  void End(char bracket) {
    const bool empty = empty_.back();
    empty_.pop_back();
    if (!empty) NewLine();
    out_ += bracket;
  }
  void Key(std::string_view key) {
    Separate();
    Quote(key);
    out_ += ": ";
    afterKey_ = true;
  }
  void String(std::u16string_view value) { Text(ToUtf8(value)); }
  void Text(std::string_view utf8) {
    Separate();
    Quote(utf8);
  }
  void StringOrNull(std::u16string_view value) {
    if (value.empty()) {
      Raw("null");
    } else {
      String(value);
    }
  }
  void Raw(std::string_view json) {
    Separate();
    out_ += json;
  }
  std::string Take() { return std::move(out_) + "\n"; }

 private:
  void Separate() {
    if (afterKey_) {
      afterKey_ = false;
      return;
    }
    if (empty_.empty()) return;
    if (!empty_.back()) out_ += ',';
    empty_.back() = false;
    NewLine();
  }
  void NewLine() {
    out_ += '\n';
    out_.append(empty_.size() * 2, ' ');
  }
  void Quote(std::string_view text) {
    out_ += '"';
    for (char c : text) {
      const auto u = static_cast<unsigned char>(c);
      if (c == '"' || c == '\\') {
        out_ += '\\';
        out_ += c;
      } else if (c == '\n') {
        out_ += "\\n";
      } else if (u < 0x20 || u == 0x7F) {
        char escaped[8];
        std::snprintf(escaped, sizeof escaped, "\\u%04x", u);
        out_ += escaped;
      } else {
        out_ += c;
      }
    }
    out_ += '"';
  }

  std::string out_;
  std::vector<bool> empty_;
  bool afterKey_ = false;
};

const char* ResultName(AddResult result) {
  switch (result) {
    case AddResult::Added: return "added";
    case AddResult::DryRun: return "dry-run";
    case AddResult::Refused: return "refused";
    case AddResult::Error: return "error";
  }
  return "error";
}

// A nested document, indented one level further.
std::string Nested(const std::string& document) {
  std::string out;
  for (size_t i = 0; i < document.size(); ++i) {
    if (document[i] == '\n') {
      if (i + 1 == document.size()) break;
      out += "\n  ";
    } else {
      out += document[i];
    }
  }
  return out;
}

}  // namespace

std::string AddJsonReport(const AddOutcome& o) {
  Json w;
  const auto field = [&](std::string_view key, std::u16string_view value) {
    w.Key(key);
    w.StringOrNull(value);
  };
  const auto flag = [&](std::string_view key, bool value) {
    w.Key(key);
    w.Raw(value ? "true" : "false");
  };
  w.Begin('{');
  w.Key("result");
  w.Text(ResultName(o.result));
  w.Key("code");
  if (o.problem.code.empty()) {
    w.Raw("null");
  } else {
    w.Text(o.problem.code);
  }
  field("message", o.problem.message);
  field("folder", o.folder);
  field("catalogue", o.catalogue);
  field("program", o.programPath);
  field("source", o.source);
  flag("copy", o.copy);
  field("model", o.model);
  field("firm", o.firm);
  w.Key("versionBlock");
  if (o.entry) {
    w.Begin('{');
    field("companyName", o.entry->data.CompanyName);
    field("legalCopyright", o.entry->data.LegalCopyright);
    field("fileDescription", o.entry->data.FileDescription);
    field("fileVersion", o.entry->data.FileVersion);
    w.End('}');
  } else {
    w.Raw("null");
  }
  if (o.plan) {
    field("section", o.plan->section);
    w.Key("index");
    w.Raw(std::to_string(o.plan->index));
    flag("newModel", o.plan->newModel);
    flag("newSection", o.plan->newSection);
    w.Key("lines");
    w.Begin('[');
    for (const auto& e : o.plan->writes) {
      w.Begin('{');
      field("section", e.section);
      field("key", e.key);
      field("value", e.value);
      w.End('}');
    }
    w.End(']');
    w.Key("reachedNow");
    w.Begin('[');
    for (const auto& section : o.plan->reachedNow) w.String(section);
    w.End(']');
  } else {
    for (const char* key : {"section", "index", "newModel", "newSection", "lines", "reachedNow"}) {
      w.Key(key);
      w.Raw("null");
    }
  }
  w.Key("diff");
  if (o.diff.empty()) {
    w.Raw("null");
  } else {
    w.Text(o.diff);
  }
  flag("written", o.written);
  field("shadowedBy", o.shadowedBy);
  w.Key("takenOver");
  w.Begin('[');
  for (const auto& [version, program] : o.takenOver) {
    w.Begin('{');
    field("version", version);
    field("program", program);
    w.End('}');
  }
  w.End(']');
  w.Key("check");
  w.Raw(o.after ? Nested(JsonReport(*o.after)) : std::string("null"));
  w.End('}');
  return w.Take();
}
