#pragma once
#include <cstddef>
#include <cstdint>
#include <vector>

#include "versioninfo/ByteSource.h"

// Where the version resource (RT_VERSION, id 1) of a PE32 or PE32+ file lies.
struct VersionResource {
  uint64_t fileOffset;
  uint32_t size;
};

enum class VersionResourceError {
  None,
  NotProgram,  // not a PE32 or PE32+ image: no "MZ", no "PE" signature, another optional header
  NoResource,  // a sound image without a version resource (RT_VERSION, id 1, some language)
  Malformed,   // headers, the resource tree or the data entry damaged: cut short, pointing
               // outside the file or their section, or looping
  Unreadable,  // the bytes could not be read
};

struct VersionResourceResult {
  VersionResourceError error = VersionResourceError::None;
  VersionResource resource{};
};

inline constexpr uint16_t kLanguageEnUs = 0x0409;

// Reads only the headers, the section table, the three directory levels and the data entry.
// The language is chosen as version.dll does: neutral, the user's language, its neutral and
// default sub-languages, the system's, en-US, then the first one.
VersionResourceResult FindVersionResource(ByteSource& source, uint16_t userLanguage = kLanguageEnUs,
                                          uint16_t systemLanguage = kLanguageEnUs);

// The size a caller needs for the whole block: the resource size, but never more than a root
// wLength can describe.
uint32_t VersionBlockSize(const VersionResource& resource);
