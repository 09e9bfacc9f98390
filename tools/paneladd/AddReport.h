#pragma once
#include <string>

#include "tools/paneladd/PanelAdd.h"

// What paneladd did, for people: the program, the entry, the catalogue's change as a diff and,
// after writing, the model's table as panelcheck shows it. ANSI colours only when `colour`.
std::string AddTextReport(const AddOutcome& outcome, bool colour);
// One line for --quiet: what was changed (or, with --dry-run, would be), and how to undo it.
std::string QuietLine(const AddOutcome& outcome);
// The same as one JSON document (UTF-8); refusals and errors included.
std::string AddJsonReport(const AddOutcome& outcome);
