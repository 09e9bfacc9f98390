/*
 * Tests the reasons for plain text before the capability, so a redirected output gets None even
 * when takesSequences is true.
 */
#include "tools/common/ColourChoice.h"

#include <string_view>

ColourWay ChooseColour(const ColourSituation& situation) noexcept {
  if (!situation.terminal) return ColourWay::None;
  if (situation.noColor != nullptr && *situation.noColor != '\0') return ColourWay::None;
  if (situation.term != nullptr && std::string_view(situation.term) == "dumb") return ColourWay::None;
  return situation.takesSequences ? ColourWay::Sequences : ColourWay::Attributes;
}
