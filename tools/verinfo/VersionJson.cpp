#include "tools/verinfo/VersionJson.h"

#include <cstdio>
#include <cstring>
#include <optional>
#include <variant>
#include <vector>

#include "base/PlatformError.h"
#include "base/Text.h"
#include "versioninfo/VersionReading.h"

namespace {

bool IsHigh(char16_t c) { return c >= 0xD800 && c <= 0xDBFF; }
bool IsLow(char16_t c) { return c >= 0xDC00 && c <= 0xDFFF; }

void AppendEscape(std::string& out, unsigned value) {
  char escape[8];
  std::snprintf(escape, sizeof escape, "\\u%04X", value);
  out += escape;
}

}  // namespace

std::string JsonQuote(std::u16string_view text) {
  std::string out = "\"";
  out.reserve(text.size() + 2);
  for (size_t i = 0; i < text.size(); ++i) {
    const char16_t c = text[i];
    switch (c) {
      case u'"': out += "\\\""; continue;
      case u'\\': out += "\\\\"; continue;
      case u'\n': out += "\\n"; continue;
      case u'\r': out += "\\r"; continue;
      case u'\t': out += "\\t"; continue;
      case u'\b': out += "\\b"; continue;
      case u'\f': out += "\\f"; continue;
      default: break;
    }
    if (c >= 0x20 && c < 0x80) {
      out += static_cast<char>(c);  // ASCII, most of every line: no conversion
    } else if (IsHigh(c) && i + 1 < text.size() && IsLow(text[i + 1])) {
      out += ToUtf8(text.substr(i, 2));
      ++i;
    } else if (c < 0x20 || IsHigh(c) || IsLow(c)) {
      // A control character, or a lone surrogate (not representable in UTF-8): the escape keeps
      // the exact code unit.
      AppendEscape(out, c);
    } else {
      out += ToUtf8(text.substr(i, 1));
    }
  }
  out += '"';
  return out;
}

std::string VersionJsonLine(VersionSource& source, const std::u16string& fileName) {
  TEXEVersionData data;
  std::optional<std::u16string> error;
  std::optional<FixedFileInfo> fixed;
  std::string translation;
  // One read of the block answers the whole line: a file rewritten meanwhile gives one state of
  // it, never a mix of two.
  const VersionBlockRead read = source.ReadVersionBlock(fileName);
  if (std::holds_alternative<NoVersionBlock>(read)) {
    error = u"no version block";
  } else if (const auto* failure = std::get_if<VersionReadFailure>(&read)) {
    // The system's words: missing, access denied, not a file... told apart from "no block".
    error = failure->message.empty() ? u"the file cannot be read" : failure->message;
  } else if (const auto* block = std::get_if<VersionBlock>(&read)) {
    try {
      data = VersionStrings(*block);
    } catch (const PlatformError& e) {
      error = e.Message().empty() ? u"unreadable version block" : e.Message();
    }
    fixed = block->FixedPart();
    if (const std::optional<TLandCodepage> first = block->FirstTranslation())
      translation = ToUtf8(TranslationKey(*first));
  }

  std::string out = "{\"file\":" + JsonQuote(fileName);
  const std::pair<const char*, const std::u16string*> fields[] = {
      {"CompanyName", &data.CompanyName},           {"FileDescription", &data.FileDescription},
      {"FileVersion", &data.FileVersion},           {"InternalName", &data.InternalName},
      {"LegalCopyright", &data.LegalCopyright},     {"LegalTrademarks", &data.LegalTrademarks},
      {"OriginalFileName", &data.OriginalFileName}, {"ProductName", &data.ProductName},
      {"ProductVersion", &data.ProductVersion},     {"Comments", &data.Comments},
      {"PrivateBuild", &data.PrivateBuild},         {"SpecialBuild", &data.SpecialBuild},
  };
  for (const auto& [name, value] : fields) out += std::string(",\"") + name + "\":" + JsonQuote(*value);
  out += ",\"translation\":\"" + translation + "\"";
  std::string version;
  if (fixed) {
    char text[64];
    std::snprintf(text, sizeof text, "%u.%u.%u.%u", unsigned(fixed->dwFileVersionMS >> 16),
                  unsigned(fixed->dwFileVersionMS & 0xFFFF), unsigned(fixed->dwFileVersionLS >> 16),
                  unsigned(fixed->dwFileVersionLS & 0xFFFF));
    version = text;
  }
  out += ",\"fileVersion\":\"" + version + "\"";
  if (error) out += ",\"error\":" + JsonQuote(*error);
  out += '}';
  return out;
}
