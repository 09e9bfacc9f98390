#pragma once
// A new empty folder under the system's temporary folder, named for this process, removed with
// everything in it when its owner goes.
#include <filesystem>
#include <string>
#include <string_view>

// Between the launcher's UTF-16 paths and the file system's.
std::filesystem::path ToPath(const std::u16string& path);
std::u16string FromPath(const std::filesystem::path& path);

class TempFolder {
 public:
  // `purpose` starts the folder's name, so a folder left behind says which test made it.
  explicit TempFolder(std::string_view purpose = "test");
  ~TempFolder();
  TempFolder(const TempFolder&) = delete;
  TempFolder& operator=(const TempFolder&) = delete;

  const std::filesystem::path& Path() const { return path_; }
  // The folder with its trailing separator, as CatalogueHost::ExecutableFolder gives it.
  std::u16string WithSeparator() const;
  std::u16string File(const std::u16string& name) const { return WithSeparator() + name; }

  // Files and folders in it: a write that leaves its temporary behind shows here (the writers'
  // lock file "<name>.lock", which stays, does not count).
  size_t EntryCount() const;

  // Leaves the folder in place, for a look at what a failed run left in it.
  void Keep() { keep_ = true; }

 private:
  std::filesystem::path path_;
  bool keep_ = false;
};
