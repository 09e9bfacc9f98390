#include "tools/verinfo/VersionJson.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <optional>
#include <utility>
#include <variant>

#include "base/PlatformError.h"
#include "base/Text.h"
#include "tools/common/JsonWriter.h"
#include "tools/common/TextColumns.h"
#include "versioninfo/VersionReading.h"

namespace {

// The fixed part's numbers, "2.1.5.7", into `out`.
void Dotted(const FixedFileInfo& fixed, std::u16string& out) {
  char text[64];
  const int length = std::snprintf(text, sizeof text, "%u.%u.%u.%u", unsigned(fixed.dwFileVersionMS >> 16),
                                   unsigned(fixed.dwFileVersionMS & 0xFFFF), unsigned(fixed.dwFileVersionLS >> 16),
                                   unsigned(fixed.dwFileVersionLS & 0xFFFF));
  out.assign(text, text + std::max(length, 0));  // digits and dots: ASCII
}

// The keys are the resource's own names in camelCase ("OriginalFilename" as Windows spells it).
using StringField = std::pair<const char*, std::u16string TEXEVersionData::*>;
constexpr std::array<StringField, 12> kStringFields{{
    {"companyName", &TEXEVersionData::CompanyName},
    {"fileDescription", &TEXEVersionData::FileDescription},
    {"fileVersion", &TEXEVersionData::FileVersion},
    {"internalName", &TEXEVersionData::InternalName},
    {"legalCopyright", &TEXEVersionData::LegalCopyright},
    {"legalTrademarks", &TEXEVersionData::LegalTrademarks},
    {"originalFilename", &TEXEVersionData::OriginalFileName},
    {"productName", &TEXEVersionData::ProductName},
    {"productVersion", &TEXEVersionData::ProductVersion},
    {"comments", &TEXEVersionData::Comments},
    {"privateBuild", &TEXEVersionData::PrivateBuild},
    {"specialBuild", &TEXEVersionData::SpecialBuild},
}};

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
  for (const auto& [key, field] : kStringFields) (strings.*field).clear();
  translation.clear();
  fixedFileVersion.clear();
  error.clear();
}

void ReadVersionFile(VersionSource& source, const std::u16string& fileName, VersionFileReport& report) {
  report.Clear();
  report.file = fileName;
  const VersionBlockRead read = source.ReadVersionBlock(fileName);
  if (const auto* failure = std::get_if<VersionReadFailure>(&read)) {
    // The system's words: missing, access denied, not a file... told apart from "no block".
    report.error = failure->message.empty() ? u"the file cannot be read" : failure->message;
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
    for (const auto& [key, field] : kStringFields) (report.strings.*field).clear();
    report.error = UnreadableMessage(e.Message());
  }
  if (const std::optional<FixedFileInfo> fixed = block->FixedPart()) Dotted(*fixed, report.fixedFileVersion);
  if (first) {
    const std::array<char16_t, 8> key = TranslationKeyDigits(*first);
    report.translation.assign(key.begin(), key.end());
  }
}

void AppendVersionJsonLine(std::string& out, const VersionFileReport& report) {
  JsonWriter json([&out](std::string_view piece) { out += piece; }, JsonEscapes::Full, JsonLayout::OneLine);
  json.BeginObject();
  json.Field("file", report.file);
  json.Key("readable");
  json.Bool(report.readable);
  json.Key("versionBlock");
  json.Bool(report.versionBlock);
  for (const auto& [key, field] : kStringFields) json.Field(key, report.strings.*field);
  json.FieldOrNull("translation", report.translation);
  json.FieldOrNull("fixedFileVersion", report.fixedFileVersion);
  json.FieldOrNull("error", report.error);
  json.EndObject();
  json.Finish();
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
