#pragma once
#include <cstddef>
#include <span>
#include <string>
#include <vector>

#include "tools/paneladd/Refusal.h"

// A plan of changes: a CSV file, as spreadsheets save it (RFC 4180 quoting; a comma or a semicolon
// between fields, whichever the header uses; UTF-8 with or without a byte-order mark). The header
// names the columns: program, model, label, and optionally action and before, in any order.

enum class PlanAction { Add, Remove, Replace };
// "add", "remove" or "replace", as the action column names it.
const char* ActionName(PlanAction action);

struct PlanRow {
  size_t row = 0;  // as a spreadsheet numbers it: the header is row 1
  PlanAction action = PlanAction::Add;
  std::u16string program;  // as written: relative to the plan's folder
  std::u16string model;
  std::u16string label;
  std::u16string before;  // a label of the same model, or ""
};

struct PlanFile {
  std::vector<PlanRow> rows;
  // Why the file is no plan, each with the row it is about (0: the file as a whole); rows with
  // mistakes are not in `rows`.
  std::vector<std::pair<size_t, Refusal>> problems;
};

PlanFile ParsePlan(std::span<const std::byte> bytes);
