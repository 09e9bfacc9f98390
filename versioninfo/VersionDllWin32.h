#pragma once
#include "versioninfo/VersionSource.h"

// Version blocks as version.dll reads them (GetFileVersionInfoSizeW, GetFileVersionInfoW) and
// looks them up (VerQueryValueW): the Windows build of the launcher.
VersionSource& VersionDllSource();
