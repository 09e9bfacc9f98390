#pragma once
#include <string>
#include <string_view>

// Text for a terminal, as UTF-8: control characters (ESC, BEL, line breaks...) in names, version
// strings or catalogue values would drive the terminal or forge lines of a report, so each shows
// as '?'. A file name's byte that is not UTF-8 (see FromFileSystemName) shows as "\xE9", so the
// name can still be told and typed.
std::string Printable(std::u16string_view text);
// The same in double quotes, as the reports show names and values.
std::string QuotedPrintable(std::u16string_view text);
