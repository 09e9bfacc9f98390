#pragma once
#include <string>
#include <vector>

#include "launcher/FolderListing.h"
#include "launcher/ProgramNames.h"

// Lists "*.exe" of a folder with FindFirstFileExW and makes the folder current.
class Win32FolderListing : public FolderListing {
 public:
  std::vector<std::u16string> ListExecutables(const std::u16string& folder) override;
};

// Every entry directly in `folder` (with "." and ".."), in the system's order. Throws PlatformError
// when it is no folder or cannot be listed.
std::vector<FolderEntry> ListFolderEntriesWin32(const std::u16string& folder);
