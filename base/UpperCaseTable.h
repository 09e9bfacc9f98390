#pragma once

// The upper case of one UTF-16 code unit by the rule Windows uses for its ordinal comparisons
// without regard to case, from a table generated out of the Unicode data
// (base/make_upper_case_table.py). Every build has it: the portable builds fold with it, the
// Windows build uses the platform's own upper-casing and tests this table against it.
char16_t UpperCaseByTable(char16_t unit) noexcept;
