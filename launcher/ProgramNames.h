#pragma once
#include <string>
#include <string_view>
#include <vector>

// What the panels folder offers as programs, decided in one place for every listing (the Win32
// one, the std::filesystem one, the catalogue check).

struct FolderEntry {
  std::u16string name;  // the long name, without folder
  bool directory = false;
  bool hidden = false;
  bool system = false;
};

// A long name ending in ".exe", in any case. Short 8.3 names play no part, so "x.exe1" is no program.
bool IsProgramName(std::u16string_view name) noexcept;

// The program names among `entries` (no folders, hidden or system files), in ascending order
// compared ordinally without regard to case; names equal that way keep their given order.
std::vector<std::u16string> SelectProgramNames(std::vector<FolderEntry> entries);
// `names` in that order.
void SortInListingOrder(std::vector<std::u16string>& names);
