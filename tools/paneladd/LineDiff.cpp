#include "tools/paneladd/LineDiff.h"

#include <algorithm>
#include <cstdint>
#include <vector>

#include "base/Text.h"

// Myers' difference algorithm: a catalogue gains a handful of lines, so the number of edits D is
// small and the O((N+M)·D) time and the D saved frontiers cost next to nothing.

namespace {

enum class Op { Keep, Remove, Add };
struct Edit {
  Op op;
  size_t line;  // in `a` for Keep and Remove, in `b` for Add
};

// The shortest edit script from `a` to `b`; beyond kMaxEdits edits (never the case for lines
// added by paneladd) every line of `a` is removed and every line of `b` added.
constexpr long kMaxEdits = 1000;

std::vector<Edit> Script(const DiffLines& lines) {
  const long n = static_cast<long>(lines.before), m = static_cast<long>(lines.after);
  const long offset = std::min(n + m, kMaxEdits) + 1;
  const auto at = [offset](long k) { return static_cast<size_t>(offset + k); };
  std::vector<long> v(static_cast<size_t>(2 * offset + 1), 0);
  std::vector<std::vector<long>> trace;  // the frontier before each round d
  long found = -1;
  for (long d = 0; d <= std::min(n + m, kMaxEdits) && found < 0; ++d) {
    trace.push_back(v);
    for (long k = -d; k <= d; k += 2) {
      // Down (a line of b added) or right (a line of a removed), whichever reaches further.
      long x = (k == -d || (k != d && v[at(k - 1)] < v[at(k + 1)])) ? v[at(k + 1)] : v[at(k - 1)] + 1;
      long y = x - k;
      while (x < n && y < m && lines.same(static_cast<size_t>(x), static_cast<size_t>(y))) ++x, ++y;
      v[at(k)] = x;
      if (x >= n && y >= m) {
        found = d;
        break;
      }
    }
  }
  std::vector<Edit> edits;
  if (found < 0) {
    for (size_t i = 0; i < lines.before; ++i) edits.push_back({Op::Remove, i});
    for (size_t i = 0; i < lines.after; ++i) edits.push_back({Op::Add, i});
    return edits;
  }
  // Back from the end through the saved frontiers, then the common lines at the start.
  long x = n, y = m;
  for (long d = found; d > 0; --d) {
    const auto& vd = trace[static_cast<size_t>(d)];
    const long k = x - y;
    const bool down = k == -d || (k != d && vd[at(k - 1)] < vd[at(k + 1)]);
    const long prevK = down ? k + 1 : k - 1;
    const long prevX = vd[at(prevK)];
    const long prevY = prevX - prevK;
    for (; x > prevX && y > prevY; --x, --y) edits.push_back({Op::Keep, static_cast<size_t>(x - 1)});
    edits.push_back(down ? Edit{Op::Add, static_cast<size_t>(y - 1)} : Edit{Op::Remove, static_cast<size_t>(x - 1)});
    x = prevX;
    y = prevY;
  }
  for (; x > 0 && y > 0; --x, --y) edits.push_back({Op::Keep, static_cast<size_t>(x - 1)});
  std::reverse(edits.begin(), edits.end());
  return edits;
}

}  // namespace

std::string CutLine(std::u16string_view text, size_t width) {
  if (text.size() <= width) return ToUtf8(text);
  size_t kept = width;
  if (kept > 0 && text[kept - 1] >= 0xD800 && text[kept - 1] <= 0xDBFF) --kept;
  return ToUtf8(text.substr(0, kept)) + kCutMark;
}

std::string UnifiedDiff(const DiffLines& lines, const std::string& name, int context, size_t firstLine) {
  const auto edits = Script(lines);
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
    size_t aLine = firstLine, bLine = firstLine;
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
