#pragma once
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "versioninfo/ByteSource.h"
#include "versioninfo/VersionInfoApi.h"

// The three version calls answered from the file's bytes, without version.dll.
//
// GetFileVersionInfoSize gives the resource's own size (at most 65535 bytes, the most a root
// wLength can describe). version.dll gives the resource size x2 + 4, room it keeps for an ANSI
// copy and a "FE2X" mark; callers only pass the size back, so both work the same.
// The user's UI language and the system's default, as LANGIDs; en-US where there are none.
uint16_t PlatformUserLanguage();
uint16_t PlatformSystemLanguage();

class PortableVersionInfoApi final : public VersionInfoApi {
 public:
  using Opener = std::function<std::unique_ptr<ByteSource>(const std::u16string& fileName)>;
  // The size and stamp of a file, to tell whether a block read just before is still current.
  using Stamper = std::function<std::optional<std::pair<uint64_t, FileStamp>>(const std::u16string& fileName)>;

  // Reads real files; the languages are the user's and the system's (en-US off Windows).
  PortableVersionInfoApi();
  // `userLanguage` picks among a program's version resources in several languages.
  explicit PortableVersionInfoApi(Opener opener, uint16_t userLanguage = 0x0409, uint16_t systemLanguage = 0x0409,
                                  Stamper stamper = nullptr);

  PortableVersionInfoApi(const PortableVersionInfoApi&) = delete;  // the file opener points at this object
  PortableVersionInfoApi& operator=(const PortableVersionInfoApi&) = delete;
  ~PortableVersionInfoApi() override = default;

  uint32_t GetFileVersionInfoSize(const std::u16string& fileName) override;
  bool GetFileVersionInfo(const std::u16string& fileName, uint32_t size, void* buffer) override;
  bool VerQueryValue(const void* block, uint32_t blockSize, const std::u16string& subBlock, const void** value,
                     uint32_t* length) override;
  std::u16string LastErrorMessage() override;
  uint32_t LastErrorCode() override { return lastError_; }

  // The Windows error code of the last failure (2, 1812, 1813, 30...).
  uint32_t LastError() const { return lastError_; }

 private:
  // The block of the last file the size call measured, so the copy call that follows opens
  // nothing; trusted only while the file keeps its name, size and stamp.
  struct Located {
    std::u16string fileName;
    uint64_t size = 0;
    FileStamp stamp;
    std::vector<std::byte> block;
  };
  bool CopyRemembered(const std::u16string& fileName, uint32_t size, void* buffer);
  // The opener, and the reason it gave for a file it could not open (2 when it gave none).
  std::unique_ptr<ByteSource> Open(const std::u16string& fileName);

  Opener open_;
  Stamper stamp_;
  std::optional<Located> last_;
  uint16_t userLanguage_;
  uint16_t systemLanguage_;
  uint32_t lastError_ = 0;
  uint32_t openError_ = 0;  // set by the real file opener
};
