#pragma once
// The launcher window's layout at 96 dpi, as data, and the one function that scales it.
// Portable: the scaling is unit-tested on the host.
#include <cstdint>
#include <optional>
#include <span>

#include "launcher/ControlIds.h"

struct LayoutRect {
  int x = 0;
  int y = 0;
  int width = 0;
  int height = 0;
  friend bool operator==(const LayoutRect&, const LayoutRect&) = default;
};

struct ControlPlace {
  int id;
  int parentId;     // 0: the window's client area
  LayoutRect rect;  // relative to the parent's client area, at 96 dpi
};

inline constexpr int kLayoutDpi = 96;
inline constexpr int kClientWidth = 613;
inline constexpr int kClientHeight = 432;
// Fonts are given as character heights in pixels at 96 dpi.
inline constexpr int kWindowFontHeight = 11;
inline constexpr int kLabelFontHeight = 16;
inline constexpr int kListItemHeight = 13;
inline constexpr int kComboItemHeight = 16;

inline constexpr ControlPlace kLanceLayout[] = {
    {kIdFL, 0, {24, 31, 145, 97}},
    {kIdGroupBox1, 0, {0, 348, 613, 84}},  // docked to the bottom
    {kIdLabel1, kIdGroupBox1, {24, 3, 113, 19}},
    {kIdComboBoxModel, kIdGroupBox1, {8, 27, 137, 22}},
    {kIdLabel2, kIdGroupBox1, {176, 3, 41, 19}},
    {kIdComboBoxVersion, kIdGroupBox1, {160, 27, 73, 22}},
    {kIdButtonLancer, kIdGroupBox1, {521, 24, 75, 25}},
    {kIdListBox1, kIdGroupBox1, {2, 62, 609, 20}},  // docked to the bottom of the group box
    {kIdImage1, 0, {0, 0, 613, 348}},               // the client area above the group box
};

// x * dpi / 96, rounded half away from zero (as MulDiv does).
int ScaleLength(int length, int dpi) noexcept;

// Scales the edges, not the sizes, so that controls that touch at 96 dpi still touch.
LayoutRect ScaleRect(const LayoutRect& rect, int dpi) noexcept;

// The place of `id` in the window's client area at 96 dpi (parents' offsets added), or nothing.
std::optional<LayoutRect> WindowRelativeRect(std::span<const ControlPlace> layout, int id) noexcept;
