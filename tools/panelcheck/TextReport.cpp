/*
 * Lays the report out as lines and aligned tables and hands it on in pieces. The public function
 * writes the parts in a fixed order (header, summary, programs, models, programs passed over), all
 * through one Writer that holds the text not yet handed on. Helpers first turn the report into
 * rows of cells, and Writer pads and colours them. The findings stand in the summary, or after the
 * tables when the summary is left out.
 */
#include <algorithm>
#include <functional>
#include <set>
#include <string_view>
#include <vector>

#include "base/Text.h"
#include "tools/common/Printable.h"
#include "tools/panelcheck/ReportWriters.h"
#include "tools/panelcheck/SiteOutcome.h"

namespace {

// Parameters of the terminal's colour sequences: Paint puts them between "\x1b[" and "m".
constexpr const char* kBold = "1";
constexpr const char* kRed = "31";
constexpr const char* kGreen = "32";
constexpr const char* kYellow = "33";

// The colour is kept apart from the text because Table measures the text to pad it; escape bytes
// inside it would count as width. A null colour leaves the text plain.
struct Cell {
  std::string text;
  const char* colour = nullptr;
};
using Row = std::vector<Cell>;

// Characters on screen, near enough: one per code point.
size_t Width(std::string_view utf8) {
  size_t n = 0;
  // Bytes of the form 10xxxxxx continue a UTF-8 character and are not counted: "é" is C3 A9, of
  // which C3 counts and A9 does not, so its width is 1.
  for (char c : utf8) n += (static_cast<unsigned char>(c) & 0xC0) != 0x80 ? 1 : 0;
  return n;
}

// Table cells go without quotes; an empty value still has to show.
std::string V(std::u16string_view text) { return text.empty() ? "\"\"" : Printable(text); }

// Lines are handed to the sink in pieces of some size, so a large report is never held whole.
class Writer {
 public:
  Writer(bool colour, const std::function<void(std::string_view)>& sink) : colour_(colour), sink_(sink) {}

  std::string Paint(const std::string& text, const char* colour) const {
    if (!colour_ || !colour) return text;
    return "\x1b[" + std::string(colour) + "m" + text + "\x1b[0m";
  }
  // A blank line separates parts: none before the first.
  void Line(const std::string& text = {}) {
    // Drops blank lines only at the very start; later on, two empty calls in a row write two blank
    // lines.
    if (text.empty() && !wroteAny_) return;
    wroteAny_ = true;
    out_ += text;
    out_ += '\n';
    // Tested after a whole line is added, so a piece ends at a line's end and may be somewhat
    // larger than the limit.
    if (out_.size() >= kSpillSize) Finish();
  }
  void Heading(const std::string& text) { Line(Paint(text, kBold)); }

  // Columns padded to the widest cell; the last column is not padded.
  void Table(const std::vector<Row>& rows, const std::string& indent) {
    // The widths need a first pass over all rows, so a table's rows are held whole; it is the
    // finished text that leaves in pieces.
    std::vector<size_t> widths;
    for (const auto& row : rows) {
      if (widths.size() < row.size()) widths.resize(row.size(), 0);
      // A row's last cell may run on without widening the column under it.
      for (size_t i = 0; i + 1 < row.size(); ++i) widths[i] = std::max(widths[i], Width(row[i].text));
    }
    for (const auto& row : rows) {
      std::string line = indent;
      for (size_t i = 0; i < row.size(); ++i) {
        line += Paint(row[i].text, row[i].colour);
        // Two blanks part the columns. With "Models" above "Versions" the column is 8 wide, so
        // "Models" gets 8 - 6 + 2 = 4 blanks and "Versions" gets 2. The subtraction cannot go
        // below zero, as the first pass measured these same cells.
        if (i + 1 < row.size()) line.append(widths[i] - Width(row[i].text) + 2, ' ');
      }
      while (!line.empty() && line.back() == ' ') line.pop_back();
      Line(line);
    }
  }
  // Hands on what is left and may be called with nothing to write. No destructor does this, so
  // text still held is lost unless the user of Writer calls it last.
  void Finish() {
    if (!out_.empty()) sink_(out_);
    out_.clear();
  }

