// The label rule by itself: widths and cuts with a small font whose sums are easy to follow, and
// the findings with the launcher's own table (48 pixels of text in "Vers.", 112 in "Choose Model").
#include "tools/panelcheck/LabelCut.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/Text.h"

namespace {

// "..." is 6 pixels wide; a character outside the table counts 9.
constexpr CharWidth kSmallWidths[] = {{u' ', 3}, {u'.', 2}, {u'a', 5}, {u'b', 7}};
const LabelFontWidths kSmall{9, kSmallWidths};

struct CutCase {
  std::u16string text;
  int area;
  int width;
  std::u16string shown;
};

const CutCase kCuts[] = {
    {u"", 0, 0, u""},
    {u"ab", 12, 12, u"ab"},    // exactly as wide as the area: whole
    {u"ab", 11, 12, u"a..."},  // a pixel short: the longest start that fits with "..." after it
    {u"aab", 16, 17, u"aa..."},
    {u"aab", 15, 17, u"a..."},
    {u"a b", 14, 15, u"a ..."},  // a blank before the dots stays, as DrawText leaves it
    {u"bbb", 12, 21, u"..."},    // no character fits beside the dots: the dots alone
    {u"bbb", 3, 21, u"..."},     // even where they do not fit themselves (DrawText clips them)
    {u"a?", 14, 14, u"a?"},      // '?' is not in the table: it counts 9
    {u"a?b", 20, 21, u"a?..."},
    {u"a\U0001F600b", 20, 30, u"a..."},  // each half of a pair counts 9, and a pair is not split
};

TEST(LabelCut, MeasuresAndCutsAsDrawTextWithEndEllipsis) {
  for (const CutCase& c : kCuts) {
    SCOPED_TRACE(ToUtf8(c.text) + " in " + std::to_string(c.area));
    EXPECT_EQ(LabelWidth(c.text, kSmall), c.width);
    EXPECT_EQ(ShownLabel(c.text, c.area, kSmall), c.shown);
  }
}

struct Offer {
  std::u16string label;
  size_t line;
};
struct ModelOffer {
  Offer model;
  std::vector<Offer> versions;
};
struct Expected {
  std::string code;
  size_t line;
  std::u16string message;  // empty: not compared
};
struct LintCase {
  std::string name;
  std::vector<ModelOffer> models;
  std::vector<Expected> findings;  // in the order reported
};

std::vector<ModelReport> Reports(const std::vector<ModelOffer>& models) {
  std::vector<ModelReport> reports;
  for (size_t m = 0; m < models.size(); ++m) {
    ModelReport report;
    report.name = models[m].model.label;
    report.line = models[m].model.line;
    report.section = u"PAN" + ToU16(static_cast<long long>(m));
    for (const Offer& offer : models[m].versions) {
      VersionReport version;
      version.label = offer.label;
      version.line = offer.line;
      report.versions.push_back(version);
    }
    reports.push_back(std::move(report));
  }
  return reports;
}

const std::vector<LintCase> kLintCases = {
    {"TheDemoFits",
     {{{u"TouchLine 7", 2}, {{u"V7.4", 7}, {u"V7.5", 10}}},
      {{u"KP-300", 3}, {{u"V1.0", 15}, {u"V2.1", 18}}},
      {{u"KP-500", 4}, {{u"V3.0", 23}}}},
     {}},
    // 45 pixels is clear of the end; 46 to 48 are close to it; 49 is cut.
    {"CloseToTheEndAndCut",
     {{{u"M", 2}, {{u"V3.0 (E1)", 5}, {u"V3.0 (EU)", 8}, {u"V7.6 rc1a", 11}, {u"V7.6 SP12", 14}}}},
     {{"label-cut", 8,
       u"Model \"M\" version \"V3.0 (EU)\" is 46 pixels wide, within 3 of the 48 that \"Vers.\" shows: where Windows' "
       u"Tahoma is a pixel wider, it may read \"V3.0 (E...\""},
      {"label-cut", 11,
       u"Model \"M\" version \"V7.6 rc1a\" is 48 pixels wide, within 3 of the 48 that \"Vers.\" shows: where Windows' "
       u"Tahoma is a pixel wider, it may read \"V7.6 rc...\""},
      {"label-cut", 14,
       u"Model \"M\" version \"V7.6 SP12\" is 49 pixels wide and \"Vers.\" shows 48: it reads \"V7.6 SP...\""}}},
    {"LookAlike",
     {{{u"M", 2}, {{u"Release 2.1 EU", 5}, {u"V1.0", 8}, {u"Release 2.1 US", 11}}}},
     {{"label-cut", 5, u""},
      {"label-cut", 11, u""},
      {"labels-look-alike", 5,
       u"Model \"M\": versions \"Release 2.1 EU\" and \"Release 2.1 US\" both read \"Releas...\" in \"Vers.\": the "
       u"technician cannot tell them apart"}}},
    {"ThreeLookAlike",
     {{{u"M", 2}, {{u"Release 2.1 EU", 5}, {u"Release 2.1 US", 8}, {u"Release 2.1 DE", 11}}}},
     {{"label-cut", 5, u""},
      {"label-cut", 8, u""},
      {"label-cut", 11, u""},
      {"labels-look-alike", 5,
       u"Model \"M\": versions \"Release 2.1 EU\", \"Release 2.1 US\" and \"Release 2.1 DE\" all read \"Releas...\" in "
       u"\"Vers.\": the technician cannot tell them apart"}}},
    // A whole label that reads as another one cut.
    {"WholeLabelLikeACutOne",
     {{{u"M", 2}, {{u"V7.6 SP12", 5}, {u"V7.6 SP...", 8}}}},
     {{"label-cut", 5, u""}, {"label-cut", 8, u""}, {"labels-look-alike", 5, u""}}},
    // The same label twice is not two labels alike; nor are labels of two models.
    {"SameLabelOrOtherModel",
     {{{u"M", 2}, {{u"Release 2.1 EU", 5}, {u"Release 2.1 EU", 8}}}, {{u"N", 3}, {{u"Release 2.1 US", 12}}}},
     {{"label-cut", 5, u""}, {"label-cut", 8, u""}, {"label-cut", 12, u""}}},
    {"ModelNames",
     {{{u"TouchLine Designer 7 Professional", 2}, {}},
      {{u"TouchLine Designer 7 Standard", 3}, {}},
      {{u"KP-300", 4}, {}}},
     {{"label-cut", 2,
       u"Model \"TouchLine Designer 7 Professional\" is 181 pixels wide and \"Choose Model\" shows 112: it reads "
       u"\"TouchLine Designe...\""},
      {"label-cut", 3, u""},
      {"labels-look-alike", 2,
       u"Models \"TouchLine Designer 7 Professional\" and \"TouchLine Designer 7 Standard\" both read \"TouchLine "
       u"Designe...\" in \"Choose Model\": the technician cannot tell them apart"}}},
};

void PrintTo(const LintCase& c, std::ostream* out) { *out << c.name; }

class LabelLint : public testing::TestWithParam<LintCase> {};

TEST_P(LabelLint, ReportsCutLabelsAndLabelsThatLookAlike) {
  const LintCase& c = GetParam();
  const std::vector<ModelReport> models = Reports(c.models);
  std::vector<Finding> findings;
  LintLabelWidths(models, findings);
  ASSERT_EQ(findings.size(), c.findings.size());
  for (size_t i = 0; i < findings.size(); ++i) {
    const Finding& f = findings[i];
    const Expected& e = c.findings[i];
    SCOPED_TRACE(ToUtf8(f.message));
    EXPECT_EQ(f.code, e.code);
    EXPECT_EQ(f.line, e.line);
    EXPECT_EQ(f.severity, e.code == "labels-look-alike" ? Severity::CatalogueError : Severity::Warning);
    if (!e.message.empty()) {
      EXPECT_EQ(f.message, e.message);
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Cases, LabelLint, testing::ValuesIn(kLintCases),
                         [](const testing::TestParamInfo<LintCase>& param) { return param.param.name; });

// What a finding is about, for scripts and for the report's grouping.
TEST(LabelLint, NamesTheModelTheVersionAndEveryLabelAlike) {
  const std::vector<ModelReport> models =
      Reports({{{u"M", 2}, {{u"Release 2.1 EU", 5}, {u"Release 2.1 US", 8}}}, {{u"TouchLine Designer 7 Pro", 3}, {}}});
  std::vector<Finding> findings;
  LintLabelWidths(models, findings);
  ASSERT_EQ(findings.size(), 4u);
  EXPECT_EQ(findings[0].model, u"TouchLine Designer 7 Pro");
  EXPECT_EQ(findings[0].version, u"");
  EXPECT_EQ(findings[1].model, u"M");
  EXPECT_EQ(findings[1].section, u"PAN0");
  EXPECT_EQ(findings[1].version, u"Release 2.1 EU");
  EXPECT_EQ(findings[3].code, "labels-look-alike");
  EXPECT_EQ(findings[3].version, u"Release 2.1 EU");
  EXPECT_EQ(findings[3].names, (std::vector<std::u16string>{u"Release 2.1 EU", u"Release 2.1 US"}));
}

}  // namespace
