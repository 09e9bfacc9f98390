#pragma once
#include <filesystem>
#include <string>
#include <vector>

#include "launcher/FolderListing.h"
#include "launcher/ProgramNames.h"

// The folder listing with std::filesystem, for builds without the Win32 one. Names beginning with
// a dot count as hidden; there are no system files.
class PortableFolderListing : public FolderListing {
 public:
  std::vector<std::u16string> ListExecutables(const std::u16string& folder) override;
};

// Every entry directly in `folder`, in the file system's order. Throws PlatformError when it is no
// folder or cannot be listed.
std::vector<FolderEntry> ListFolderEntriesPortable(const std::u16string& folder);

// A product path as a std::filesystem path and back. On POSIX systems names are bytes: one that
// is not UTF-8 keeps its bytes (see FromFileSystemName), so it neither throws nor changes.
std::filesystem::path FileSystemPath(const std::u16string& path);
std::u16string FromFileSystemPath(const std::filesystem::path& path);
