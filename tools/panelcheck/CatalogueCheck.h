#pragma once
#include <cstddef>
#include <span>
#include <string>
#include <vector>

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
// The same with the catalogue's content `content` in place of the file's: what a writer would leave.
CheckReport CheckCatalogueContent(const std::u16string& folder, std::span<const std::byte> content,
                                  VersionSource& versionInfo, FolderListing& listing, ProfileFile* read = nullptr);

// The findings about the catalogue text `profile` alone (the launcher folder `folder`'s, as it is
// or as a writer would leave it), each with its line, as CheckCatalogue reports them: so a writer
// judges its change by panelcheck's own rules and words.
std::vector<Finding> LintFindings(const std::u16string& folder, const ProfileFile& profile, VersionSource& versionInfo);
