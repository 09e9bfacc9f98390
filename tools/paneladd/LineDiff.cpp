#include "tools/paneladd/LineDiff.h"

#include <algorithm>
#include <cstdint>
#include <vector>

#include "base/Text.h"

// Myers' difference algorithm in linear space: the middle snake of each part found from both
// ends, the parts before and after it compared in turn. A catalogue gains a handful of lines, or
// a plan's few thousand, so the number of edits D is small: O((N+M)·D) time, O(N+M) memory.

namespace {

enum class Op { Keep, Remove, Add };
struct Edit {
  Op op;
  size_t line;  // in `a` for Keep and Remove, in `b` for Add
};

// Past this much work a part's lines are all told as removed and added instead: no catalogue
// change comes near it, and a diff of two unrelated large files still ends in time.
constexpr long kMostWork = 100'000'000;
constexpr long kFewestEdits = 1000;  // always searched, however long the files

class Differ {
 public:
  explicit Differ(const DiffLines& lines)
      : lines_(lines),
        mostEdits_(
            std::max(kFewestEdits, kMostWork / std::max<long>(1, static_cast<long>(lines.before + lines.after)))) {}

  std::vector<Edit> Script() {
    Compare(0, lines_.before, 0, lines_.after);
    return std::move(edits_);
  }

 private:
  struct Snake {
    size_t x = 0, y = 0, u = 0, v = 0;  // from (x, y) to (u, v), offsets in the part
  };

  bool Same(size_t a, size_t b) const { return lines_.same(a, b); }

  void Keep(size_t from, size_t to) {
    for (size_t i = from; i < to; ++i) edits_.push_back({Op::Keep, i});
  }

  // Lines [aLo, aHi) of `a` against [bLo, bHi) of `b`.
  void Compare(size_t aLo, size_t aHi, size_t bLo, size_t bHi) {
    const size_t aStart = aLo;
    while (aLo < aHi && bLo < bHi && Same(aLo, bLo)) ++aLo, ++bLo;
    Keep(aStart, aLo);
    size_t common = 0;  // lines alike at the end
    while (aLo < aHi - common && bLo < bHi - common && Same(aHi - common - 1, bHi - common - 1)) ++common;
    aHi -= common;
    bHi -= common;
    Snake snake;
    if (aLo == aHi || bLo == bHi || !MiddleSnake(aLo, aHi, bLo, bHi, snake)) {
      for (size_t i = aLo; i < aHi; ++i) edits_.push_back({Op::Remove, i});
      for (size_t i = bLo; i < bHi; ++i) edits_.push_back({Op::Add, i});
    } else {
      Compare(aLo, aLo + snake.x, bLo, bLo + snake.y);
      Keep(aLo + snake.x, aLo + snake.u);
      Compare(aLo + snake.u, aHi, bLo + snake.v, bHi);
    }
    Keep(aHi, aHi + common);
  }

  // A snake of a shortest edit script of the part, met from both ends; false past mostEdits_.
  bool MiddleSnake(size_t aLo, size_t aHi, size_t bLo, size_t bHi, Snake& snake) const {
    const long n = static_cast<long>(aHi - aLo);
    const long m = static_cast<long>(bHi - bLo);
    const long delta = n - m;
    const bool odd = (delta & 1) != 0;
    const long most = std::min((n + m + 1) / 2, mostEdits_);
    const long offset = most + 1;
    const auto at = [offset](long k) { return static_cast<size_t>(offset + k); };
    std::vector<long> forward(static_cast<size_t>(2 * offset + 1), 0);
    std::vector<long> backward(static_cast<size_t>(2 * offset + 1), 0);  // x counted from the ends
    const auto found = [&](long x, long y, long u, long v) {
      snake = {static_cast<size_t>(x), static_cast<size_t>(y), static_cast<size_t>(u), static_cast<size_t>(v)};
      return true;
    };
    for (long d = 0; d <= most; ++d) {
      for (long k = -d; k <= d; k += 2) {
        long x = (k == -d || (k != d && forward[at(k - 1)] < forward[at(k + 1)])) ? forward[at(k + 1)]
                                                                                  : forward[at(k - 1)] + 1;
        long y = x - k;
        const long x0 = x, y0 = y;
        while (x < n && y < m && Same(aLo + static_cast<size_t>(x), bLo + static_cast<size_t>(y))) ++x, ++y;
        forward[at(k)] = x;
        const long c = delta - k;  // the same diagonal, counted from the ends
        if (odd && c >= -(d - 1) && c <= d - 1 && x + backward[at(c)] >= n) return found(x0, y0, x, y);
      }
      for (long c = -d; c <= d; c += 2) {
        long x = (c == -d || (c != d && backward[at(c - 1)] < backward[at(c + 1)])) ? backward[at(c + 1)]
                                                                                    : backward[at(c - 1)] + 1;
        long y = x - c;
        const long x0 = x, y0 = y;
        while (x < n && y < m && Same(aLo + static_cast<size_t>(n - 1 - x), bLo + static_cast<size_t>(m - 1 - y))) {
          ++x, ++y;
        }
        backward[at(c)] = x;
        const long k = delta - c;
        if (!odd && k >= -d && k <= d && x + forward[at(k)] >= n) return found(n - x, m - y, n - x0, m - y0);
      }
    }
    return false;
  }

