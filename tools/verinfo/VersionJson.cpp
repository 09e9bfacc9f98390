#include "tools/verinfo/VersionJson.h"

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

std::u16string Dotted(const FixedFileInfo& fixed) {
  char text[64];
  std::snprintf(text, sizeof text, "%u.%u.%u.%u", unsigned(fixed.dwFileVersionMS >> 16),
                unsigned(fixed.dwFileVersionMS & 0xFFFF), unsigned(fixed.dwFileVersionLS >> 16),
                unsigned(fixed.dwFileVersionLS & 0xFFFF));
  return FromUtf8(text);
}

// The keys are the resource's own names in camelCase ("OriginalFilename" as Windows spells it).
std::vector<std::pair<const char*, const std::u16string*>> StringFields(const TEXEVersionData& data) {
  return {
      {"companyName", &data.CompanyName},           {"fileDescription", &data.FileDescription},
      {"fileVersion", &data.FileVersion},           {"internalName", &data.InternalName},
      {"legalCopyright", &data.LegalCopyright},     {"legalTrademarks", &data.LegalTrademarks},
      {"originalFilename", &data.OriginalFileName}, {"productName", &data.ProductName},
      {"productVersion", &data.ProductVersion},     {"comments", &data.Comments},
      {"privateBuild", &data.PrivateBuild},         {"specialBuild", &data.SpecialBuild},
  };
}

}  // namespace

int VersionFileReport::ExitStatus() const {
  if (!readable) return 2;
  return error.empty() ? 0 : 1;
}

VersionFileReport ReadVersionFile(VersionSource& source, const std::u16string& fileName) {
  VersionFileReport report;
  report.file = fileName;
  const VersionBlockRead read = source.ReadVersionBlock(fileName);
  if (const auto* failure = std::get_if<VersionReadFailure>(&read)) {
    // The system's words: missing, access denied, not a file... told apart from "no block".
    report.error = failure->message.empty() ? u"the file cannot be read" : failure->message;
    return report;
  }
  report.readable = true;
  const auto* block = std::get_if<VersionBlock>(&read);
  if (block == nullptr) {
    report.error = u"no version block";
    return report;
  }
  report.versionBlock = true;
  try {
    report.strings = VersionStrings(*block);
  } catch (const PlatformError& e) {
    report.error = e.Message().empty() ? u"unreadable version block" : e.Message();
  }
  if (const std::optional<FixedFileInfo> fixed = block->FixedPart()) report.fixedFileVersion = Dotted(*fixed);
  if (const std::optional<TLandCodepage> first = block->FirstTranslation()) report.translation = TranslationKey(*first);
  return report;
}

void AppendVersionJsonLine(std::string& out, const VersionFileReport& report) {
  JsonWriter json([&out](std::string_view piece) { out += piece; }, JsonEscapes::Full, JsonLayout::OneLine);
  json.BeginObject();
  json.Field("file", report.file);
  json.Key("readable");
  json.Bool(report.readable);
  json.Key("versionBlock");
  json.Bool(report.versionBlock);
  for (const auto& [key, value] : StringFields(report.strings)) json.Field(key, *value);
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
