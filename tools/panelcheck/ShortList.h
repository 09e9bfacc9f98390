#pragma once
#include <string>
#include <vector>

// "a, b and c"; a list longer than `shown` + 1 ends "a, b, c and 297 more", so that one finding
// about many programs stays one line.
std::u16string ShortList(const std::vector<std::u16string>& names, size_t shown = 3);
