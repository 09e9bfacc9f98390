#pragma once
#include <string>
#include <string_view>
#include <vector>

#include "catalogue/ProfileFile.h"
#include "tools/panelcheck/CatalogueLines.h"
#include "tools/panelcheck/CheckReport.h"

// The model list and the section the launcher found for each model (empty when none).
struct ModelSection {
  std::u16string model;
  std::u16string section;
};

// Whether the launcher reads the section: [MODEL] and [PAN0] to [PAN99]. Only the keys of these
// are looked at one by one.
bool LauncherReadsSection(std::u16string_view name);

// Pitfalls of the catalogue text that the reader passes over in silence: keys and sections it
// never reads, unreachable sections, lists that pair a label with another number's values. Each
// finding gets the line it is about; a name that is not read gets the nearest ones that are.
// `sections` is profile.Sections(LauncherReadsSection), `lines` made from it.
void LintCatalogue(const ProfileFile& profile, const std::vector<ProfileSection>& sections, const CatalogueLines& lines,
                   const std::vector<ModelSection>& models, std::vector<Finding>& findings);
