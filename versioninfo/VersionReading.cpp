#include "versioninfo/VersionReading.h"

#include <array>
#include <variant>

#include "base/PlatformError.h"
#include "base/Text.h"

namespace {

using Field = std::u16string TEXEVersionData::*;
struct StringField {
  const char16_t* name;
  Field field;
};
constexpr std::array<StringField, 12> kStringFields{{
    {u"\\CompanyName", &TEXEVersionData::CompanyName},
    {u"\\FileDescription", &TEXEVersionData::FileDescription},
    {u"\\FileVersion", &TEXEVersionData::FileVersion},
    {u"\\InternalName", &TEXEVersionData::InternalName},
    {u"\\LegalCopyright", &TEXEVersionData::LegalCopyright},
    {u"\\LegalTrademarks", &TEXEVersionData::LegalTrademarks},
    {u"\\OriginalFileName", &TEXEVersionData::OriginalFileName},
    {u"\\ProductName", &TEXEVersionData::ProductName},
    {u"\\ProductVersion", &TEXEVersionData::ProductVersion},
    {u"\\Comments", &TEXEVersionData::Comments},
    {u"\\PrivateBuild", &TEXEVersionData::PrivateBuild},
    {u"\\SpecialBuild", &TEXEVersionData::SpecialBuild},
}};

std::u16string FormatFileVersion(const FixedFileInfo& fixed, char16_t prefix) {
  const uint32_t ms = fixed.dwFileVersionMS, ls = fixed.dwFileVersionLS;
  return std::u16string(1, prefix) + ToU16Unsigned(ms >> 16) + u"." + ToU16Unsigned(ms & 0xFFFF) + u"." +
         ToU16Unsigned(ls >> 16) + u" build " + ToU16Unsigned(ls & 0xFFFF);
}

}  // namespace

TEXEVersionData VersionStrings(const VersionBlock& block) {
  const std::optional<TLandCodepage> first = block.FirstTranslation();
  // A table too short for one entry reads as a missing one.
  if (!first) throw PlatformError(block.NotFoundMessage());
  std::u16string path = u"\\StringFileInfo\\" + TranslationKey(*first);
  const size_t tableEnd = path.size();
  TEXEVersionData result;
  for (const StringField& f : kStringFields) {
    path.replace(tableEnd, std::u16string::npos, f.name);
    result.*f.field = block.Text(path);
  }
  return result;
}

TEXEVersionData GetEXEVersionData(VersionSource& source, const std::u16string& FileName) {
  const VersionBlockRead read = source.ReadVersionBlock(FileName);
  if (const auto* failure = std::get_if<VersionReadFailure>(&read)) throw PlatformError(failure->message);
  if (const auto* block = std::get_if<VersionBlock>(&read)) return VersionStrings(*block);
  return {};
}

std::u16string FileVersion(VersionSource& source, const std::u16string& FileName, char16_t prefix,
                           std::optional<FixedFileInfo>* fixed) {
  if (fixed) fixed->reset();
  const VersionBlockRead read = source.ReadVersionBlock(FileName);
  const auto* block = std::get_if<VersionBlock>(&read);
  const std::optional<FixedFileInfo> info = block ? block->FixedPart() : std::nullopt;
  if (!info) return {};
  if (fixed) *fixed = info;
  return FormatFileVersion(*info, prefix);
}
