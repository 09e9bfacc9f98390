#pragma once
#include <cstddef>
#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "launcher/FolderListing.h"
#include "versioninfo/VersionSource.h"

// A launcher folder as the rows of a plan before the current one leave it: the catalogue's
// content, and the programs to be copied into panels. Each row is decided on it; nothing is
// written until every row has been.
struct FolderState {
  std::optional<std::vector<std::byte>> catalogue;  // nullopt: there is no catalogue (yet)
  // Names in panels, and the programs to be copied there under them.
  std::vector<std::pair<std::u16string, std::u16string>> copies;
  // Names in panels to be moved into the folder's retired/ (a replace).
  std::vector<std::u16string> retired;

  // The program to be copied under `name`, or nullptr.
  const std::u16string* CopyOf(const std::u16string& name) const;
};

// The panels folder listed as the launcher will list it once the copies are made. Nothing is
// written while the rows are decided, so the folder is listed once for all of them.
class PlannedListing : public FolderListing {
 public:
  PlannedListing(FolderListing& inner, const FolderState& state) : inner_(inner), state_(state) {}
  std::vector<std::u16string> ListExecutables(const std::u16string& folder) override;

 private:
  FolderListing& inner_;
  const FolderState& state_;
  std::map<std::u16string, std::vector<std::u16string>> listed_;  // by folder
};

// Version blocks read from the programs to be copied where they will lie in `panels`; each file
// read once for all the rows.
class PlannedVersions : public VersionSource {
 public:
  PlannedVersions(VersionSource& inner, std::u16string panels, const FolderState& state)
      : inner_(inner), panels_(std::move(panels)), state_(state) {}
  VersionBlockRead ReadVersionBlock(const std::u16string& file) override;

 private:
  VersionSource& inner_;
  std::u16string panels_;
  const FolderState& state_;
  std::map<std::u16string, VersionBlockRead> read_;  // by the file read
};
