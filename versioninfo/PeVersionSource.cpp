#include "versioninfo/PeVersionSource.h"

#include <utility>
#include <vector>

#include "versioninfo/PlatformLanguage.h"

PeVersionSource::PeVersionSource()
    : PeVersionSource(
          [](const std::u16string& fileName, FileError& error) -> std::unique_ptr<ByteSource> {
            return FileByteSource::Open(fileName, error);
          },
          PlatformUserLanguage(), PlatformSystemLanguage()) {}

PeVersionSource::PeVersionSource(Opener opener, uint16_t userLanguage, uint16_t systemLanguage)
    : open_(std::move(opener)), userLanguage_(userLanguage), systemLanguage_(systemLanguage) {}

VersionBlockRead PeVersionSource::ReadVersionBlock(const std::u16string& file) {
  FileError error;
  const std::unique_ptr<ByteSource> source = open_(file, error);
  if (!source) return VersionReadFailure{std::move(error.message), error.code};
  const VersionResourceResult found = FindVersionResource(*source, userLanguage_, systemLanguage_);
  if (found.error == VersionResourceError::NoResource) return NoVersionBlock{};
  std::vector<std::byte> bytes;
  if (found.error == VersionResourceError::None) {
    bytes.resize(VersionBlockSize(found.resource));
    if (source->Read(found.resource.fileOffset, bytes)) return VersionBlock(std::move(bytes));
  }
  FileError fault = FileByteSource::ReadFault();
  return VersionReadFailure{std::move(fault.message), fault.code};
}

VersionSource& PortableVersionSource() {
  static PeVersionSource source;
  return source;
}
