#pragma once
#include <optional>
#include <string>

#include "versioninfo/VersionBlock.h"
#include "versioninfo/VersionData.h"
#include "versioninfo/VersionSource.h"

// The twelve strings of the block's first translation. A block without a translation entry
// throws PlatformError with the lookup's words.
TEXEVersionData VersionStrings(const VersionBlock& block);
// The twelve strings of the table of `translation` (an entry read before), into `out`: the strings'
// storage is reused; verL and verR are left alone.
void VersionStrings(const VersionBlock& block, TLandCodepage translation, TEXEVersionData& out);

// The launcher's two questions about a file, each answered from one read of its block.
// The twelve strings; no block: all empty. A file that cannot be read (the system's words) or a
// block without a translation entry: throws PlatformError.
TEXEVersionData GetEXEVersionData(VersionSource& source, const std::u16string& FileName);
// The fixed file version as "<prefix>%d.%d.%d build %d" ('v' for the launcher, 'V' for the
// catalogue reader), or "" when there is none to read. `fixed`, when given, receives the fixed part.
std::u16string FileVersion(VersionSource& source, const std::u16string& FileName, char16_t prefix,
                           std::optional<FixedFileInfo>* fixed = nullptr);
