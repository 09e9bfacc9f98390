#include "tools/paneladd/LineDiff.h"

#include <gtest/gtest.h>

#include <random>
#include <sstream>
#include <string>
#include <vector>

namespace {

DiffLines Of(const std::vector<std::string>& a, const std::vector<std::string>& b) {
  DiffLines lines;
  lines.before = a.size();
  lines.after = b.size();
  lines.same = [&](size_t i, size_t j) { return a[i] == b[j]; };
  lines.text = [&](bool inAfter, size_t i, size_t width) { return (inAfter ? b[i] : a[i]).substr(0, width); };
  return lines;
}

// `a` with the hunks of `diff` (no context) applied, and the number of lines they add or remove.
std::vector<std::string> Applied(const std::vector<std::string>& a, const std::string& diff, size_t& edits) {
  std::vector<std::string> result;
  std::istringstream in(diff);
  size_t next = 0;  // the first line of `a` not yet taken
  edits = 0;
  for (std::string line; std::getline(in, line);) {
    if (line.starts_with("---") || line.starts_with("+++")) continue;
    if (line.starts_with("@@ -")) {
      const size_t start = std::stoul(line.substr(4));
      const size_t length = std::stoul(line.substr(line.find(',') + 1));
      for (const size_t until = length == 0 ? start : start - 1; next < until;) result.push_back(a[next++]);
      continue;
    }
    ++edits;
    if (line[0] == '+') result.push_back(line.substr(1));
    if (line[0] == '-') {
      EXPECT_EQ(a.at(next++), line.substr(1));
    }
  }
  while (next < a.size()) result.push_back(a[next++]);
  return result;
}

// Every diff takes `a` to `b` with the fewest lines added and removed there are (n + m - 2·LCS).
TEST(LineDiff, ShortestScriptOnRandomLines) {
  std::mt19937 random(26);
  for (int round = 0; round < 3000; ++round) {
    const auto lines = [&](size_t count, unsigned kinds) {
      std::vector<std::string> out(count);
      for (auto& line : out) line = std::string(1, static_cast<char>('a' + random() % kinds));
      return out;
    };
    const unsigned kinds = 1 + random() % 4;
    const std::vector<std::string> a = lines(random() % 14, kinds);
    const std::vector<std::string> b = lines(random() % 14, kinds);
    std::vector<std::vector<size_t>> common(a.size() + 1, std::vector<size_t>(b.size() + 1, 0));
    for (size_t i = a.size(); i-- > 0;) {
      for (size_t j = b.size(); j-- > 0;) {
        common[i][j] = a[i] == b[j] ? common[i + 1][j + 1] + 1 : std::max(common[i + 1][j], common[i][j + 1]);
      }
    }
    size_t edits = 0;
    const std::string diff = UnifiedDiff(Of(a, b), "x", 0);
    ASSERT_EQ(Applied(a, diff, edits), b) << diff;
    ASSERT_EQ(edits, a.size() + b.size() - 2 * common[0][0]) << diff;
  }
}

// Thousands of lines added around a few that stay: only those added are told, the rest is
// context (a plan of a thousand versions beside a megabyte-long comment).
TEST(LineDiff, ThousandsAddedAroundLinesThatStay) {
  const std::vector<std::string> a = {"[MODEL]", "SYS0=A", "[PAN0]", "MOD=A", std::string(100000, 'x')};
  std::vector<std::string> b = {"[MODEL]", "SYS0=A"};
  for (int n = 1; n <= 1500; ++n) b.push_back("SYS" + std::to_string(n) + "=B" + std::to_string(n));
  b.insert(b.end(), a.begin() + 2, a.end());
  for (int n = 1; n <= 1500; ++n) b.push_back("[PAN" + std::to_string(n) + "]");
  const std::string diff = UnifiedDiff(Of(a, b), "x");
  EXPECT_EQ(diff.find("\n-"), std::string::npos) << diff.substr(0, 300);
  EXPECT_LT(diff.size(), size_t{100000});
}

}  // namespace
