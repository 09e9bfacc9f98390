#pragma once
#include <string>
#include <vector>

#include "launcher/Controls.h"

// The folder listing with std::filesystem, for builds without the Win32 one. Names beginning with
// a dot count as hidden; there are no system files.
class PortableFolderListing : public FolderListing {
 public:
  std::vector<std::u16string> ListExecutables(const std::u16string& folder) override;
};
