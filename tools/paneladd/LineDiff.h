#pragma once
#include <string>
#include <string_view>

// The change from `before` to `after` as a unified diff of their lines (UTF-8, "---"/"+++" naming
// `name`), with `context` unchanged lines around each change; "" when nothing changed.
std::string UnifiedDiff(std::u16string_view before, std::u16string_view after, const std::string& name,
                        int context = 3);
