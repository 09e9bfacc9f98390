#pragma once
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

// "Did you mean": the candidates nearest to a name, compared without regard to case and blanks.

// `name` as the comparison sees it: blanks (' ', '\t') dropped, letters upper-cased as the
// catalogue's names are compared.
std::u16string NameKey(std::u16string_view name);

// Up to `most` candidates whose keys lie within a small edit distance of `name`'s key (1 for keys
// of up to 3 characters, else a third of the longer key but at least 2), nearest first, ties in
// the candidates' order; duplicates once.
// A candidate whose key equals `name`'s (it differs only in case or blanks) comes first.
std::vector<std::u16string> NearestNames(std::u16string_view name, const std::vector<std::u16string>& candidates,
                                         size_t most = 3);
