#include "tools/common/JsonWriter.h"

#include <gtest/gtest.h>

#include <string>

namespace {

struct Case {
  const char* name;
  std::u16string value;
  const char* full;   // as JsonEscapes::Full writes it
  const char* basic;  // as JsonEscapes::Basic writes it
};

std::string Written(JsonEscapes escapes, std::u16string_view value) {
  std::string out;
  JsonWriter json([&out](std::string_view piece) { out += piece; }, escapes, JsonLayout::OneLine);
  json.String(value);
  json.Finish();
  out.pop_back();  // the writer's line break
  return out;
}

// Plain ASCII is copied a run at a time; each row puts an escape or a non-ASCII character at a
// run's start, middle or end.
TEST(JsonWriter, EscapesOnlyWhatJsonNeedsAroundRunsOfPlainText) {
  const Case cases[] = {
      {"empty", u"", R"("")", R"("")"},
      {"plain", u"Korvel Ostrane 2.1", R"("Korvel Ostrane 2.1")", R"("Korvel Ostrane 2.1")"},
      {"quote and backslash", u"\"a\\b\"", R"("\"a\\b\"")", R"("\"a\\b\"")"},
      {"short escapes", u"\n\r\t\b\fx", R"("\n\r\t\b\fx")", R"("\n\u000d\u0009\u0008\u000cx")"},
      {"other controls and DEL", std::u16string(u"a\u0001") + u'\0' + u"\u001F\u007Fz",
       R"("a\u0001\u0000\u001f\u007fz")", R"("a\u0001\u0000\u001f\u007fz")"},
      {"non-ASCII between runs", u"Soci\u00E9t\u00E9 \u03A9!", "\"Soci\xC3\xA9t\xC3\xA9 \xCE\xA9!\"",
       "\"Soci\xC3\xA9t\xC3\xA9 \xCE\xA9!\""},
      {"a pair", u"x\U0001F642", "\"x\xF0\x9F\x99\x82\"", "\"x\xF0\x9F\x99\x82\""},
      {"lone high at the end", u"ab\xD800", R"("ab\uD800")", "\"ab\xEF\xBF\xBD\""},
      {"lone low after text", u"\u00E9\xDC00x", "\"\xC3\xA9\\uDC00x\"", "\"\xC3\xA9\xEF\xBF\xBDx\""},
      {"high before a non-low", u"\xD83D\u00E9", "\"\\uD83D\xC3\xA9\"", "\"\xEF\xBF\xBD\xC3\xA9\""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(Written(JsonEscapes::Full, c.value), c.full);
    EXPECT_EQ(Written(JsonEscapes::Basic, c.value), c.basic);
  }
}

}  // namespace
