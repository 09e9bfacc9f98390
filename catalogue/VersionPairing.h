#pragma once
#include <cstddef>
#include <vector>

// A section's FIRM, SOFT and VERFILE lists are paired by position: label i goes with the i-th
// software name and the i-th file version, whatever numbers their keys had. Where a list stops
// short, the label has no value of it; such a label is offered, but nothing is searched for it and
// nothing says so.
template <class Value>
struct VersionPair {
  const Value* softwName = nullptr;  // null where the SOFT list stops short
  const Value* verFile = nullptr;    // null where the VERFILE list stops short
  bool Complete() const noexcept { return softwName != nullptr && verFile != nullptr; }
};

// The values paired with label `index`; neither when there is no such label.
template <class Value>
VersionPair<Value> PairAt(const std::vector<Value>& labels, const std::vector<Value>& softwNames,
                          const std::vector<Value>& verFiles, size_t index) {
  if (index >= labels.size()) return {};
  VersionPair<Value> pair;
  if (index < softwNames.size()) pair.softwName = &softwNames[index];
  if (index < verFiles.size()) pair.verFile = &verFiles[index];
  return pair;
}
