#pragma once
// The folder listing of this build: the Win32 one under Windows, std::filesystem elsewhere.
#ifdef _WIN32
#include "launcher/win32/FolderListingWin32.h"
using PlatformFolderListing = Win32FolderListing;
#else
#include "launcher/PortableFolderListing.h"
using PlatformFolderListing = PortableFolderListing;
#endif
