#pragma once
#include <cstdint>
#include <string>

// The three version-information calls, with the contracts of GetFileVersionInfoSizeW,
// GetFileVersionInfoW and VerQueryValueW. Two providers: version.dll (Windows build of the
// launcher) and our portable reader of the PE resource (native build, tools).
class VersionInfoApi {
 public:
  virtual ~VersionInfoApi() = default;

  // Size in bytes of the file's version block; 0 when it has none or cannot be read.
  virtual uint32_t GetFileVersionInfoSize(const std::u16string& fileName) = 0;
  // Copies at most `size` bytes of the block into `buffer`; false on failure.
  virtual bool GetFileVersionInfo(const std::u16string& fileName, uint32_t size, void* buffer) = 0;
  // Looks up `subBlock` in a block copied by GetFileVersionInfo (of `blockSize` bytes);
  // on success `value` points into the block and `length` is the stored value length.
  virtual bool VerQueryValue(const void* block, uint32_t blockSize, const std::u16string& subBlock,
                             const void** value, uint32_t* length) = 0;
  // The system's text for the last failure of the calls above (for the raised error).
  virtual std::u16string LastErrorMessage() = 0;
  // The Windows error code of that failure (2 no such file, 5 access denied, 1812 no resource
  // section...); 0 when the provider cannot tell, which reads as "no version block".
  virtual uint32_t LastErrorCode() { return 0; }
};
