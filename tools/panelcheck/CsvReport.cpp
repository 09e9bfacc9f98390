/*
 * Writes a CheckReport as CSV text, handing it to the caller's callback in pieces. Model by model
 * it gives one row per version, then one row for each program that has a status to show, with the
 * first three cells blank. Each cell passes through Field by way of Row, so quoting happens in one
 * place. Both kinds of row fill the same seven columns, so a change to the header row has to be
 * made in both.
 */
#include <functional>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "tools/common/Printable.h"
#include "tools/panelcheck/ReportWriters.h"
#include "tools/panelcheck/SiteOutcome.h"

// A spreadsheet on Windows reads a CSV file without a byte-order mark in the ANSI code page: the
// mark keeps names outside ASCII intact.

namespace {

// RFC 4180: a field with a comma, a quote or a line break goes in quotes, its quotes doubled.
std::string Field(const std::string& text) {
  // Plain text is returned as it is. A field holding a,"b" comes out as "a,""b""", the outer
  // quotes added here and the inner ones doubled in the loop.
  if (text.find_first_of(",\"\r\n") == std::string::npos) return text;
  std::string out = "\"";
  for (const char c : text) {
    if (c == '"') out += '"';
    out += c;
  }
  return out + "\"";
}

std::string Row(const std::vector<std::string>& fields) {
  std::string out;
  for (size_t i = 0; i < fields.size(); ++i) out += (i == 0 ? "" : ",") + Field(fields[i]);
  return out + "\r\n";
}

const char* VersionStatusWords(VersionOutcome outcome) {
  switch (outcome) {
    case VersionOutcome::Starts: return "starts";
    case VersionOutcome::MayStartAnother: return "may start another";
    case VersionOutcome::StartsNothing: return "starts nothing";
  }
  return "";
}

// Null means that the program gets no row of its own; the caller tests for it before building one.
const char* ProgramStatusWords(ProgramOutcome outcome) {
  switch (outcome) {
    case ProgramOutcome::Started: return nullptr;  // its versions' rows show it
    case ProgramOutcome::Shadowed: return "shadowed";
    case ProgramOutcome::Unused: return "unused";
    case ProgramOutcome::OtherMaker: return "another maker";
    case ProgramOutcome::NoVersionBlock: return "no version block";
    case ProgramOutcome::Unreadable: return "cannot be read";
  }
  return nullptr;
}

}  // namespace

void CsvReport(const CheckReport& report, const std::function<void(std::string_view)>& write) {
  std::string out = "\xEF\xBB\xBF";
  out += Row({"model", "label", "line", "program", "FileVersion", "FileDescription", "status"});
  std::map<std::u16string, const ProgramInfo*> byName;
  // The map points into report.programs, which stays unchanged during the call. If a name occurs
  // twice, emplace keeps the first.
  for (const auto& p : report.programs) byName.emplace(p.name, &p);
  for (const auto& m : report.models) {
    for (const auto& v : m.versions) {
      std::vector<std::string> row{Printable(m.name), Printable(v.label), v.line == 0 ? "" : std::to_string(v.line)};
      // Only a Found version is looked up. For the others, and for a name missing from the map,
      // the three program cells stay blank and the status alone tells the outcome.
      const auto at = v.status == VersionStatus::Found ? byName.find(v.program) : byName.end();
      const ProgramInfo* started = at == byName.end() ? nullptr : at->second;
      row.push_back(started ? Printable(started->name) : "");
      row.push_back(started ? Printable(started->data.FileVersion) : "");
      row.push_back(started ? Printable(started->data.FileDescription) : "");
      row.emplace_back(VersionStatusWords(OutcomeOf(v)));
      out += Row(row);
    }
    // One piece goes out per model, so the text held in memory does not grow with the whole
    // report. The first piece also carries the byte-order mark and the header row.
    write(out);
    out.clear();
  }
  const auto outcomes = ProgramOutcomes(report);
  for (size_t c = 0; c < report.programs.size(); ++c) {
    // The outcomes are matched to the programs by position.
    const char* status = ProgramStatusWords(outcomes[c]);
    if (status == nullptr) continue;
    const ProgramInfo& p = report.programs[c];
    out +=
        Row({"", "", "", Printable(p.name), Printable(p.data.FileVersion), Printable(p.data.FileDescription), status});
  }
  // With no models, this is where the byte-order mark and header go out. The piece may be empty
  // when each program was started.
  write(out);
}
