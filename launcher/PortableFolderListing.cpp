#include "launcher/PortableFolderListing.h"

#include <filesystem>
#include <system_error>

#include "base/PlatformError.h"
#include "base/Text.h"
#include "launcher/ProgramNames.h"

namespace fs = std::filesystem;

namespace {
[[noreturn]] void Fail(const std::u16string& folder, const std::error_code& error) {
  throw PlatformError(folder + u": " + FromUtf8(error.message()));
}

}  // namespace

// Names are taken as the bytes they are: one that is not UTF-8 must neither stop the listing nor
// turn into another name that opens nothing.
#ifdef _WIN32
fs::path FileSystemPath(const std::u16string& path) { return fs::path(path); }
std::u16string FromFileSystemPath(const fs::path& path) { return path.u16string(); }
#else
fs::path FileSystemPath(const std::u16string& path) { return fs::path(ToFileSystemName(path)); }
std::u16string FromFileSystemPath(const fs::path& path) { return FromFileSystemName(path.native()); }
#endif

std::vector<FolderEntry> ListFolderEntriesPortable(const std::u16string& folder) {
  const fs::path path = FileSystemPath(folder);
  std::error_code error;
  if (!fs::is_directory(path, error)) {
    Fail(folder, error ? error : std::make_error_code(std::errc::no_such_file_or_directory));
  }
  std::vector<FolderEntry> entries;
  for (fs::directory_iterator it(path, error), end; !error && it != end; it.increment(error)) {
    FolderEntry entry;
    entry.name = FromFileSystemPath(it->path().filename());
    std::error_code kindError;
    entry.directory = it->is_directory(kindError);
    entry.hidden = !entry.name.empty() && entry.name.front() == u'.';
    entries.push_back(std::move(entry));
  }
  if (error) Fail(folder, error);
  return entries;
}

std::vector<std::u16string> PortableFolderListing::ListExecutables(const std::u16string& folder) {
  auto entries = ListFolderEntriesPortable(folder);
  std::error_code error;
  fs::current_path(FileSystemPath(folder), error);
  if (error) Fail(folder, error);
  return SelectProgramNames(std::move(entries));
}
