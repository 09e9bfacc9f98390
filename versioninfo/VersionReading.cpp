/*
 * Turns a file's version block into the twelve strings or into one formatted version number. Both
 * file-level functions ask the source for a single read and take their answer from the block it
 * returned. The strings go through the block's first translation, which selects the string table
 * to read, while the version number comes from the binary fixed part and needs no translation. An
 * unreadable file makes the strings throw, but leaves the version number empty.
 */
#include "versioninfo/VersionReading.h"

#include <algorithm>
#include <array>
#include <string_view>
#include <variant>

#include "base/PlatformError.h"
#include "base/Text.h"

namespace {

using Field = std::u16string TEXEVersionData::*;
// The twelve strings' names in their string table, and where each goes.
constexpr std::array<std::u16string_view, 12> kStringNames{
    u"CompanyName",      u"FileDescription", u"FileVersion",    u"InternalName", u"LegalCopyright", u"LegalTrademarks",
    u"OriginalFileName", u"ProductName",     u"ProductVersion", u"Comments",     u"PrivateBuild",   u"SpecialBuild",
};
// Paired with kStringNames by index, so both arrays must keep the same order. Every entry has the
// same type, so the compiler would accept a swap that puts a text in the wrong field.
constexpr std::array<Field, 12> kStringFields{
    &TEXEVersionData::CompanyName,      &TEXEVersionData::FileDescription, &TEXEVersionData::FileVersion,
    &TEXEVersionData::InternalName,     &TEXEVersionData::LegalCopyright,  &TEXEVersionData::LegalTrademarks,
    &TEXEVersionData::OriginalFileName, &TEXEVersionData::ProductName,     &TEXEVersionData::ProductVersion,
    &TEXEVersionData::Comments,         &TEXEVersionData::PrivateBuild,    &TEXEVersionData::SpecialBuild,
};

// Each 32-bit half packs two numbers, high word first: MS 0x00010002 and LS 0x00030004 with prefix
// 'v' give "v1.2.3 build 4".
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
  TEXEVersionData result;
  VersionStrings(block, *first, result);
  return result;
}

void VersionStrings(const VersionBlock& block, TLandCodepage translation, TEXEVersionData& out) {
  // "\StringFileInfo\" and the eight digits of the table's key, without a string to allocate.
  constexpr std::u16string_view kTables = u"\\StringFileInfo\\";
  // 16 characters of path plus 8 digits, with no terminating NUL, so the view passed below must
  // carry the length.
  std::array<char16_t, kTables.size() + 8> table{};
  std::copy(kTables.begin(), kTables.end(), table.begin());
  const std::array<char16_t, 8> key = TranslationKeyDigits(translation);
  std::copy(key.begin(), key.end(), table.begin() + kTables.size());
  std::array<std::u16string*, kStringFields.size()> texts{};
  for (size_t i = 0; i < texts.size(); ++i) texts[i] = &(out.*kStringFields[i]);
  // All twelve in one pass over the string table.
  block.Texts(std::u16string_view(table.data(), table.size()), kStringNames, texts);
}

TEXEVersionData GetEXEVersionData(VersionSource& source, const std::u16string& FileName) {
  const VersionBlockRead read = source.ReadVersionBlock(FileName);
  if (const auto* failure = std::get_if<VersionReadFailure>(&read)) throw PlatformError(failure->message);
  if (const auto* block = std::get_if<VersionBlock>(&read)) return VersionStrings(*block);
  // No block is an ordinary answer here, not an error.
  return {};
}

std::u16string FileVersion(VersionSource& source, const std::u16string& FileName, char16_t prefix,
                           std::optional<FixedFileInfo>* fixed) {
  // Cleared first, so an early return can't leave the caller a previous file's fixed part.
  if (fixed) fixed->reset();
  const VersionBlockRead read = source.ReadVersionBlock(FileName);
  const auto* block = std::get_if<VersionBlock>(&read);
  // A failed read, a missing block and an incomplete fixed part all end up as nullopt.
  const std::optional<FixedFileInfo> info = block ? block->FixedPart() : std::nullopt;
  if (!info) return {};
  if (fixed) *fixed = info;
  return FormatFileVersion(*info, prefix);
}
