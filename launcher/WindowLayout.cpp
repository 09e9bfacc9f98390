/*
 * Turns the 96 dpi control table into pixel places. WindowRelativeRect adds the parents' offsets
 * in unscaled units and ScaleRect comes after it, so rounding happens once, on the final edges.
 */
#include "launcher/WindowLayout.h"

#include <cstdint>
#include <cstdlib>

int ScaleLength(int length, int dpi) noexcept {
  if (dpi <= 0) return length;
  const int64_t product = static_cast<int64_t>(length) * dpi;
  const int64_t half = kLayoutDpi / 2;
  // Integer division truncates towards zero, so negatives are rounded by magnitude: at 120 dpi, 2
  // gives 288 / 96 = 3 and -2 gives -3.
  const int64_t rounded = product >= 0 ? (product + half) / kLayoutDpi : -((-product + half) / kLayoutDpi);
  return static_cast<int>(rounded);
}

LayoutRect ScaleRect(const LayoutRect& rect, int dpi) noexcept {
  // At 144 dpi, x = 1 and width = 1 give the edges 2 and 3, so width 1; scaling the width alone
  // would give 2 and overlap a neighbour.
  const int left = ScaleLength(rect.x, dpi);
  const int top = ScaleLength(rect.y, dpi);
  const int right = ScaleLength(rect.x + rect.width, dpi);
  const int bottom = ScaleLength(rect.y + rect.height, dpi);
  return {left, top, right - left, bottom - top};
}

namespace {
const ControlPlace* Find(std::span<const ControlPlace> layout, int id) noexcept {
  for (const ControlPlace& place : layout) {
    if (place.id == id) return &place;
  }
  return nullptr;
}
}  // namespace

std::optional<LayoutRect> WindowRelativeRect(std::span<const ControlPlace> layout, int id) noexcept {
  const ControlPlace* place = Find(layout, id);
  if (place == nullptr) return std::nullopt;
  LayoutRect rect = place->rect;
  // A bounded walk up the parents: a table with a cycle gives no place rather than a hang.
  int parent = place->parentId;
  // kIdComboBoxModel at (8, 27) in a group box at (0, 348) ends at (8, 375).
  for (size_t depth = 0; parent != 0; ++depth) {
    const ControlPlace* up = Find(layout, parent);
    if (up == nullptr || depth >= layout.size()) return std::nullopt;
    rect.x += up->rect.x;
    rect.y += up->rect.y;
    parent = up->parentId;
  }
  return rect;
}
