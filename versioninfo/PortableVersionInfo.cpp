/*
 * Answers the size, copy and query calls by parsing the file's own bytes. The size call reads the
 * block while it has the file open and remembers it; the copy call reuses that block if the file
 * is unchanged, and otherwise opens and searches again. The query call works on the caller's
 * buffer alone. A failure leaves its code in lastError_, which LastErrorMessage turns into text; a
 * success does not reset it.
 */
#include "versioninfo/PortableVersionInfo.h"

#include <algorithm>
#include <cstring>
#include <span>

#include "versioninfo/PeVersionReader.h"
#include "versioninfo/VersionBlock.h"
#include "versioninfo/VersionReading.h"

// The codes and texts Windows uses for the same failures, so messages read alike in every build.
namespace {

constexpr uint32_t kNotAFile = 1;
constexpr uint32_t kFileNotFound = 2;
constexpr uint32_t kPathNotFound = 3;
constexpr uint32_t kAccessDenied = 5;
constexpr uint32_t kNameTooLong = 206;
constexpr uint32_t kCannotResolve = 1921;
constexpr uint32_t kReadFault = 30;
constexpr uint32_t kInvalidParameter = 87;
constexpr uint32_t kResourceDataNotFound = 1812;
constexpr uint32_t kResourceTypeNotFound = 1813;

}  // namespace

PortableVersionInfoApi::PortableVersionInfoApi()
    : PortableVersionInfoApi(
          [this](const std::u16string& fileName) -> std::unique_ptr<ByteSource> {
            // Capturing `this` this early works because the lambda is only stored during
            // construction; openError_ is first touched when Open runs it.
            return FileByteSource::Open(fileName, &openError_);
          },
          PlatformUserLanguage(), PlatformSystemLanguage(), &FileByteSource::StampOf) {}

PortableVersionInfoApi::PortableVersionInfoApi(Opener opener, uint16_t userLanguage, uint16_t systemLanguage,
                                               Stamper stamper)
    : open_(std::move(opener)),
      stamp_(std::move(stamper)),
      userLanguage_(userLanguage),
      systemLanguage_(systemLanguage) {}

std::unique_ptr<ByteSource> PortableVersionInfoApi::Open(const std::u16string& fileName) {
  // Cleared first, so the code of an earlier open is not reported for this one.
  openError_ = 0;
  std::unique_ptr<ByteSource> source = open_(fileName);
  if (!source) lastError_ = openError_ != 0 ? openError_ : kFileNotFound;
  return source;
}

uint32_t PortableVersionInfoApi::GetFileVersionInfoSize(const std::u16string& fileName) {
  // Dropped before anything can fail, so a failed measurement leaves no older block to copy from.
  last_.reset();
  const std::unique_ptr<ByteSource> source = Open(fileName);
  if (!source) return 0;
  const VersionResourceResult found = FindVersionResource(*source, userLanguage_, systemLanguage_);
  if (found.error != VersionResourceError::None) {
    // A file that is no program and a damaged one get 1812 too, the same as a program without the
    // resource.
    lastError_ = found.error == VersionResourceError::Unreadable ? kReadFault : kResourceDataNotFound;
    return 0;
  }
  const uint32_t blockSize = VersionBlockSize(found.resource);
  // Callers copy right after measuring: read the block now, while the file is open.
  if (const std::optional<FileStamp> stamp = source->Stamp(); stamp && stamp_) {
    Located located{fileName, source->Size(), *stamp, std::vector<std::byte>(blockSize)};
    // A failed read is not reported here: the size still stands, and the copy call then reads the
    // file itself.
    if (source->Read(found.resource.fileOffset, located.block)) last_ = std::move(located);
  }
  return blockSize;
}

bool PortableVersionInfoApi::CopyRemembered(const std::u16string& fileName, uint32_t size, void* buffer) {
  if (!last_ || last_->fileName != fileName) return false;
  // The size call fills last_ only when stamp_ is set, so there is a function to call here.
  const auto now = stamp_(fileName);
  // A file that is gone or has changed drops the block, and GetFileVersionInfo goes on to a fresh
  // read.
  if (!now || now->first != last_->size || !(now->second == last_->stamp)) {
    last_.reset();
    return false;
  }
  // With a 900-byte block, a size of 1000 copies 900 bytes and leaves 100 zeros after them; a size
  // of 500 copies the first 500.
  const uint32_t count = std::min(size, static_cast<uint32_t>(last_->block.size()));
  std::memset(buffer, 0, size);
  std::memcpy(buffer, last_->block.data(), count);
  return true;
}

bool PortableVersionInfoApi::GetFileVersionInfo(const std::u16string& fileName, uint32_t size, void* buffer) {
  if (!buffer || size == 0) {
    lastError_ = kInvalidParameter;
    return false;
  }
  if (CopyRemembered(fileName, size, buffer)) return true;
  const std::unique_ptr<ByteSource> source = Open(fileName);
  if (!source) return false;
  const VersionResourceResult found = FindVersionResource(*source, userLanguage_, systemLanguage_);
  if (found.error != VersionResourceError::None) {
    lastError_ = found.error == VersionResourceError::Unreadable ? kReadFault : kResourceDataNotFound;
    return false;
  }
  // Like the platform: a buffer smaller than the block gets the block's beginning.
  const uint32_t count = std::min(size, VersionBlockSize(found.resource));
  // Comes after the search, so a file without a resource leaves the buffer untouched, while a
  // failed read below leaves it overwritten.
  std::memset(buffer, 0, size);
  if (!source->Read(found.resource.fileOffset, std::span(static_cast<std::byte*>(buffer), count))) {
    lastError_ = kReadFault;
    return false;
  }
  return true;
}

bool PortableVersionInfoApi::VerQueryValue(const void* block, uint32_t blockSize, const std::u16string& subBlock,
                                           const void** value, uint32_t* length) {
  // A failed query leaves *length at 0 and *value as it was. A successful one points *value into
  // the caller's block, so the pointer lasts only as long as that buffer.
  if (length) *length = 0;
  if (!block || !value) {
    lastError_ = kInvalidParameter;
    return false;
  }
  const auto bytes = std::span(static_cast<const std::byte*>(block), blockSize);
  const std::optional<VersionValue> found = FindVersionValue(bytes, subBlock);
  if (!found) {
    lastError_ = kResourceTypeNotFound;
    return false;
  }
  *value = bytes.data() + found->offset;
  // Passed on as the block stores it: characters for text values, bytes for binary ones.
  if (length) *length = found->length;
  return true;
}

std::u16string PortableVersionInfoApi::LastErrorMessage() {
  switch (lastError_) {
    case kNotAFile:
      return u"The file is not a regular file (a pipe, socket or device).";
    case kFileNotFound:
      return u"The system cannot find the file specified.";
    case kPathNotFound:
      return u"The system cannot find the path specified.";
    case kAccessDenied:
      return u"Access is denied.";
    case kNameTooLong:
      return u"The filename or extension is too long.";
    case kCannotResolve:
      return u"The name of the file cannot be resolved by the system.";
    case kReadFault:
      return u"The system cannot read from the specified device.";
    case kInvalidParameter:
      return u"The parameter is incorrect.";
    case kResourceDataNotFound:
      return u"The specified image file did not contain a resource section.";
    case kResourceTypeNotFound:
      return u"The specified resource type cannot be found in the image file.";
    default:
      return u"The operation completed successfully.";
  }
}

VersionInfoApi& PortableVersionInfo() {
  // One shared instance: callers of this function share the remembered block and the last error,
  // so a later failure replaces the code of an earlier one.
  static PortableVersionInfoApi api;
  return api;
}
