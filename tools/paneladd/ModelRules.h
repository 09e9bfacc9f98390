#pragma once
#include <string>
#include <vector>

#include "tools/paneladd/Refusal.h"
#include "tools/panelcheck/CheckReport.h"

// paneladd changes a model by panelcheck's rules: what panelcheck finds in the catalogue text about
// the model (code, words and line), before and after the change.

// The findings among `findings` about model `model` or its section `section`.
std::vector<Finding> ModelFindings(const std::vector<Finding>& findings, const std::u16string& model,
                                   const std::u16string& section);

// Why a change that leaves the model's findings `after` (they were `before`) is refused, or no
// refusal: a change brings no finding of its own, and a model with errors is changed only when the
// change mends some of them (refused, the model's first error is the reason). `again` says what to do once the
// catalogue is mended ("add").
Refusal JudgeChange(const std::vector<Finding>& before, const std::vector<Finding>& after,
                    const std::u16string& catalogue, const std::u16string& folder, const std::u16string& again);

// Finding `f` as paneladd's refusal: panelcheck's code and words, with the line.
Refusal AsRefusal(const Finding& f, const std::u16string& catalogue, const std::u16string& folder,
                  const std::u16string& again);
