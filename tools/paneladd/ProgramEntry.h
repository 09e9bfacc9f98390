#pragma once
#include <optional>
#include <string>

#include "tools/paneladd/Refusal.h"
#include "versioninfo/VersionData.h"
#include "versioninfo/VersionSource.h"

// What the catalogue has to say for the launcher to pick one program: read off the program's
// version block exactly as the launcher reads it.
struct ProgramEntry {
  TEXEVersionData data;
  std::u16string softwName;  // SOFT: the FileDescription
  std::u16string verFile;    // VERFILE: the first five characters of the FileVersion
};

struct ProgramReading {
  std::optional<ProgramEntry> entry;
  Refusal refusal;  // when there is no entry: why the launcher could never pick the program
};

// `name` is how messages call the program.
ProgramReading ReadProgramEntry(VersionSource& versionInfo, const std::u16string& path, const std::u16string& name);
