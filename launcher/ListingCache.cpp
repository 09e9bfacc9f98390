/*
 * Looks the folder up by its exact spelling and asks the wrapped listing only on a miss, so a hit
 * does not set the current folder again.
 */
#include "launcher/ListingCache.h"

namespace {
constexpr char16_t kProgramMask[] = u"*.exe";
}

std::vector<std::u16string> ListingCache::ListExecutables(const std::u16string& folder) {
  const auto key = std::make_pair(folder, std::u16string(kProgramMask));
  if (auto found = listings_.find(key); found != listings_.end()) return found->second;
  auto names = listing_.ListExecutables(folder);
  listings_.emplace(key, names);
  return names;
}
