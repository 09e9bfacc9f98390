#pragma once
#include <map>
#include <string>
#include <vector>

#include "launcher/FolderListing.h"

// Lists a folder on its first use only and answers later calls for the same folder from that
// listing, as the launcher's hidden file list does: programs added or removed while the launcher
// runs are not seen until it starts again. A failed listing is not kept.
class ListingCache : public FolderListing {
 public:
  explicit ListingCache(FolderListing& listing) : listing_(listing) {}

  std::vector<std::u16string> ListExecutables(const std::u16string& folder) override;

 private:
  FolderListing& listing_;
  // The mask is part of the key: a listing of other files would be another listing.
  std::map<std::pair<std::u16string, std::u16string>, std::vector<std::u16string>> listings_;
};
