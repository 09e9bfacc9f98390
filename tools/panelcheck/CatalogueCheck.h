#pragma once
#include <string>

#include "catalogue/ProfileFile.h"
#include "launcher/FolderListing.h"
#include "tools/panelcheck/CheckReport.h"
#include "versioninfo/VersionSource.h"

// Checks the launcher folder `folder` (Panel.ini and panels/ inside it) the way the launcher would
// read it: models and versions through TIni, programs through SearchProgram. Reads only. When
// `read` is given, it receives the catalogue as the check read it (left empty when it was not),
// so that a caller who goes on with it reads the file once.
CheckReport CheckCatalogue(const std::u16string& folder, VersionSource& versionInfo, FolderListing& listing,
                           ProfileFile* read = nullptr);
