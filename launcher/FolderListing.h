#pragma once
#include <string>
#include <vector>

// The hidden file list: names (without folder) of the files directly in `folder` whose long name
// ends in ".exe" (no folders, no hidden or system files), sorted ordinally without regard to
// case. Makes `folder` the process's current folder. Throws PlatformError when it does not exist.
class FolderListing {
 public:
  virtual ~FolderListing() = default;
  virtual std::vector<std::u16string> ListExecutables(const std::u16string& folder) = 0;
};
