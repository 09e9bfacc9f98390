#pragma once
#include <cstdint>
#include <string>

// The twelve standard strings of one executable's version block.
struct TEXEVersionData {
  std::u16string CompanyName;
  std::u16string FileDescription;
  std::u16string FileVersion;
  std::u16string InternalName;
  std::u16string LegalCopyright;
  std::u16string LegalTrademarks;
  std::u16string OriginalFileName;
  std::u16string ProductName;
  std::u16string ProductVersion;
  std::u16string Comments;
  std::u16string PrivateBuild;
  std::u16string SpecialBuild;
  uint32_t verL = 0;  // never filled
  uint32_t verR = 0;  // never filled
};

// One entry of the block's translation table.
struct TLandCodepage {
  uint16_t wLanguage;
  uint16_t wCodePage;
};
using PLandCodepage = TLandCodepage*;

// VS_FIXEDFILEINFO, as stored in the block.
struct FixedFileInfo {
  uint32_t dwSignature;
  uint32_t dwStrucVersion;
  uint32_t dwFileVersionMS;
  uint32_t dwFileVersionLS;
  uint32_t dwProductVersionMS;
  uint32_t dwProductVersionLS;
  uint32_t dwFileFlagsMask;
  uint32_t dwFileFlags;
  uint32_t dwFileOS;
  uint32_t dwFileType;
  uint32_t dwFileSubtype;
  uint32_t dwFileDateMS;
  uint32_t dwFileDateLS;
};
static_assert(sizeof(FixedFileInfo) == 52);
