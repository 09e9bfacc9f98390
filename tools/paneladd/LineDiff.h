#pragma once
#include <string>
#include <string_view>

// The change from `before` to `after` as a unified diff of their lines (UTF-8, "---"/"+++" naming
// `name`), with `context` unchanged lines around each change; "" when nothing changed. Both texts
// may be parts of larger ones that begin after `firstLine` lines common to both: the line numbers
// count those too.
std::string UnifiedDiff(std::u16string_view before, std::u16string_view after, const std::string& name, int context = 3,
                        size_t firstLine = 0);
