#pragma once
#include <cstddef>
#include <optional>
#include <string>
#include <vector>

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

// One file's version block, read once: a caller that needs several answers about the same file
// takes them all from this copy, so a file rewritten in between can never give a mixed answer.
struct VersionBlockCopy {
  enum class Status {
    Read,        // `block` holds the block
    NoBlock,     // the file was read and has no version block (not a program, no resources...)
    Unreadable,  // the file could not be opened or read: missing, no permission, not a file...
  };
  Status status = Status::NoBlock;
  std::vector<std::byte> block;
  uint32_t errorCode = 0;  // the provider's code when Unreadable
  std::u16string error;    // the system's text when Unreadable
};
VersionBlockCopy CopyVersionBlock(VersionInfoApi& api, const std::u16string& FileName);

// The answers of the three functions above, taken from a copy that was Read (a copy without a
// block gives the empty answers). The strings throw as GetEXEVersionData does.
TEXEVersionData VersionStrings(VersionInfoApi& api, const VersionBlockCopy& copy);
std::optional<FixedFileInfo> FixedPart(VersionInfoApi& api, const VersionBlockCopy& copy);
std::u16string TranslationKey(VersionInfoApi& api, const VersionBlockCopy& copy);

// The provider this build uses: version.dll on Windows, the portable PE reader elsewhere.
VersionInfoApi& PlatformVersionInfo();
// The portable PE reader, in every build.
VersionInfoApi& PortableVersionInfo();
