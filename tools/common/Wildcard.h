#pragma once
#include <string_view>

// The wildcards of a command-line file name, matched the way Windows users expect them: '*' any
// run of characters, '?' exactly one, the rest compared without regard to case (as Windows
// compares file names). Only long names are matched: "*.exe" never takes "x.exe1" through its
// short name, as the system's own search would.

// True when `text` holds '*' or '?'.
bool HasWildcard(std::u16string_view text) noexcept;
bool MatchesWildcard(std::u16string_view pattern, std::u16string_view name) noexcept;
