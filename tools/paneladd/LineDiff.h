#pragma once
#include <cstddef>
#include <functional>
#include <string>
#include <string_view>

// Context lines longer than this many characters are shown cut, followed by kCutMark: a catalogue
// line can be megabytes long, and the lines around a change only say where it is.
inline constexpr size_t kContextWidth = 200;
inline constexpr char kCutMark[] = " [... cut]";

// The lines of both sides of a diff, held by the caller: how many, whether two are the same, and
// the text of one as UTF-8, cut to `width` characters when it is longer (CutLine).
struct DiffLines {
  size_t before = 0;
  size_t after = 0;
  std::function<bool(size_t a, size_t b)> same;  // line `a` of before, line `b` of after
  std::function<std::string(bool inAfter, size_t line, size_t width)> text;
};

// The change from `before` to `after` as a unified diff of their lines (UTF-8, "---"/"+++" naming
// `name`), with `context` unchanged lines around each change; "" when nothing changed. Both may be
// parts of larger texts that begin after `firstLine` lines of `before` (and `afterShift` more or
// fewer of `after`): the line numbers count those too. Added and removed lines are shown whole,
// context lines cut to kContextWidth.
std::string UnifiedDiff(const DiffLines& lines, const std::string& name, int context = 3, size_t firstLine = 0,
                        long afterShift = 0);

// `text` as UTF-8; beyond `width` characters cut, with kCutMark (never inside a surrogate pair).
std::string CutLine(std::u16string_view text, size_t width);
