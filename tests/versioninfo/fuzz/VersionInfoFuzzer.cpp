// libFuzzer target: the input is both a whole file for the portable reader and a bare version
// block for the lookup walk. Every reader the launcher and the tools use runs on it: through
// memory and through a real file (which must agree), the block's own readers, verinfo's line.
// Every value found is read to its end, so ASan sees any overrun.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iterator>
#include <optional>
#include <span>
#include <string>
#include <variant>
#include <vector>

#include "base/PlatformError.h"
#include "base/Text.h"
#include "tools/verinfo/VersionJson.h"
#include "versioninfo/ByteSource.h"
#include "versioninfo/PeVersionReader.h"
#include "versioninfo/PeVersionSource.h"
#include "versioninfo/VersionBlock.h"
#include "versioninfo/VersionReading.h"

namespace {

const char16_t* const kPaths[] = {
    u"",
    u"\\",
    u"\\VarFileInfo\\Translation",
    u"\\VarFileInfo\\Translation\\",
    u"\\StringFileInfo",
    u"\\StringFileInfo\\040904E4",
    u"\\StringFileInfo\\040904E4\\CompanyName",
    u"\\stringfileinfo\\\\040904e4\\FileVersion\\",
    u"\\StringFileInfo\\040904B0\\FileDescription",
};

volatile uint32_t sink;

void Touch(const std::byte* p, size_t count) {
  uint32_t sum = 0;
  for (size_t i = 0; i < count; ++i) sum += std::to_integer<uint32_t>(p[i]);
  sink = sum;
}

// The one-pass lookup of the twelve strings (and a name asked twice) finds what each lookup alone
// finds.
void CompareOnePass(std::span<const std::byte> block) {
  static constexpr std::u16string_view kParent = u"\\StringFileInfo\\040904E4";
  static constexpr std::u16string_view kNames[] = {
      u"CompanyName",     u"FileDescription",  u"FileVersion", u"InternalName",   u"LegalCopyright",
      u"LegalTrademarks", u"OriginalFileName", u"ProductName", u"ProductVersion", u"Comments",
      u"PrivateBuild",    u"SpecialBuild",     u"companyname"};
  std::optional<VersionValue> found[std::size(kNames)];
  FindVersionValues(block, kParent, kNames, found);
  for (size_t i = 0; i < std::size(kNames); ++i) {
    const auto alone = FindVersionValue(block, std::u16string(kParent) + u"\\" + std::u16string(kNames[i]));
    if (found[i].has_value() != alone.has_value()) std::abort();
    if (alone && (found[i]->offset != alone->offset || found[i]->length != alone->length)) std::abort();
  }
}

void LookUpEverything(std::span<const std::byte> block) {
  for (const char16_t* path : kPaths) {
    const auto value = FindVersionValue(block, path);
    if (!value) continue;
    if (value->offset >= block.size()) std::abort();  // promised: always inside
    size_t end = value->offset;                       // read a string to its NUL, inside the block
    while (end + 2 <= block.size() && (block[end] != std::byte{0} || block[end + 1] != std::byte{0})) end += 2;
    Touch(block.data() + value->offset, end - value->offset);
    Touch(block.data() + value->offset, std::min<size_t>(value->length, block.size() - value->offset));
  }
  CompareOnePass(block);
}

// Everything the launcher, panelcheck, paneladd and verinfo ask about one file, as one
// comparable text.
std::string AskEverything(VersionSource& source, const std::u16string& name) {
  std::u16string out;
  try {
    const TEXEVersionData te = GetEXEVersionData(source, name);
    out += te.CompanyName + u"|" + te.FileDescription + u"|" + te.FileVersion + u"|" + te.LegalCopyright + u"|" +
           te.SpecialBuild;
  } catch (const PlatformError& e) {
    out += u"error " + e.Message();
  }
  std::optional<FixedFileInfo> fixed;
  out += u"|" + FileVersion(source, name, u'v', &fixed);

  const VersionBlockRead read = source.ReadVersionBlock(name);
  out += u"|" + ToU16(static_cast<int>(read.index()));
  std::optional<FixedFileInfo> part;
  if (const auto* block = std::get_if<VersionBlock>(&read)) {
    try {
      out += u"|" + VersionStrings(*block).ProductName;
    } catch (const PlatformError& e) {
      out += u"|error " + e.Message();
    }
    part = block->FixedPart();
    const std::optional<TLandCodepage> first = block->FirstTranslation();
    out += u"|" + (part ? ToU16Unsigned(part->dwFileVersionLS) : u"-") + u"|" + (first ? TranslationKey(*first) : u"-");
    for (const char16_t* path : kPaths) out += u"|" + block->Text(path);
  }
  // Whether the fixed part reads must not depend on the reader used.
  if (part.has_value() != fixed.has_value()) std::abort();
  const std::string line = VersionJsonLine(source, name);
  return ToUtf8(out) + "\n" + line.substr(line.find(','));  // the line without the file's name
}

// One file per fuzzing process, rewritten for each input.
const std::string& ScratchFile() {
  static const std::string path = "/tmp/versioninfo-fuzz-" + std::to_string(::getpid()) + ".exe";
  return path;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // An exact-size copy, so a read one byte too far is caught.
  const std::vector<std::byte> bytes(reinterpret_cast<const std::byte*>(data),
                                     reinterpret_cast<const std::byte*>(data) + size);

  PeVersionSource memory([&](const std::u16string&, FileError&) -> std::unique_ptr<ByteSource> {
    return std::make_unique<MemoryByteSource>(bytes);
  });
  const std::string fromMemory = AskEverything(memory, u"fuzz.exe");

  // The same bytes through the file reader (its window).
  if (FILE* file = std::fopen(ScratchFile().c_str(), "wb")) {
    const bool written = size == 0 || std::fwrite(data, 1, size, file) == size;
    if (std::fclose(file) == 0 && written) {
      PeVersionSource files;
      const std::string fromFile = AskEverything(files, FromFileSystemName(ScratchFile()));
      if (fromFile != fromMemory) {
        std::fprintf(stderr, "memory:\n%s\nfile:\n%s\n", fromMemory.c_str(), fromFile.c_str());
        std::abort();
      }
    }
  }

  MemoryByteSource source(bytes);
  const VersionResourceResult found = FindVersionResource(source);
  if (found.error == VersionResourceError::None) {
    if (found.resource.fileOffset + found.resource.size > bytes.size()) std::abort();
    const uint32_t blockSize = VersionBlockSize(found.resource);
    LookUpEverything(std::span(bytes).subspan(static_cast<size_t>(found.resource.fileOffset), blockSize));
  }
  LookUpEverything(bytes);
  return 0;
}
