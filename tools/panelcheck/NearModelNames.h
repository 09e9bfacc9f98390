#pragma once
#include <vector>

#include "tools/panelcheck/CatalogueLint.h"
#include "tools/panelcheck/CheckReport.h"

// Two offered models whose names are a typo apart (within paneladd's "did you mean" reach, or
// differing only in case or blanks): a typo that became a model. Names whose numbers differ
// ("KP-300", "KP-500"; "TouchLine 7", "TouchLine 8") are different models on purpose. `lines[i]` is the line of
// models[i]'s SYS key (0 when unknown).
void NearModelNames(const std::vector<ModelSection>& models, const std::vector<size_t>& lines,
                    std::vector<Finding>& findings);
