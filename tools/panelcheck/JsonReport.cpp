#include <cstdio>
#include <string_view>
#include <vector>

#include "base/Text.h"
#include "tools/panelcheck/ReportWriters.h"

namespace {

// A small writer that keeps commas and indentation right; the document is built in one pass.
class JsonWriter {
 public:
  void BeginObject() { Open('{'); }
  void EndObject() { Close('}'); }
  void BeginArray() { Open('['); }
  void EndArray() { Close(']'); }
  void Key(std::string_view key) {
    Separate();
    Quote(key);
    out_ += ": ";
    afterKey_ = true;
  }
  void String(std::u16string_view value) {
    Separate();
    Quote(ToUtf8(value));
  }
  void Number(long long value) {
    Separate();
    out_ += std::to_string(value);
  }
  void Bool(bool value) {
    Separate();
    out_ += value ? "true" : "false";
  }
  void Null() {
    Separate();
    out_ += "null";
  }
  std::string Take() { return std::move(out_) + "\n"; }

 private:
  void Open(char c) {
    Separate();
    out_ += c;
    first_.push_back(true);
  }
  void Close(char c) {
    const bool empty = first_.back();
    first_.pop_back();
    if (!empty) NewLine();
    out_ += c;
  }
  void Separate() {
    if (afterKey_) {
      afterKey_ = false;
      return;
    }
    if (first_.empty()) return;
    if (!first_.back()) out_ += ',';
    first_.back() = false;
    NewLine();
  }
  void NewLine() {
    out_ += '\n';
    out_.append(first_.size() * 2, ' ');
  }
  void Quote(std::string_view text) {
    out_ += '"';
    for (char c : text) {
      const auto u = static_cast<unsigned char>(c);
      switch (c) {
        case '"': out_ += "\\\""; break;
        case '\\': out_ += "\\\\"; break;
        case '\n': out_ += "\\n"; break;
        case '\r': out_ += "\\r"; break;
        case '\t': out_ += "\\t"; break;
        case '\b': out_ += "\\b"; break;
        case '\f': out_ += "\\f"; break;
        default:
          if (u < 0x20 || u == 0x7F) {
            char escaped[8];
            std::snprintf(escaped, sizeof escaped, "\\u%04x", u);
            out_ += escaped;
          } else {
            out_ += c;
          }
      }
    }
    out_ += '"';
  }

  std::string out_;
  std::vector<bool> first_;
  bool afterKey_ = false;
};

void Field(JsonWriter& w, std::string_view key, std::u16string_view value) {
  w.Key(key);
  w.String(value);
}

void OptionalField(JsonWriter& w, std::string_view key, const std::u16string& value) {
  w.Key(key);
  if (value.empty()) {
    w.Null();
  } else {
    w.String(value);
  }
}

void Strings(JsonWriter& w, const TEXEVersionData& d) {
  Field(w, "companyName", d.CompanyName);
  Field(w, "legalCopyright", d.LegalCopyright);
  Field(w, "fileDescription", d.FileDescription);
  Field(w, "fileVersion", d.FileVersion);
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

void Candidate(JsonWriter& w, const CandidateReport& c, const VersionReport& v) {
  w.BeginObject();
  Field(w, "program", c.program);
  w.Key("result");
  w.String(FromUtf8(TestName(c.result)));
  w.Key("chosen");
  w.Bool(c.result == CandidateTest::Passed && c.program == v.program);
  // The values the failing test compared.
  switch (c.result) {
    case CandidateTest::Maker:
      Field(w, "companyName", c.data.CompanyName);
      Field(w, "legalCopyright", c.data.LegalCopyright);
      break;
    case CandidateTest::Name:
      Field(w, "fileDescription", c.data.FileDescription);
      Field(w, "softwName", v.softwName.value_or(u""));
      break;
    case CandidateTest::Version:
      Field(w, "fileVersion", c.data.FileVersion);
      Field(w, "compared", std::u16string_view(c.data.FileVersion).substr(0, 5));
      Field(w, "verFile", v.verFile.value_or(u""));
      break;
    case CandidateTest::Unreadable:
      Field(w, "error", c.error);
      break;
    case CandidateTest::Passed:
      break;
  }
  w.EndObject();
}

}  // namespace

std::string JsonReport(const CheckReport& report) {
  JsonWriter w;
  w.BeginObject();
  Field(w, "folder", report.folder);
  Field(w, "catalogue", report.catalogue);
  Field(w, "panels", report.panels);
  w.Key("panelsListed");
  w.Bool(report.panelsListed);

  w.Key("programs");
  w.BeginArray();
  for (const auto& p : report.programs) {
    w.BeginObject();
    Field(w, "name", p.name);
    Field(w, "path", p.path);
    w.Key("readable");
    w.Bool(p.readable);
    OptionalField(w, "error", p.error);
    Strings(w, p.data);
    w.EndObject();
  }
  w.EndArray();

  w.Key("models");
  w.BeginArray();
  for (const auto& m : report.models) {
    w.BeginObject();
    Field(w, "name", m.name);
    OptionalField(w, "section", m.section);
    w.Key("versions");
    w.BeginArray();
    for (const auto& v : m.versions) {
      w.BeginObject();
      w.Key("index");
      w.Number(static_cast<long long>(v.index));
      Field(w, "label", v.label);
      w.Key("softwName");
      v.softwName ? w.String(*v.softwName) : w.Null();
      w.Key("verFile");
      v.verFile ? w.String(*v.verFile) : w.Null();
      w.Key("status");
      w.String(FromUtf8(StatusName(v.status)));
      OptionalField(w, "program", v.program);
      OptionalField(w, "programPath", v.programPath);
      w.Key("candidates");
      w.BeginArray();
      for (const auto& c : v.candidates) Candidate(w, c, v);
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
    w.String(f.severity == Severity::Error ? u"error" : u"warning");
    w.Key("code");
    w.String(FromUtf8(f.code));
    Field(w, "message", f.message);
    OptionalField(w, "section", f.section);
    OptionalField(w, "key", f.key);
    OptionalField(w, "model", f.model);
    OptionalField(w, "version", f.version);
    OptionalField(w, "program", f.program);
    w.EndObject();
  }
  w.EndArray();

  w.Key("summary");
  w.BeginObject();
  size_t versions = 0;
  size_t found = 0;
  for (const auto& m : report.models) {
    versions += m.versions.size();
    for (const auto& v : m.versions) found += v.status == VersionStatus::Found ? 1 : 0;
  }
  w.Key("models");
  w.Number(static_cast<long long>(report.models.size()));
  w.Key("versions");
  w.Number(static_cast<long long>(versions));
  w.Key("versionsWithProgram");
  w.Number(static_cast<long long>(found));
  w.Key("programs");
  w.Number(static_cast<long long>(report.programs.size()));
  w.Key("warnings");
  w.Number(static_cast<long long>(report.Count(Severity::Warning)));
  w.Key("errors");
  w.Number(static_cast<long long>(report.Count(Severity::Error)));
  w.Key("exitCode");
  w.Number(report.ExitCode());
  w.EndObject();
  w.EndObject();
  return w.Take();
}
