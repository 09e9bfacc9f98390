#pragma once
#include <optional>
#include <string>

#include "versioninfo/VersionData.h"
#include "versioninfo/VersionInfoApi.h"

// The twelve strings of the first translation of the file's version block. No block: all empty.
// A block that cannot be copied, or has no translation table: throws PlatformError.
TEXEVersionData GetEXEVersionData(VersionInfoApi& api, const std::u16string& FileName);

// The fixed file version as "<prefix>%d.%d.%d build %d" ('v' for the launcher, 'V' for the
// catalogue reader), or "" when there is no block. `fixed`, when given, receives the fixed part.
std::u16string FileVersion(VersionInfoApi& api, const std::u16string& FileName, char16_t prefix,
                           std::optional<FixedFileInfo>* fixed = nullptr);

// The first entry of the block's translation table as eight upper-case hex digits ("040904E4"),
// or "" when there is no block or no entry.
std::u16string FirstTranslationKey(VersionInfoApi& api, const std::u16string& FileName);

// The provider this build uses: version.dll on Windows, the portable PE reader elsewhere.
VersionInfoApi& PlatformVersionInfo();
// The portable PE reader, in every build.
VersionInfoApi& PortableVersionInfo();