 private:
  static constexpr size_t kSpillSize = size_t{64} * 1024;
  bool colour_;
  // A reference, not a copy: the function given to the constructor has to outlive the Writer.
  const std::function<void(std::string_view)>& sink_;
  std::string out_;
  bool wroteAny_ = false;
};

// Says why a program is not the one started for `v`, with the program's own values beside the
// wanted ones. A name or version the catalogue lacks is quoted as an empty text.
std::string Explain(const ProgramInfo& c, CandidateTest result, const VersionReport& v) {
  switch (result) {
    case CandidateTest::Maker:
      return "CompanyName " + QuotedPrintable(c.data.CompanyName) + ", LegalCopyright " +
             QuotedPrintable(c.data.LegalCopyright) + ": neither is \"Korvel Ostrane\" or \"KorvelOstrane\"";
    case CandidateTest::Name:
      return "FileDescription " + QuotedPrintable(c.data.FileDescription) + " does not begin " +
             QuotedPrintable(v.softwName.value_or(u""));
    case CandidateTest::Version:
      // Shows the first five characters: "10.20.30" gives "10.20". A shorter or empty version
      // gives what there is, since substr cuts the length to fit.
      return "FileVersion " + QuotedPrintable(c.data.FileVersion) + " begins " +
             QuotedPrintable(std::u16string_view(c.data.FileVersion).substr(0, 5)) + ", not " +
             QuotedPrintable(v.verFile.value_or(u""));
    case CandidateTest::Unreadable: return "cannot be read: " + Printable(c.error);
    // TextReport skips the version's own program before it calls this, so a program that passes
    // here is another one.
    case CandidateTest::Passed: return "passes too, but " + Printable(v.program) + " comes first by name";
  }
  return {};
}

// Only 1 takes the first form, so 0 gives "0 errors". Callers whose word does not change pass it
// twice.
std::string Count(size_t n, const char* one, const char* many) {
  return std::to_string(n) + " " + (n == 1 ? one : many);
}

// Reads like "1 error, 2 warnings, 1 accepted: exit status 2"; the accepted are named only when
// there are some.
std::string StatusLine(const CheckReport& report) {
  const size_t errors = report.Errors();
  const size_t warnings = report.Count(Severity::Warning);
  std::string out = Count(errors, "error", "errors") + ", " + Count(warnings, "warning", "warnings");
  if (const size_t accepted = report.Accepted(); accepted > 0) out += ", " + std::to_string(accepted) + " accepted";
  return out + ": exit status " + std::to_string(report.ExitCode());
}

const char* StatusColour(int code) {
  if (code == 0) return kGreen;
  return code == 1 ? kYellow : kRed;
}

// With `accepted` set, `errors` has no effect: accepted findings of all severities come in one
// list.
std::vector<Row> FindingRows(const CheckReport& report, bool accepted, bool errors) {
  std::vector<Row> rows;
  bool anyLine = false;
  for (const auto& f : report.findings) {
    if (f.accepted != accepted || (!accepted && IsError(f.severity) != errors)) continue;
    anyLine |= f.line != 0;
    rows.push_back({{f.line == 0 ? "" : "line " + std::to_string(f.line)}, {f.code}, {Printable(f.message)}});
  }
  // The line column goes from all rows or from none, so that the columns stay aligned: if one
  // finding has a line, the others keep an empty first cell.
  if (!anyLine) {
    for (auto& row : rows) row.erase(row.begin());
  }
  return rows;
}

// One table per severity, errors first; the line of each finding in the catalogue when it has one.
void Findings(Writer& w, const CheckReport& report) {
  for (const bool errors : {true, false}) {
    const std::vector<Row> rows = FindingRows(report, false, errors);
    if (rows.empty()) continue;
    w.Line(w.Paint((errors ? "Errors (" : "Warnings (") + std::to_string(rows.size()) + ")", errors ? kRed : kYellow));
    w.Table(rows, "  ");
  }
}

// What the catalogue's allow comments accept: still shown, never counted.
void AcceptedFindings(Writer& w, const CheckReport& report) {
  const std::vector<Row> rows = FindingRows(report, true, false);
  if (rows.empty()) return;
  w.Line();
  w.Line("Accepted (" + std::to_string(rows.size()) + ")");
  w.Table(rows, "  ");
}

// What happens to each program: started for a version, or why never.
std::string ProgramCounts(const CheckReport& report, const SiteCounts& counts) {
  std::string out = Count(report.programs.size(), "in panels", "in panels") + ": " +
                    std::to_string(counts.Programs(ProgramOutcome::Started)) + " started for a version";
  // Names an outcome only when it occurs, as in "3 in panels: 2 started for a version, 1 of
  // another maker". Each program has exactly one outcome, so the numbers add up to the total.
  const auto part = [&](ProgramOutcome outcome, const char* what) {
    if (const size_t n = counts.Programs(outcome); n > 0) out += ", " + std::to_string(n) + " " + what;
  };
  part(ProgramOutcome::Shadowed, "only ever shadowed by another");
  part(ProgramOutcome::Unused, "not used by any version");
  part(ProgramOutcome::OtherMaker, "of another maker");
  part(ProgramOutcome::NoVersionBlock, "with no version block");
  part(ProgramOutcome::Unreadable, "that cannot be read");
  return out;
}

// Findings first: a site's answer must not hide under its tables.
void Summary(Writer& w, const CheckReport& report) {
  std::vector<Row> counts;
  const SiteCounts site = CountSite(report);
  // A catalogue that was not read gets no rows, rather than rows that claim 0 models and 0
  // versions; the same holds for a panels folder that was not listed.
  if (report.catalogueRead) {
    std::string models = Count(site.models, "offered", "offered");
    if (site.modelsWithoutVersions > 0)
      models += ", " + std::to_string(site.modelsWithoutVersions) + " of them with no versions";
    counts.push_back({{"Models"}, {models}});
    std::string line = Count(site.versions, "offered", "offered");
    if (site.versions > 0) {
      const size_t starts = site.Versions(VersionOutcome::Starts);
      line += ": " + std::to_string(starts) + (starts == 1 ? " starts its program" : " start their program");
      if (const size_t n = site.Versions(VersionOutcome::MayStartAnother); n > 0) {
        line += ", " + std::to_string(n) + " may start another program";
      }
      if (const size_t n = site.Versions(VersionOutcome::StartsNothing); n > 0) {
        line += ", " + std::to_string(n) + " start nothing";
      }
    }
    counts.push_back({{"Versions"}, {line}});
  }
  if (report.panelsListed) counts.push_back({{"Programs"}, {ProgramCounts(report, site)}});
  if (!counts.empty()) {
    w.Line();
    w.Table(counts, "");
  }
  // Accepted findings are not listed here, so a report with no others gets no blank line for them.
  if (report.findings.size() > report.Accepted()) w.Line();
  Findings(w, report);
  w.Line();
  const int code = report.ExitCode();
  w.Line(w.Paint(StatusLine(report), StatusColour(code)));
}

}  // namespace

