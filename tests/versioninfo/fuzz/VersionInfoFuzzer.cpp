// libFuzzer target: the input is both a whole file for the portable reader and a bare version
// block for the lookup walk. Every value found is read to its end, so ASan sees any overrun.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "base/PlatformError.h"
#include "versioninfo/ByteSource.h"
#include "versioninfo/PeVersionReader.h"
#include "versioninfo/PortableVersionInfo.h"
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

void LookUpEverything(std::span<const std::byte> block) {
  for (const char16_t* path : kPaths) {
    const auto value = FindVersionValue(block, path);
    if (!value) continue;
    if (value->offset >= block.size()) std::abort();  // promised: always inside
    size_t end = value->offset;  // read a string to its NUL, inside the block
    while (end + 2 <= block.size() && (block[end] != std::byte{0} || block[end + 1] != std::byte{0})) end += 2;
    Touch(block.data() + value->offset, end - value->offset);
    Touch(block.data() + value->offset, std::min<size_t>(value->length, block.size() - value->offset));
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // An exact-size copy, so a read one byte too far is caught.
  const std::vector<std::byte> bytes(reinterpret_cast<const std::byte*>(data),
                                     reinterpret_cast<const std::byte*>(data) + size);

  PortableVersionInfoApi api([&](const std::u16string&) -> std::unique_ptr<ByteSource> {
    return std::make_unique<MemoryByteSource>(bytes);
  });
  try {
    const TEXEVersionData te = GetEXEVersionData(api, u"fuzz.exe");
    sink = static_cast<uint32_t>(te.CompanyName.size() + te.SpecialBuild.size());
  } catch (const PlatformError&) {
  }
  std::optional<FixedFileInfo> fixed;
  sink = static_cast<uint32_t>(FileVersion(api, u"fuzz.exe", u'v', &fixed).size());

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
