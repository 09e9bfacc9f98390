#pragma once
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "versioninfo/ByteSource.h"
#include "versioninfo/FileByteSource.h"
#include "versioninfo/PeVersionReader.h"
#include "versioninfo/VersionSource.h"

// Version blocks read from the file's bytes, without version.dll: the resource found by
// FindVersionResource, read whole (at most 65535 bytes, the most a root wLength can describe).
class PeVersionSource final : public VersionSource {
 public:
  // Opens a file, or says in `error` why it cannot.
  using Opener = std::function<std::unique_ptr<ByteSource>(const std::u16string& fileName, FileError& error)>;

  // Reads real files; the languages are the user's and the system's (en-US off Windows).
  PeVersionSource();
  // `userLanguage` picks among a program's version resources in several languages.
  explicit PeVersionSource(Opener opener, uint16_t userLanguage = kLanguageEnUs,
                           uint16_t systemLanguage = kLanguageEnUs);

  VersionBlockRead ReadVersionBlock(const std::u16string& file) override;

 private:
  Opener open_;
  uint16_t userLanguage_;
  uint16_t systemLanguage_;
};

// The reader over real files, in every build (the tools' --portable, the cross-checks).
VersionSource& PortableVersionSource();
