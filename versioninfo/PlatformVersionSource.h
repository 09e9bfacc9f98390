#pragma once
#include "versioninfo/PeVersionSource.h"
#ifdef _WIN32
#include "versioninfo/VersionDllWin32.h"
#endif

// The source this build's launcher reads with: version.dll on Windows, our PE reader elsewhere.
inline VersionSource& PlatformVersionSource() {
#ifdef _WIN32
  return VersionDllSource();
#else
  return PortableVersionSource();
#endif
}
