#pragma once
#include <functional>
#include <string>
#include <string_view>

#include "tools/panelcheck/CheckReport.h"

// One JSON document, UTF-8, keys in a fixed order. A name's byte that is not UTF-8 is written
// as the JSON escape of the code unit that keeps it (that of U+DCE9 for the byte E9).
std::string JsonReport(const CheckReport& report);
// Which parts of the text report to write: all of them for panelcheck (the summary alone with
// --quiet); a tool that changed one model shows only that model's table and findings.
struct TextParts {
  bool header = true;      // folder, catalogue, panels
  bool summary = true;     // first: the counts, every finding with its line, the exit status
  bool programs = true;    // the programs table
  bool models = true;      // the models and versions table
  bool passedOver = true;  // why each other program is passed over
  bool accepted = true;    // the findings the catalogue's allow comments accept
};
// Without the summary, the findings follow the tables.

// The aligned tables for people; ANSI colours only when `colour`. A name's byte that is not
// UTF-8 is shown as "\xE9".
std::string TextReport(const CheckReport& report, bool colour, const TextParts& parts = {});
// The inventory for a spreadsheet: one row per offered version and one per program no version
// starts. RFC 4180 (CR LF, fields quoted where needed), UTF-8 with a byte-order mark.
void CsvReport(const CheckReport& report, const std::function<void(std::string_view)>& write);
// The same, handed to `write` piece by piece as it is made, so a report of many versions is
// never held whole.
void JsonReport(const CheckReport& report, const std::function<void(std::string_view)>& write);
void TextReport(const CheckReport& report, bool colour, const std::function<void(std::string_view)>& write,
                const TextParts& parts = {});
