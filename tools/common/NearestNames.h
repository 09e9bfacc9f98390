#pragma once
#include <span>
#include <string>
#include <string_view>
#include <vector>

// `name` as the comparison sees it: blanks dropped, letters upper-cased as the catalogue's names
// are compared.
std::u16string NameKey(std::u16string_view name);

// "Did you mean": the candidates a mistyped name was most likely meant to be. Names are compared
// with case and blanks ignored, by the number of characters to insert, delete, replace or swap
// with a neighbour; a candidate counts only within a typo's reach of `name` (one edit when the longer
// of the two has up to four characters, two up to eight, three beyond). The nearest ones only (those equally
// near, in candidates' order), at most `limit`; a candidate that is `name` ignoring case and
// blanks is nearest of all.
std::vector<std::u16string> NearestNames(std::u16string_view name, std::span<const std::u16string> candidates,
                                         size_t limit = 3);
