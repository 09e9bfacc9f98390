#pragma once
#include <string>

#include "tools/panelcheck/CheckReport.h"

// One JSON document, UTF-8, keys in a fixed order.
std::string JsonReport(const CheckReport& report);
// Which parts of the text report to write: all of them for panelcheck; a tool that changed one
// model shows only that model's table and findings.
struct TextParts {
  bool header = true;      // folder, catalogue, panels
  bool programs = true;    // the programs table
  bool passedOver = true;  // why each other program is passed over
  bool summary = true;     // the counts and the exit status
};

// The aligned tables for people; ANSI colours only when `colour`.
std::string TextReport(const CheckReport& report, bool colour, const TextParts& parts = {});
