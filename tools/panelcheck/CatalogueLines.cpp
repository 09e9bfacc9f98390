/*
 * Indexes the lines of the catalogue's sections and keys by upper-cased name. The constructor
 * fills the maps once; both lookups fold the name asked for in the same way and answer 0 when it
 * is absent.
 */
#include "tools/panelcheck/CatalogueLines.h"

#include "base/Text.h"

namespace {

std::u16string Folded(std::u16string_view name) {
  std::u16string out(name);
  for (auto& c : out) c = ToUpperOrdinal(c);
  return out;
}

}  // namespace

CatalogueLines::CatalogueLines(const std::vector<ProfileSection>& sections) {
  for (const auto& section : sections) {
    // Only the first section of a name is read, and in it only the first line of a key.
    const auto [at, added] = sections_.try_emplace(Folded(section.name));
    if (!added) continue;
    at->second.header = section.line;
    for (const auto& entry : section.entries) at->second.keys.try_emplace(Folded(entry.key), entry.line);
  }
}

size_t CatalogueLines::Section(std::u16string_view section) const {
  const auto at = sections_.find(Folded(section));
  return at == sections_.end() ? 0 : at->second.header;
}

size_t CatalogueLines::Key(std::u16string_view section, std::u16string_view key) const {
  const auto at = sections_.find(Folded(section));
  if (at == sections_.end()) return 0;
  const auto line = at->second.keys.find(Folded(key));
  return line == at->second.keys.end() ? 0 : line->second;
}