  const DiffLines& lines_;
  const long mostEdits_;
  std::vector<Edit> edits_;
};

}  // namespace

std::string CutLine(std::u16string_view text, size_t width) {
  if (text.size() <= width) return ToUtf8(text);
  size_t kept = width;
  if (kept > 0 && text[kept - 1] >= 0xD800 && text[kept - 1] <= 0xDBFF) --kept;
  return ToUtf8(text.substr(0, kept)) + kCutMark;
}

std::string UnifiedDiff(const DiffLines& lines, const std::string& name, int context, size_t firstLine,
                        long afterShift) {
  const auto edits = Differ(lines).Script();
  const size_t count = edits.size();
  const size_t ctx = static_cast<size_t>(std::max(context, 0));
  std::string out;
  size_t i = 0;
  while (true) {
    while (i < count && edits[i].op == Op::Keep) ++i;
    if (i == count) break;
    // One hunk: `ctx` kept lines before its first change, then changes as long as at most
    // 2·ctx kept lines lie between them, then `ctx` kept lines.
    const size_t begin = i - std::min(i, ctx);
    size_t last = i;  // one past the hunk's last change
    while (true) {
      while (last < count && edits[last].op != Op::Keep) ++last;
      size_t next = last;
      while (next < count && edits[next].op == Op::Keep) ++next;
      if (next == count || next - last > 2 * ctx) break;
      last = next;
    }
    const size_t end = std::min(count, last + ctx);
    // Line numbers (1-based) and lengths of the hunk on each side.
    size_t aStart = 0, bStart = 0, aLen = 0, bLen = 0;
    bool aSet = false, bSet = false;
    size_t aLine = firstLine;
    auto bLine = static_cast<size_t>(static_cast<long>(firstLine) + afterShift);
    for (size_t j = 0; j < begin; ++j) {
      if (edits[j].op != Op::Add) ++aLine;
      if (edits[j].op != Op::Remove) ++bLine;
    }
    std::string body;
    for (size_t j = begin; j < end; ++j) {
      const Edit& e = edits[j];
      if (e.op != Op::Add) {
        if (!aSet) aStart = aLine + 1, aSet = true;
        ++aLen;
        ++aLine;
      }
      if (e.op != Op::Remove) {
        if (!bSet) bStart = bLine + 1, bSet = true;
        ++bLen;
        ++bLine;
      }
      const char mark = e.op == Op::Keep ? ' ' : e.op == Op::Add ? '+' : '-';
      body += mark + lines.text(e.op == Op::Add, e.line, e.op == Op::Keep ? kContextWidth : SIZE_MAX) + "\n";
    }
    if (!aSet) aStart = aLine;  // no line on this side: the line before the hunk
    if (!bSet) bStart = bLine;
    if (out.empty()) out = "--- " + name + "\n+++ " + name + "\n";
    out += "@@ -" + std::to_string(aStart) + "," + std::to_string(aLen) + " +" + std::to_string(bStart) + "," +
           std::to_string(bLen) + " @@\n" + body;
    i = end;
  }
  return out;
}
