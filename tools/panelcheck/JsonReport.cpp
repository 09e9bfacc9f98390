/*
 * Streams a CheckReport as one JSON object through a JsonWriter, which passes its text to the
 * caller's callback; the overload that returns a string only collects those pieces. The object
 * holds the paths, then the programs, the models with their versions and candidates, the findings,
 * and a summary. The writer is driven in document order: a Key call is followed by exactly one
 * value, and each Begin needs its matching End before the next sibling starts. Candidates are
 * stored by position only, so they are joined to report.programs while writing.
 */
#include <functional>
#include <string_view>

#include "tools/common/JsonWriter.h"
#include "tools/panelcheck/ReportWriters.h"
#include "tools/panelcheck/SiteOutcome.h"

namespace {

void Strings(JsonWriter& w, const TEXEVersionData& d) {
  w.Field("companyName", d.CompanyName);
  w.Field("legalCopyright", d.LegalCopyright);
  w.Field("fileDescription", d.FileDescription);
  w.Field("fileVersion", d.FileVersion);
}

// The catalogue's line, from 1, or null.
void Line(JsonWriter& w, size_t line) {
  w.Key("line");
  if (line == 0) {
    w.Null();
  } else {
    w.Number(static_cast<long long>(line));
  }
}

const char* StatusName(VersionStatus status) {
  switch (status) {
    case VersionStatus::Found: return "found";
    case VersionStatus::NotFound: return "not-found";
    case VersionStatus::Unpaired: return "unpaired";
    case VersionStatus::NoPanels: return "no-panels";
  }
  return "unknown";
}

// Writes one program's result in one version's search. The keys after "chosen" depend on which
// test failed, so a reader of the JSON must look at "result" before expecting them.
void Candidate(JsonWriter& w, const ProgramInfo& p, CandidateTest result, const VersionReport& v) {
  w.BeginObject();
  w.Field("program", p.name);
  w.Key("result");
  w.Text(TestName(result));
  w.Key("chosen");
  // Passing is not enough to be chosen, as more than one program can pass. If two do, only the one
  // whose name is in v.program gets true.
  w.Bool(result == CandidateTest::Passed && p.name == v.program);
  // The values the failing test compared.
  switch (result) {
    case CandidateTest::Maker:
      w.Field("companyName", p.data.CompanyName);
      w.Field("legalCopyright", p.data.LegalCopyright);
      break;
    case CandidateTest::Name:
      w.Field("fileDescription", p.data.FileDescription);
      // An absent list entry appears as an empty string here, while the version object writes null
      // for it.
      w.Field("softwName", v.softwName.value_or(u""));
      break;
    case CandidateTest::Version:
      w.Field("fileVersion", p.data.FileVersion);
      w.Field("compared", std::u16string_view(p.data.FileVersion).substr(0, 5));
      w.Field("verFile", v.verFile.value_or(u""));
      break;
    case CandidateTest::Unreadable: w.Field("error", p.error); break;
    case CandidateTest::Passed: break;
  }
  w.EndObject();
}

}  // namespace

std::string JsonReport(const CheckReport& report) {
  std::string out;
  JsonReport(report, [&](std::string_view piece) { out += piece; });
  return out;
}

