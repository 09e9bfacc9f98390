#include <cstdio>
#include <functional>
#include <string_view>
#include <vector>

#include "base/Text.h"
#include "tools/panelcheck/ReportWriters.h"

namespace {

// A small writer that keeps commas and indentation right; the document is written in one pass,
// handed to `sink` in pieces, so a large report is never held whole.
class JsonWriter {
 public:
  explicit JsonWriter(const std::function<void(std::string_view)>& sink) : sink_(sink) {}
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
  // A lone surrogate (a file name's byte that is not UTF-8, see FromFileSystemName) has no UTF-8
  // form: it goes out as its \u escape, so the exact name survives.
  void String(std::u16string_view value) {
    Separate();
    out_ += '"';
    size_t run = 0;
    for (size_t i = 0; i <= value.size(); ++i) {
      const bool end = i == value.size();
      const char16_t c = end ? 0 : value[i];
      const bool high = c >= 0xD800 && c <= 0xDBFF;
      const bool low = c >= 0xDC00 && c <= 0xDFFF;
      if (high && i + 1 < value.size() && value[i + 1] >= 0xDC00 && value[i + 1] <= 0xDFFF) {
        ++i;
        continue;
      }
      if (!end && !high && !low) continue;
      QuoteBody(ToUtf8(value.substr(run, i - run)));
      if (!end) {
        char escaped[8];
        std::snprintf(escaped, sizeof escaped, "\\u%04X", static_cast<unsigned>(c));
        out_ += escaped;
      }
      run = i + 1;
    }
    out_ += '"';
    Spill();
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
  void Finish() {
    out_ += '\n';
    sink_(out_);
    out_.clear();
  }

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
    QuoteBody(text);
    out_ += '"';
  }
  void Spill() {
    if (out_.size() < kSpillSize) return;
    sink_(out_);
    out_.clear();
  }
  void QuoteBody(std::string_view text) {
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
  }

  static constexpr size_t kSpillSize = size_t{64} * 1024;
  const std::function<void(std::string_view)>& sink_;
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

void Candidate(JsonWriter& w, const ProgramInfo& p, CandidateTest result, const VersionReport& v) {
  w.BeginObject();
  Field(w, "program", p.name);
  w.Key("result");
  w.String(FromUtf8(TestName(result)));
  w.Key("chosen");
  w.Bool(result == CandidateTest::Passed && p.name == v.program);
  // The values the failing test compared.
  switch (result) {
    case CandidateTest::Maker:
      Field(w, "companyName", p.data.CompanyName);
      Field(w, "legalCopyright", p.data.LegalCopyright);
      break;
    case CandidateTest::Name:
      Field(w, "fileDescription", p.data.FileDescription);
      Field(w, "softwName", v.softwName.value_or(u""));
      break;
    case CandidateTest::Version:
      Field(w, "fileVersion", p.data.FileVersion);
      Field(w, "compared", std::u16string_view(p.data.FileVersion).substr(0, 5));
      Field(w, "verFile", v.verFile.value_or(u""));
      break;
    case CandidateTest::Unreadable:
      Field(w, "error", p.error);
      break;
    case CandidateTest::Passed:
      break;
  }
  w.EndObject();
}

}  // namespace

std::string JsonReport(const CheckReport& report) {
  std::string out;
  JsonReport(report, [&](std::string_view piece) { out += piece; });
  return out;
}

void JsonReport(const CheckReport& report, const std::function<void(std::string_view)>& write) {
  JsonWriter w(write);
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
  w.Finish();
}
