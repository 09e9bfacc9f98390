#include "tools/common/PathArgument.h"

#include <filesystem>
#include <system_error>

#include "launcher/PortableFolderListing.h"

// POSIX shells have dealt with quotes and patterns; a name is bytes, taken as they are.
PathArgument ToolPath(const std::u16string& argument) { return {argument, {}}; }

std::u16string AbsolutePath(const std::u16string& path) {
  std::error_code error;
  std::filesystem::path absolute = std::filesystem::absolute(FileSystemPath(path), error);
  if (error) absolute = FileSystemPath(path);
  return FromFileSystemPath(absolute.lexically_normal());
}
