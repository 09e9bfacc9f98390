#include "tools/verinfo/VersionJson.h"

#include <algorithm>
#include <array>
#include <optional>
#include <string_view>
#include <utility>
#include <variant>

#include "base/PlatformError.h"
#include "base/ReadFailure.h"
#include "base/Text.h"
#include "tools/common/JsonWriter.h"
#include "tools/common/TextColumns.h"
#include "versioninfo/VersionReading.h"

namespace {

using namespace std::string_view_literals;

// The fixed part's numbers, "2.1.5.7", into `out`.
void Dotted(const FixedFileInfo& fixed, std::u16string& out) {
  out.clear();
  for (const uint32_t part : {fixed.dwFileVersionMS >> 16, fixed.dwFileVersionMS & 0xFFFF, fixed.dwFileVersionLS >> 16,
                              fixed.dwFileVersionLS & 0xFFFF}) {
    if (!out.empty()) out += u'.';
    out += ToU16Unsigned(part);
  }
}

// The keys are the resource's own names in camelCase ("OriginalFilename" as Windows spells it),
// each with the comma before it and the colon after it, as the line has them.
using StringField = std::pair<std::string_view, std::u16string TEXEVersionData::*>;
constexpr std::array<StringField, 12> kStringFields{{
    {R"(,"companyName":)", &TEXEVersionData::CompanyName},
    {R"(,"fileDescription":)", &TEXEVersionData::FileDescription},
    {R"(,"fileVersion":)", &TEXEVersionData::FileVersion},
    {R"(,"internalName":)", &TEXEVersionData::InternalName},
    {R"(,"legalCopyright":)", &TEXEVersionData::LegalCopyright},
    {R"(,"legalTrademarks":)", &TEXEVersionData::LegalTrademarks},
    {R"(,"originalFilename":)", &TEXEVersionData::OriginalFileName},
    {R"(,"productName":)", &TEXEVersionData::ProductName},
    {R"(,"productVersion":)", &TEXEVersionData::ProductVersion},
    {R"(,"comments":)", &TEXEVersionData::Comments},
    {R"(,"privateBuild":)", &TEXEVersionData::PrivateBuild},
    {R"(,"specialBuild":)", &TEXEVersionData::SpecialBuild},
}};

void ClearStrings(TEXEVersionData& strings) {
  for (const auto& [key, field] : kStringFields) (strings.*field).clear();
}

// The words for a block whose strings cannot be read.
std::u16string UnreadableMessage(const std::u16string& message) {
  return message.empty() ? u"unreadable version block" : message;
}

}  // namespace

int VersionFileReport::ExitStatus() const {
  if (!readable) return 2;
  return error.empty() ? 0 : 1;
}

VersionFileReport ReadVersionFile(VersionSource& source, const std::u16string& fileName) {
  VersionFileReport report;
  ReadVersionFile(source, fileName, report);
  return report;
}

void VersionFileReport::Clear() {
  file.clear();
  readable = false;
  versionBlock = false;
  ClearStrings(strings);
  translation.clear();
  fixedFileVersion.clear();
  error.clear();
}

void ReadVersionFile(VersionSource& source, const std::u16string& fileName, VersionFileReport& report) {
  report.Clear();
  report.file = fileName;
  const VersionBlockRead read = source.ReadVersionBlock(fileName);
  if (const auto* failure = std::get_if<VersionReadFailure>(&read)) {
    // The system's words: missing, access denied, not a file... told apart from "no block"; for a
    // program held open by another, or not ours to read, what to do (as for a catalogue).
    report.error =
        WithReadFailureAdvice(failure->message.empty() ? u"the file cannot be read" : failure->message, failure->code);
    return;
  }
  report.readable = true;
  const auto* block = std::get_if<VersionBlock>(&read);
  if (block == nullptr) {
    report.error = u"no version block";
    return;
  }
  report.versionBlock = true;
  // The translation is read once, for the strings and for its key.
  const std::optional<TLandCodepage> first = block->FirstTranslation();
  try {
    if (first) {
      VersionStrings(*block, *first, report.strings);
    } else {
      report.error = UnreadableMessage(block->NotFoundMessage());
    }
  } catch (const PlatformError& e) {
    ClearStrings(report.strings);
    report.error = UnreadableMessage(e.Message());
  }
  if (const std::optional<FixedFileInfo> fixed = block->FixedPart()) Dotted(*fixed, report.fixedFileVersion);
  if (first) {
    const std::array<char16_t, 8> key = TranslationKeyDigits(*first);
    report.translation.assign(key.begin(), key.end());
  }
}

void AppendVersionJsonLine(std::string& out, const VersionFileReport& report) {
  // The line's shape never changes, so it is laid out here with its keys as they are written;
  // only the values go through the writer's quoting. One line per file of many thousands.
  const auto stringOrNull = [&out](std::u16string_view value) {
    if (value.empty()) {
      out += "null"sv;
    } else {
      JsonWriter::AppendQuoted(out, value);
    }
  };
  out += R"({"file":)"sv;
  JsonWriter::AppendQuoted(out, report.file);
  out += report.readable ? R"(,"readable":true)"sv : R"(,"readable":false)"sv;
  out += report.versionBlock ? R"(,"versionBlock":true)"sv : R"(,"versionBlock":false)"sv;
  // Most files of a system folder have no block: their twelve empty strings are one piece.
  static const std::string kAllEmpty = [] {
    std::string fields;
    for (const auto& [key, field] : kStringFields) {
      fields += key;
      fields += R"("")";
    }
    return fields;
  }();
  const bool allEmpty = std::all_of(kStringFields.begin(), kStringFields.end(),
                                    [&report](const StringField& f) { return (report.strings.*f.second).empty(); });
  if (allEmpty) {
    out += kAllEmpty;
  } else {
    for (const auto& [key, field] : kStringFields) {
      out += key;
      JsonWriter::AppendQuoted(out, report.strings.*field);
    }
  }
  out += R"(,"translation":)"sv;
  stringOrNull(report.translation);
  out += R"(,"fixedFileVersion":)"sv;
  stringOrNull(report.fixedFileVersion);
  out += R"(,"error":)"sv;
  stringOrNull(report.error);
  out += "}\n"sv;
}

std::string VersionJsonLine(const VersionFileReport& report) {
  std::string line;
  AppendVersionJsonLine(line, report);
  line.pop_back();  // the writer's line break
  return line;
}

std::string VersionJsonLine(VersionSource& source, const std::u16string& fileName) {
  return VersionJsonLine(ReadVersionFile(source, fileName));
}

std::string VersionTable(const std::vector<VersionFileReport>& reports) {
  // An empty string still has to show in its column.
  const auto cell = [](const std::u16string& text) { return text.empty() ? std::string("\"\"") : Printable(text); };
  std::vector<std::vector<std::string>> rows = {
      {"FILE", "COMPANY", "COPYRIGHT", "DESCRIPTION", "FILEVERSION", "FIXED", "NOTE"}};
  for (const VersionFileReport& r : reports) {
    if (!r.versionBlock) {
      rows.push_back({Printable(r.file), "-", "-", "-", "-", "-", Printable(r.error)});
      continue;
    }
    const TEXEVersionData& s = r.strings;
    rows.push_back({Printable(r.file), cell(s.CompanyName), cell(s.LegalCopyright), cell(s.FileDescription),
                    cell(s.FileVersion), r.fixedFileVersion.empty() ? "-" : Printable(r.fixedFileVersion),
                    Printable(r.error)});
  }
  return AlignedColumns(rows);
}
