#include "tools/common/ConsoleAttributes.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <string_view>

namespace {

// What a console without sequences would be told: text as it is, "[attributes]" for each change.
std::string Translate(std::string_view text, uint16_t normal, uint16_t& current) {
  std::string out;
  WriteWithAttributes(
      text, normal, current, [&](std::string_view piece) { out += piece; },
      [&](uint16_t attributes) { out += "[" + std::to_string(attributes) + "]"; });
  return out;
}

constexpr uint16_t kWhiteOnBlue = kForegroundRed | kForegroundGreen | kForegroundBlue | 0x10;

TEST(ConsoleAttributes, SequencesBecomeAttributesAndNeverShow) {
  struct Case {
    const char* text;
    const char* told;
  };
  // Red 0x4, green 0x2, yellow 0x6, each bright (0x8); the blue background 0x10 is kept.
  const Case cases[] = {
      {"plain", "plain"},
      {"\x1b[31mred\x1b[0m.", "[28]red[23]."},
      {"\x1b[32mok\x1b[0m \x1b[33mwarn\x1b[0m", "[26]ok[23] [30]warn[23]"},
      {"\x1b[1mhead\x1b[0m", "[31]head[23]"},
      {"\x1b[1;31mboth\x1b[0m", "[28]both[23]"},
      {"\x1b[0mnothing to change", "nothing to change"},
      {"\x1b[4munderline\x1b[0m", "underline"},
      {"\x1b[2Jcleared", "cleared"},
      {"cut \x1b[3", "cut "},
      {"\x1b[99999999999999999999mhuge", "huge"},
  };
  for (const auto& c : cases) {
    uint16_t current = kWhiteOnBlue;
    EXPECT_EQ(Translate(c.text, kWhiteOnBlue, current), c.told) << testing::PrintToString(std::string(c.text));
  }
}

TEST(ConsoleAttributes, AColourCarriesOverFromOneWriteToTheNext) {
  uint16_t current = kWhiteOnBlue;
  EXPECT_EQ(Translate("\x1b[33mstill", kWhiteOnBlue, current), "[30]still");
  EXPECT_EQ(Translate(" yellow\x1b[0m", kWhiteOnBlue, current), " yellow[23]");
}

}  // namespace
