#include "versioninfo/VersionReading.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

#include "base/PlatformError.h"
#include "base/Text.h"

// version.dll trusts the lengths inside the block, so every pointer it hands back is checked
// against our buffer before we read through it.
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

// After a successful lookup Windows leaves no error to report, so a table too short to hold one
// entry gets the text of the failed lookup.
constexpr const char16_t* kNoTranslation = u"The specified resource type cannot be found in the image file.";

// Offset of `value` in `buffer` when `count` bytes from there lie inside it.
std::optional<size_t> OffsetIn(const std::vector<std::byte>& buffer, const void* value, size_t count) {
  const auto begin = reinterpret_cast<uintptr_t>(buffer.data());
  const auto at = reinterpret_cast<uintptr_t>(value);
  if (at < begin || at - begin > buffer.size() || count > buffer.size() - (at - begin)) return std::nullopt;
  return at - begin;
}

uint16_t WordAt(const std::vector<std::byte>& buffer, size_t offset) {
  return static_cast<uint16_t>(std::to_integer<uint16_t>(buffer[offset]) |
                               (std::to_integer<uint16_t>(buffer[offset + 1]) << 8));
}

// The zero-terminated string at `value`, never read past the buffer. A stored length of 0 is
// empty: wine then points at the next node.
std::u16string StringAt(const std::vector<std::byte>& buffer, const void* value, uint32_t length) {
  std::u16string text;
  if (length == 0) return text;
  const std::optional<size_t> start = OffsetIn(buffer, value, 0);
  if (!start) return text;
  for (size_t at = *start; at + 2 <= buffer.size(); at += 2) {
    const uint16_t c = WordAt(buffer, at);
    if (c == 0) break;
    text += static_cast<char16_t>(c);
  }
  return text;
}

std::u16string Hex4(uint16_t value) {
  static constexpr char16_t kDigits[] = u"0123456789ABCDEF";
  std::u16string out(4, u'0');
  for (int i = 3; i >= 0; --i, value = static_cast<uint16_t>(value >> 4)) out[static_cast<size_t>(i)] = kDigits[value & 0xF];
  return out;
}

// Codes with which the size call says "this file has no version block", as opposed to "this file
// could not be read": not an executable, no resource section, no version resource.
bool MeansNoBlock(uint32_t code) {
  switch (code) {
    case 0:     // the provider cannot tell
    case 11:    // ERROR_BAD_FORMAT
    case 193:   // ERROR_BAD_EXE_FORMAT
    case 1812:  // ERROR_RESOURCE_DATA_NOT_FOUND
    case 1813:  // ERROR_RESOURCE_TYPE_NOT_FOUND
    case 1814:  // ERROR_RESOURCE_NAME_NOT_FOUND
    case 1815:  // ERROR_RESOURCE_LANG_NOT_FOUND
      return true;
    default:
      return false;
  }
}

}  // namespace

VersionBlockCopy CopyVersionBlock(VersionInfoApi& api, const std::u16string& FileName) {
  VersionBlockCopy copy;
  const uint32_t size = api.GetFileVersionInfoSize(FileName);
  if (size == 0) {
    const uint32_t code = api.LastErrorCode();
    if (!MeansNoBlock(code)) {
      copy.status = VersionBlockCopy::Status::Unreadable;
      copy.errorCode = code;
      copy.error = api.LastErrorMessage();
    }
    return copy;
  }
  copy.block.resize(size);
  if (!api.GetFileVersionInfo(FileName, size, copy.block.data())) {
    copy.status = VersionBlockCopy::Status::Unreadable;
    copy.errorCode = api.LastErrorCode();
    copy.error = api.LastErrorMessage();
    copy.block.clear();
    return copy;
  }
  copy.status = VersionBlockCopy::Status::Read;
  return copy;
}

