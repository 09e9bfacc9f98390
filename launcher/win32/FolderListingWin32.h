#pragma once
#include <string>
#include <vector>

#include "launcher/FolderListing.h"

// Lists "*.exe" of a folder with FindFirstFileExW and makes the folder current.
class Win32FolderListing : public FolderListing {
 public:
  std::vector<std::u16string> ListExecutables(const std::u16string& folder) override;
};
