/*
 * Runs ChooseColour over a table of output situations and compares each answer with the colouring
 * expected for it.
 */
#include "tools/common/ColourChoice.h"

#include <gtest/gtest.h>

namespace {

struct ColourCase {
  const char* what;
  // Filled by position in the rows: is a terminal, takes sequences, the NO_COLOR value, the TERM
  // value; nullptr stands for an unset variable.
  ColourSituation situation;
  ColourWay way;
};

// Unset and empty differ only in form: NO_COLOR="" still gives Sequences, or Attributes where the
// second flag is false, while "1" gives None for both.
const ColourCase kCases[] = {
    {"redirected output", {false, true, nullptr, nullptr}, ColourWay::None},
    {"redirected output, no sequences either", {false, false, nullptr, nullptr}, ColourWay::None},
    {"a terminal that takes sequences", {true, true, nullptr, "xterm-256color"}, ColourWay::Sequences},
    {"a console that takes sequences, no TERM", {true, true, nullptr, nullptr}, ColourWay::Sequences},
    {"a console that takes none", {true, false, nullptr, nullptr}, ColourWay::Attributes},
    {"NO_COLOR=1", {true, true, "1", nullptr}, ColourWay::None},
    {"NO_COLOR=1 on an old console", {true, false, "1", nullptr}, ColourWay::None},
    {"NO_COLOR set but empty", {true, true, "", nullptr}, ColourWay::Sequences},
    {"NO_COLOR empty on an old console", {true, false, "", nullptr}, ColourWay::Attributes},
    {"TERM=dumb", {true, true, nullptr, "dumb"}, ColourWay::None},
    {"TERM=dumber is not dumb", {true, true, nullptr, "dumber"}, ColourWay::Sequences},
    {"TERM empty", {true, true, nullptr, ""}, ColourWay::Sequences},
};

TEST(ColourChoice, FollowsTheOutputAndTheEnvironment) {
  for (const auto& c : kCases) EXPECT_EQ(ChooseColour(c.situation), c.way) << c.what;
}

}  // namespace