// The order of the calls below is the order of the keys in the output.
void JsonReport(const CheckReport& report, const std::function<void(std::string_view)>& write) {
  JsonWriter w(write);
  w.BeginObject();
  w.Field("folder", report.folder);
  w.Field("catalogue", report.catalogue);
  w.Field("panels", report.panels);
  // Lets a reader tell a folder that was listed and held no programs from one that could not be
  // listed; "programs" may be empty in both cases.
  w.Key("panelsListed");
  w.Bool(report.panelsListed);

  w.Key("programs");
  w.BeginArray();
  for (const auto& p : report.programs) {
    w.BeginObject();
    w.Field("name", p.name);
    w.Field("path", p.path);
    w.Key("readable");
    w.Bool(p.readable);
    w.FieldOrNull("error", p.error);
    Strings(w, p.data);
    w.EndObject();
  }
  w.EndArray();

  w.Key("models");
  w.BeginArray();
  for (const auto& m : report.models) {
    w.BeginObject();
    w.Field("name", m.name);
    w.FieldOrNull("section", m.section);
    Line(w, m.line);
    w.Key("versions");
    w.BeginArray();
    for (const auto& v : m.versions) {
      w.BeginObject();
      w.Key("index");
      w.Number(static_cast<long long>(v.index));
      w.Field("label", v.label);
      Line(w, v.line);
      // Null means that the list stops short at this version; an entry that is present but blank
      // is written as an empty string.
      w.Key("softwName");
      v.softwName ? w.String(*v.softwName) : w.Null();
      w.Key("verFile");
      v.verFile ? w.String(*v.verFile) : w.Null();
      w.Key("status");
      w.Text(StatusName(v.status));
      w.FieldOrNull("program", v.program);
      w.FieldOrNull("programPath", v.programPath);
      w.Key("candidates");
      w.BeginArray();
      // Entry c belongs to report.programs[c], so candidates must never be longer than programs,
      // nor may programs be reordered after the search. A version without candidates gets an empty
      // array.
      for (size_t c = 0; c < v.candidates.size(); ++c) Candidate(w, report.programs[c], v.candidates[c], v);
      w.EndArray();
      w.EndObject();
    }
    w.EndArray();
    w.EndObject();
  }
  w.EndArray();

  w.Key("findings");
  w.BeginArray();
  for (const auto& f : report.findings) {
    w.BeginObject();
    w.Key("severity");
    // Error and CatalogueError both become "error", so the severity alone does not tell a folder
    // problem from a catalogue one; "code" does.
    w.String(IsError(f.severity) ? u"error" : u"warning");
    w.Key("code");
    w.Text(f.code);
    w.Field("message", f.message);
    w.FieldOrNull("section", f.section);
    w.FieldOrNull("key", f.key);
    w.FieldOrNull("model", f.model);
    w.FieldOrNull("version", f.version);
    w.FieldOrNull("program", f.program);
    Line(w, f.line);
    w.Key("accepted");
    w.Bool(f.accepted);
    w.Key("names");
    // Null rather than an empty array when the message has no list behind it.
    if (f.names.empty()) {
      w.Null();
    } else {
      w.BeginArray();
      for (const auto& name : f.names) w.String(name);
      w.EndArray();
    }
    w.EndObject();
  }
  w.EndArray();

  w.Key("summary");
  w.BeginObject();
  const SiteCounts site = CountSite(report);
  w.Key("models");
  w.Number(static_cast<long long>(site.models));
  w.Key("versions");
  w.Number(static_cast<long long>(site.versions));
  w.Key("versionsWithProgram");
  w.Number(static_cast<long long>(site.Versions(VersionOutcome::Starts)));
  w.Key("versionsMayStartAnother");
  w.Number(static_cast<long long>(site.Versions(VersionOutcome::MayStartAnother)));
  w.Key("versionsStartingNothing");
  w.Number(static_cast<long long>(site.Versions(VersionOutcome::StartsNothing)));
  w.Key("programs");
  // Counts each program in the report, also those that could not be read.
  w.Number(static_cast<long long>(report.programs.size()));
  w.Key("warnings");
  // With three warnings of which one is accepted, this gives 2, although "findings" above still
  // lists all three. The accepted one shows up under "accepted".
  w.Number(static_cast<long long>(report.Count(Severity::Warning)));
  w.Key("errors");
  w.Number(static_cast<long long>(report.Errors()));
  w.Key("accepted");
  w.Number(static_cast<long long>(report.Accepted()));
  w.Key("exitCode");
  w.Number(report.ExitCode());
  w.EndObject();
  w.EndObject();
  // Comes last, once the outermost object has been closed.
  w.Finish();
}
