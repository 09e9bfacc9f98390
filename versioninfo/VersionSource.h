#pragma once
#include <cstdint>
#include <string>
#include <variant>

#include "versioninfo/VersionBlock.h"

// The file was read and has no version block: not a program, no resources, no version resource.
struct NoVersionBlock {};

// The file could not be read: missing, no permission, not a regular file, a read that failed.
struct VersionReadFailure {
  std::u16string message;  // the system's words
  uint32_t code = 0;       // the Windows error code (2 missing, 5 access denied, 1921 a link loop...)
};

using VersionBlockRead = std::variant<NoVersionBlock, VersionBlock, VersionReadFailure>;

// Where version blocks come from: version.dll in the Windows build of the launcher
// (VersionDllWin32.h), our reader of the PE file everywhere (PeVersionSource.h). One read per
// call: whatever is asked about the block afterwards comes from the bytes it returned.
class VersionSource {
 public:
  virtual ~VersionSource() = default;
  virtual VersionBlockRead ReadVersionBlock(const std::u16string& file) = 0;
};
