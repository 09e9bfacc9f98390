#pragma once
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "catalogue/ProfileFile.h"

// Where in the catalogue the launcher reads a section or a key: the line of the first section of
// that name and of the first such key in it, names compared without regard to case. 0: nowhere.
class CatalogueLines {
 public:
  explicit CatalogueLines(const std::vector<ProfileSection>& sections);
  size_t Section(std::u16string_view section) const;
  size_t Key(std::u16string_view section, std::u16string_view key) const;

 private:
  struct Lines {
    size_t header = 0;
    std::map<std::u16string, size_t> keys;
  };
  std::map<std::u16string, Lines> sections_;
};
