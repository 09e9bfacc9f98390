#pragma once
#include <string>

#include "launcher/Controls.h"
#include "tools/panelcheck/CheckReport.h"
#include "versioninfo/VersionSource.h"

// Checks the launcher folder `folder` (Panel.ini and panels/ inside it) the way the launcher would
// read it: models and versions through TIni, programs through SearchProgram. Reads only.
CheckReport CheckCatalogue(const std::u16string& folder, VersionSource& versionInfo, FolderListing& listing);
