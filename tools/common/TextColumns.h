#pragma once
#include <string>
#include <string_view>
#include <vector>

// Plain-text tables for the tools' reports.

#include "tools/common/Printable.h"  // cells are made printable with Printable()

// The rows as lines, each cell padded to the widest cell of its column (one character per code
// point) and two spaces apart; the last cell of a row is not padded and does not widen its column.
std::string AlignedColumns(const std::vector<std::vector<std::string>>& rows);
