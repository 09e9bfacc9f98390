/*
 * Checks the layout arithmetic of the launcher window without opening one. The first tests take
 * ScaleRect and ScaleLength through fixed numbers; the next ones turn places relative to a parent
 * into window coordinates, including tables whose parents are broken. The last ones join both
 * steps on the real table kLanceLayout: each control is placed in the window at 96 dpi first and
 * scaled afterwards, and the results must still touch and nest as they did before.
 */
#include "launcher/WindowLayout.h"

#include <gtest/gtest.h>

#include <set>

namespace {

struct ScaleCase {
  int dpi;
  LayoutRect at96;
  LayoutRect expected;
};

// MulDiv rounding on each edge: 27 * 1.25 = 33.75 -> 34, 49 * 1.25 = 61.25 -> 61.
const ScaleCase kScaleCases[] = {
    {96, {8, 27, 137, 22}, {8, 27, 137, 22}},
    {120, {8, 27, 137, 22}, {10, 34, 171, 27}},
    {144, {8, 27, 137, 22}, {12, 41, 206, 33}},
    {192, {8, 27, 137, 22}, {16, 54, 274, 44}},
    {144, {0, 348, 613, 84}, {0, 522, 920, 126}},
    {120, {521, 372, 75, 25}, {651, 465, 94, 31}},
    {168, {1, 1, 1, 1}, {2, 2, 2, 2}},  // 1.75 -> 2 on both edges
    {72, {1, 1, 1, 1}, {1, 1, 1, 1}},   // shrinking: 0.75 -> 1, 1.5 -> 2
};

// The size must be the difference of two rounded edges, not a rounded size. At 120 dpi the height
// 22 alone would give 27.5 -> 28, while the edges give 61 - 34 = 27.
TEST(ScaleRect, ScalesEdgesWithMulDivRounding) {
  for (const ScaleCase& c : kScaleCases) {
    SCOPED_TRACE(c.dpi);
    EXPECT_EQ(ScaleRect(c.at96, c.dpi), c.expected);
  }
}

TEST(ScaleLength, RoundsHalfAwayFromZeroLikeMulDiv) {
  EXPECT_EQ(ScaleLength(11, 96), 11);
  EXPECT_EQ(ScaleLength(11, 120), 14);  // 13.75
  EXPECT_EQ(ScaleLength(11, 144), 17);  // 16.5
  EXPECT_EQ(ScaleLength(16, 144), 24);
  // -16.5 must become -17; adding a half and rounding down would give -16.
  EXPECT_EQ(ScaleLength(-11, 144), -17);
  EXPECT_EQ(ScaleLength(13, 192), 26);
  EXPECT_EQ(ScaleLength(13, 0), 13);  // an unknown DPI leaves lengths alone
}

TEST(WindowRelativeRect, AddsTheGroupBoxOrigin) {
  EXPECT_EQ(WindowRelativeRect(kLanceLayout, kIdButtonLancer), (LayoutRect{521, 372, 75, 25}));
  EXPECT_EQ(WindowRelativeRect(kLanceLayout, kIdListBox1), (LayoutRect{2, 410, 609, 20}));
  EXPECT_EQ(WindowRelativeRect(kLanceLayout, kIdImage1), (LayoutRect{0, 0, 613, 348}));
  EXPECT_FALSE(WindowRelativeRect(kLanceLayout, 4242).has_value());
}

// The orphan's parent 7 is not in its table, and the cycle's two entries name each other, so a
// lookup that followed parents without a limit would never return.
TEST(WindowRelativeRect, GivesNoPlaceForBrokenParents) {
  const ControlPlace orphan[] = {{1, 7, {1, 2, 3, 4}}};
  EXPECT_FALSE(WindowRelativeRect(orphan, 1).has_value());
  const ControlPlace cycle[] = {{1, 2, {0, 0, 1, 1}}, {2, 1, {0, 0, 1, 1}}};
  EXPECT_FALSE(WindowRelativeRect(cycle, 1).has_value());
}

// Docked and adjacent controls must stay docked and adjacent at every density.
TEST(LanceLayout, KeepsDockingAtEveryDpi) {
  for (int dpi : {96, 120, 144, 168, 192, 240, 288}) {
    SCOPED_TRACE(dpi);
    const LayoutRect client = ScaleRect({0, 0, kClientWidth, kClientHeight}, dpi);
    const LayoutRect group = ScaleRect(*WindowRelativeRect(kLanceLayout, kIdGroupBox1), dpi);
    const LayoutRect image = ScaleRect(*WindowRelativeRect(kLanceLayout, kIdImage1), dpi);
    const LayoutRect list = ScaleRect(*WindowRelativeRect(kLanceLayout, kIdListBox1), dpi);
    EXPECT_EQ(group.y + group.height, client.height);
    EXPECT_EQ(group.width, client.width);
    // The shared edge is one number at 96 dpi, so both rectangles must round it alike; heights
    // rounded on their own could leave a gap or an overlap of a pixel.
    EXPECT_EQ(image.y + image.height, group.y);
    EXPECT_EQ(image.width, client.width);
    EXPECT_LE(list.y + list.height, group.y + group.height);
    EXPECT_GE(list.x, group.x);
    EXPECT_LE(list.x + list.width, group.x + group.width);
  }
}

TEST(LanceLayout, PlacesEveryControlOnce) {
  std::set<int> ids;
  // insert reports false for an id already in the set, so this loop finds duplicates and the next
  // one finds ids that have no place.
  for (const ControlPlace& place : kLanceLayout) EXPECT_TRUE(ids.insert(place.id).second) << place.id;
  for (int id : {kIdListBox1, kIdFL, kIdGroupBox1, kIdComboBoxModel, kIdLabel1, kIdComboBoxVersion, kIdLabel2,
                 kIdButtonLancer, kIdImage1}) {
    EXPECT_TRUE(ids.count(id)) << id;
  }
}

}  // namespace
