#include "tools/verinfo/VerInfoMain.h"

#include <cstdio>

#include "tools/verinfo/VersionJson.h"
#include "versioninfo/PlatformVersionSource.h"

int VerInfoMain(const std::vector<std::u16string>& args, const std::function<void(const std::string&)>& writeLine) {
  VersionSource* source = &PlatformVersionSource();
  std::vector<std::u16string> files;
  for (const auto& arg : args) {
    if (arg == u"--portable")
      source = &PortableVersionSource();
    else
      files.push_back(arg);
  }
  if (files.empty()) {
    std::fputs(
        "usage: verinfo [--portable] file.exe...\n"
        "Prints one JSON object per file: its version strings, first translation and fixed file version.\n",
        stderr);
    return 2;
  }
  // Unexpected failures become a line of their own, so one bad file never hides the rest.
  for (const auto& file : files) {
    try {
      writeLine(VersionJsonLine(*source, file));
    } catch (const std::exception& e) {
      writeLine("{\"file\":" + JsonQuote(file) + ",\"error\":" +
                JsonQuote(std::u16string(e.what(), e.what() + std::char_traits<char>::length(e.what()))) + "}");
    }
  }
  return 0;
}
