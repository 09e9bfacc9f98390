#pragma once
#include <string>
#include <string_view>
#include <vector>

// Plain-text tables for the tools' reports.

// `text` as UTF-8 that cannot break a line or a column: control characters become '?', and a
// file name's byte that is not UTF-8 (see FromFileSystemName) shows as "\xE9", so the name can
// still be told and typed.
std::string Printable(std::u16string_view text);

// The rows as lines, each cell padded to the widest cell of its column (one character per code
// point) and two spaces apart; the last cell of a row is not padded and does not widen its column.
std::string AlignedColumns(const std::vector<std::vector<std::string>>& rows);