TEXEVersionData VersionStrings(VersionInfoApi& api, const VersionBlockCopy& copy) {
  TEXEVersionData result;
  if (copy.status != VersionBlockCopy::Status::Read) return result;
  const std::vector<std::byte>& buf = copy.block;
  const auto len = static_cast<uint32_t>(buf.size());

  const void* value = nullptr;
  uint32_t valueLength = 0;
  if (!api.VerQueryValue(buf.data(), len, u"\\VarFileInfo\\Translation\\", &value, &valueLength)) {
    throw PlatformError(api.LastErrorMessage());
  }
  const std::optional<size_t> entry = OffsetIn(buf, value, sizeof(TLandCodepage));
  if (valueLength < sizeof(TLandCodepage) || !entry) throw PlatformError(kNoTranslation);
  const TLandCodepage first{WordAt(buf, *entry), WordAt(buf, *entry + 2)};
  const std::u16string lang = Hex4(first.wLanguage) + Hex4(first.wCodePage);

  for (const StringField& f : kStringFields) {
    if (api.VerQueryValue(buf.data(), len, u"\\StringFileInfo\\" + lang + f.name, &value, &valueLength)) {
      result.*f.field = StringAt(buf, value, valueLength);
    }
  }
  return result;
}

std::optional<FixedFileInfo> FixedPart(VersionInfoApi& api, const VersionBlockCopy& copy) {
  if (copy.status != VersionBlockCopy::Status::Read) return std::nullopt;
  const void* value = nullptr;
  uint32_t length = 0;
  if (!api.VerQueryValue(copy.block.data(), static_cast<uint32_t>(copy.block.size()), u"\\", &value, &length)) {
    return std::nullopt;
  }
  // A root without the whole fixed part (wValueLength 0 is legal) has no file version to show.
  const std::optional<size_t> at = OffsetIn(copy.block, value, sizeof(FixedFileInfo));
  if (length < sizeof(FixedFileInfo) || !at) return std::nullopt;
  FixedFileInfo info;
  std::memcpy(&info, copy.block.data() + *at, sizeof info);
  return info;
}

std::u16string TranslationKey(VersionInfoApi& api, const VersionBlockCopy& copy) {
  if (copy.status != VersionBlockCopy::Status::Read) return {};
  const void* value = nullptr;
  uint32_t length = 0;
  if (!api.VerQueryValue(copy.block.data(), static_cast<uint32_t>(copy.block.size()), u"\\VarFileInfo\\Translation\\",
                         &value, &length)) {
    return {};
  }
  // The stored length may promise an entry that the block's end cuts off.
  const std::optional<size_t> entry = OffsetIn(copy.block, value, sizeof(TLandCodepage));
  if (length < sizeof(TLandCodepage) || !entry) return {};
  return Hex4(WordAt(copy.block, *entry)) + Hex4(WordAt(copy.block, *entry + 2));
}

TEXEVersionData GetEXEVersionData(VersionInfoApi& api, const std::u16string& FileName) {
  const uint32_t len = api.GetFileVersionInfoSize(FileName);
  if (len == 0) return {};
  VersionBlockCopy copy;
  copy.block.resize(len);
  if (!api.GetFileVersionInfo(FileName, len, copy.block.data())) throw PlatformError(api.LastErrorMessage());
  copy.status = VersionBlockCopy::Status::Read;
  return VersionStrings(api, copy);
}

std::u16string FileVersion(VersionInfoApi& api, const std::u16string& FileName, char16_t prefix,
                           std::optional<FixedFileInfo>* fixed) {
  if (fixed) fixed->reset();
  const std::optional<FixedFileInfo> info = FixedPart(api, CopyVersionBlock(api, FileName));
  if (!info) return {};
  if (fixed) *fixed = info;
  const uint32_t ms = info->dwFileVersionMS, ls = info->dwFileVersionLS;
  return std::u16string(1, prefix) + ToU16Unsigned(ms >> 16) + u"." + ToU16Unsigned(ms & 0xFFFF) + u"." +
         ToU16Unsigned(ls >> 16) + u" build " + ToU16Unsigned(ls & 0xFFFF);
}

std::u16string FirstTranslationKey(VersionInfoApi& api, const std::u16string& FileName) {
  return TranslationKey(api, CopyVersionBlock(api, FileName));
}
