#include "tools/paneladd/PlannedFolder.h"

#include <algorithm>

#include "base/Text.h"
#include "launcher/ProgramSearch.h"

const std::u16string* FolderState::CopyOf(const std::u16string& name) const {
  for (const auto& [inPanels, source] : copies) {
    if (EqualsIgnoreCase(inPanels, name)) return &source;
  }
  return nullptr;
}

std::vector<std::u16string> PlannedListing::ListExecutables(const std::u16string& folder) {
  auto listed = listed_.find(folder);
  if (listed == listed_.end()) listed = listed_.emplace(folder, inner_.ListExecutables(folder)).first;
  std::vector<std::u16string> names = listed->second;
  std::erase_if(names, [&](const std::u16string& name) {
    return std::find(state_.retired.begin(), state_.retired.end(), name) != state_.retired.end();
  });
  for (const auto& copy : state_.copies) {
    const bool there = std::any_of(names.begin(), names.end(),
                                   [&](const std::u16string& name) { return EqualsIgnoreCase(name, copy.first); });
    if (!there) names.push_back(copy.first);
  }
  std::stable_sort(names.begin(), names.end(),
                   [](const std::u16string& a, const std::u16string& b) { return CompareOrdinalIgnoreCase(a, b) < 0; });
  return names;
}

VersionBlockRead PlannedVersions::ReadVersionBlock(const std::u16string& file) {
  const std::u16string* from = &file;
  for (const auto& [name, source] : state_.copies) {
    if (file == JoinPath(panels_, name) || file == name) {
      from = &source;
      break;
    }
  }
  auto read = read_.find(*from);
  if (read == read_.end()) read = read_.emplace(*from, inner_.ReadVersionBlock(*from)).first;
  return read->second;
}
