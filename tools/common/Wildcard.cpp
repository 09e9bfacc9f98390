/*
 * Matches a whole name against a pattern in one loop, without allocating.
 */
#include "tools/common/Wildcard.h"

#include "base/Text.h"

bool HasWildcard(std::u16string_view text) noexcept { return text.find_first_of(u"*?") != std::u16string_view::npos; }

bool MatchesWildcard(std::u16string_view pattern, std::u16string_view name) noexcept {
  // Greedy with one step back to the last '*': linear in practice, never recursive.
  size_t p = 0;
  size_t n = 0;
  size_t star = std::u16string_view::npos;
  size_t resume = 0;
  while (n < name.size()) {
    if (p < pattern.size() && pattern[p] == u'*') {
      star = p++;
      resume = n;
    } else if (p < pattern.size() && (pattern[p] == u'?' || ToUpperOrdinal(pattern[p]) == ToUpperOrdinal(name[n]))) {
      ++p;
      ++n;
    } else if (star != std::u16string_view::npos) {
      // The last '*' takes one more character and matching restarts behind it: "*ab" on "aab"
      // fails at the second 'a', resumes at name position 1 and succeeds.
      p = star + 1;
      n = ++resume;
    } else {
      return false;
    }
  }
  while (p < pattern.size() && pattern[p] == u'*') ++p;
  return p == pattern.size();
}
