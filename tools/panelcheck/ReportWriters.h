#pragma once
#include <string>

#include "tools/panelcheck/CheckReport.h"

// One JSON document, UTF-8, keys in a fixed order.
std::string JsonReport(const CheckReport& report);
// The aligned tables for people; ANSI colours only when `colour`.
std::string TextReport(const CheckReport& report, bool colour);
