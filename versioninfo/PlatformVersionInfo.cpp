#include "versioninfo/VersionReading.h"

// Without version.dll the portable reader answers the calls.
VersionInfoApi& PlatformVersionInfo() { return PortableVersionInfo(); }
