/*
 * Turns a file name into its version block in one pass: opens the file, lets FindVersionResource
 * locate the resource, then reads the block through the same open source. A missing or damaged
 * resource gives NoVersionBlock, while a failed open or read gives VersionReadFailure with a
 * message and a code.
 */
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
  switch (found.error) {
    case VersionResourceError::None: {
      std::vector<std::byte> bytes(VersionBlockSize(found.resource));
      if (source->Read(found.resource.fileOffset, bytes)) return VersionBlock(std::move(bytes));
      break;
    }
    // As version.dll answers: a file that is no program, or a damaged one, has no block to read.
    case VersionResourceError::NotProgram:
    case VersionResourceError::NoResource:
    case VersionResourceError::Malformed: return NoVersionBlock{};
    case VersionResourceError::Unreadable: break;
  }
  // Both breaks above land here: bytes that could not be read during the search, and a block that
  // was found but whose own read failed.
  FileError fault = FileByteSource::ReadFault();
  return VersionReadFailure{std::move(fault.message), fault.code};
}

VersionSource& PortableVersionSource() {
  // Built on first use, so the two platform languages are asked for once and then kept.
  static PeVersionSource source;
  return source;
}