std::string TextReport(const CheckReport& report, bool colour, const TextParts& parts) {
  std::string out;
  // The string is complete when the call returns, because the other overload finishes its Writer
  // before it ends.
  TextReport(
      report, colour, [&](std::string_view piece) { out += piece; }, parts);
  return out;
}

void TextReport(const CheckReport& report, bool colour, const std::function<void(std::string_view)>& write,
                const TextParts& parts) {
  Writer w(colour, write);
  if (parts.header) {
    std::vector<Row> head{{{"Folder"}, {Printable(report.folder)}}, {{"Catalogue"}, {Printable(report.catalogue)}}};
    std::string panels = Printable(report.panels);
    if (report.panelsListed) panels += " (" + std::to_string(report.programs.size()) + " programs)";
    head.push_back({{"Panels"}, {panels}});
    w.Table(head, "");
  }

  if (parts.summary) Summary(w, report);
  if (parts.summary && parts.accepted) AcceptedFindings(w, report);
  bool anyTable = false;

  if (parts.programs && report.panelsListed) {
    anyTable = true;
    w.Line();
    w.Heading("Programs");
    std::vector<Row> rows{{{"PROGRAM"}, {"COMPANY"}, {"COPYRIGHT"}, {"DESCRIPTION"}, {"FILEVERSION"}}};
    for (const auto& p : report.programs) {
      if (!p.readable) {
        // The reason is the last cell of a short row, so a long one runs on to the right without
        // widening the COMPANY column.
        rows.push_back({{Printable(p.name)}, {"cannot be read: " + Printable(p.error), kYellow}});
        continue;
      }
      rows.push_back({{Printable(p.name)},
                      {V(p.data.CompanyName)},
                      {V(p.data.LegalCopyright)},
                      {V(p.data.FileDescription)},
                      {V(p.data.FileVersion)}});
    }
    if (report.programs.empty()) rows.push_back({{"(no .exe files)", kYellow}});
    w.Table(rows, "  ");
  }

  if (parts.models && report.catalogueRead) {
    anyTable = true;
    w.Line();
    w.Heading("Models and versions");
    std::vector<Row> rows{{{"MODEL"}, {"SECTION"}, {"VERSION"}, {"SOFTWARE"}, {"VERFILE"}, {"PROGRAM"}}};
    for (const auto& m : report.models) {
      // Model and section are written on the model's first row only; the rows of its further
      // versions start with two empty cells. A model without versions still gets one row.
      Row first{{V(m.name)},
                {m.section.empty() ? "none" : Printable(m.section), m.section.empty() ? kYellow : nullptr}};
      if (m.versions.empty()) {
        first.push_back({"(no versions)", kYellow});
        rows.push_back(first);
      }
      for (const auto& v : m.versions) {
        // Compares addresses to find the first version, so `v` has to stay a reference into
        // m.versions; a copy would never match.
        Row row = &v == &m.versions.front() ? first : Row{{""}, {""}};
        row.push_back({V(v.label)});
        row.push_back({v.softwName ? V(*v.softwName) : "(none)", v.softwName ? nullptr : kYellow});
        row.push_back({v.verFile ? V(*v.verFile) : "(none)", v.verFile ? nullptr : kYellow});
        switch (v.status) {
          case VersionStatus::Found: row.push_back({Printable(v.program), kGreen}); break;
          case VersionStatus::NotFound: row.push_back({"none found", kYellow}); break;
          case VersionStatus::Unpaired: row.push_back({"not searched: lists stop short", kYellow}); break;
          case VersionStatus::NoPanels: row.push_back({"no panels folder", kRed}); break;
        }
        rows.push_back(std::move(row));
      }
    }
    if (report.models.empty()) rows.push_back({{"(no models)", kYellow}});
    w.Table(rows, "  ");

    bool anyCandidates = false;
    for (const auto& m : report.models) {
      if (!parts.passedOver) break;
      for (const auto& v : m.versions) {
        std::vector<Row> rows2;
        for (size_t c = 0; c < v.candidates.size(); ++c) {
          const ProgramInfo& program = report.programs[c];
          // The program that is started is not passed over. A version with no other candidates is
          // left without rows, and so without a title.
          if (v.candidates[c] == CandidateTest::Passed && program.name == v.program) continue;
          rows2.push_back(
              {{Printable(program.name)}, {TestName(v.candidates[c])}, {Explain(program, v.candidates[c], v)}});
        }
        if (rows2.empty()) continue;
        // The heading waits for the first version that has rows, so it does not stand over an
        // empty part.
        if (!anyCandidates) {
          w.Line();
          w.Heading("Programs passed over, and the first test each fails");
          anyCandidates = true;
        }
        w.Line("  " + Printable(m.name) + " " + Printable(v.label));
        w.Table(rows2, "    ");
      }
    }
  }

  if (!parts.summary) {
    // The findings after the tables, for the tool that shows a part of them.
    if (report.findings.size() > report.Accepted()) w.Line();
    Findings(w, report);
    if (parts.accepted) AcceptedFindings(w, report);
  } else if (anyTable) {
    // A long report ends where the terminal shows it: the status again.
    w.Line();
    const std::string where = report.findings.empty() ? "" : " (the findings are listed at the top)";
    w.Line(w.Paint(StatusLine(report) + where, StatusColour(report.ExitCode())));
  }
  // Has to stay the last step: it hands on what the Writer still holds, which for a short report
  // is all of it.
  w.Finish();
}
