// Writes generated PE images and bare blocks into a folder: the fuzzer's starting corpus.
#include <cstdio>
#include <filesystem>
#include <string>

#include "testing/PeImageBuilder.h"

// Serialises three blocks once, wraps them in images for both values of the image flag, then adds
// two bare blocks and one shortened block in an image: eleven files, seed0 to seed10.
int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: %s FOLDER\n", argv[0]);
    return 2;
  }
  const std::filesystem::path folder = argv[1];
  std::filesystem::create_directories(folder);
  const std::vector<std::pair<std::u16string, std::u16string>> strings = {{u"CompanyName", u"Acme Corp"},
                                                                          {u"FileDescription", u"Panel tool"},
                                                                          {u"FileVersion", u"2.1.05.7"},
                                                                          {u"LegalTrademarks", u"TM"}};
  const Bytes english =
      SerializeVersionNode(MakeVersionInfo({10, 20, 30, 40}, {{u"040904E4", strings}}, {{{0x0409, 0x04E4}}}));
  // The 040C04B0 table stands first, with its key in lower-case hex, so a lookup of 040904E4 has
  // to get past it.
  const Bytes two = SerializeVersionNode(
      MakeVersionInfo({2, 1, 0, 15}, {{u"040c04b0", {{u"CompanyName", u"Acme SA"}}}, {u"040904E4", strings}},
                      {{{0x040C, 0x04B0}, {0x0409, 0x04E4}}}));
  const Bytes noTranslation =
      SerializeVersionNode(MakeVersionInfo({1, 0, 0, 0}, {{u"040904E4", strings}}, std::nullopt));
  int n = 0;
  // n is both the next file's number and the count printed at the end.
  auto write = [&](const Bytes& bytes) { WriteFile(folder / ("seed" + std::to_string(n++)), bytes); };
  for (const bool plus : {false, true}) {
    write(BuildPeImageWithVersion(english, {plus}).bytes);
    write(BuildPeImageWithVersion(two, {plus}).bytes);
    write(BuildPeImageWithVersion(noTranslation, {plus}).bytes);
    // Two version resources share id 1 and differ in language, so a reader has to choose between
    // them.
    write(BuildPeImage({{u"PNG", uint16_t{1}, 0x0409, Bytes(16, std::byte{7})},
                        {kRtVersion, uint16_t{1}, 0x0407, two},
                        {kRtVersion, uint16_t{1}, 0x0409, english}},
                       {plus})
              .bytes);
  }
  write(english);
  write(two);
  // A block that ends two bytes into its translation entry.
  Bytes cut = english;
  // An entry is two 16-bit values: 0x0409 stays and 0x04E4 is lost, while lengths already
  // serialised into the block stay unchanged.
  cut.resize(cut.size() - 2);
  write(BuildPeImageWithVersion(cut, {false}).bytes);
  std::printf("%d seeds in %s\n", n, folder.string().c_str());
  return 0;
}
