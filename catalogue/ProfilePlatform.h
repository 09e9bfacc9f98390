#pragma once
// Platform services of the profile reader and writer, task-level: read a whole file, tell whether
// a file exists, put new content in place of a file, convert ANSI text. ProfilePlatformWin32.cpp
// implements them with the Windows API, ProfilePlatformPosix.cpp elsewhere.
#include <cstddef>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace profile_platform {

// The whole file; nullopt when there is no file of that name (or no folder on its path).
// Throws PlatformError when something of that name exists but cannot be read (a folder, a file
// without read access, a read error, a file larger than kMaxProfileBytes).
std::optional<std::vector<std::byte>> ReadWholeFile(const std::u16string& path);

// An existing file that is not a folder.
bool IsExistingFile(const std::u16string& path);

// Writes `bytes` to a new temporary file beside `path`, then puts it in place of `path` in one
// step, so that `path` holds either its old or its new content. A read-only or missing folder, a
// folder named `path` or a read-only file throws PlatformError("Unable to write to <path>").
void ReplaceFileContents(const std::u16string& path, std::span<const std::byte> bytes);

// The system ANSI code page on Windows, Windows-1252 elsewhere. Writes the text of `bytes` to
// `out`, which has room for bytes.size() code units (no ANSI code page needs more), and returns
// the number written.
size_t DecodeAnsi(std::string_view bytes, char16_t* out);
// Characters the code page lacks become '?'.
std::string EncodeAnsi(std::u16string_view text);

// Windows-1252 in every build (the portable ANSI code page). The five bytes that 1252 leaves
// undefined map to U+0081, U+008D, U+008F, U+0090 and U+009D, as MultiByteToWideChar does.
size_t DecodeCp1252(std::string_view bytes, char16_t* out);
std::string EncodeCp1252(std::u16string_view text);

inline constexpr size_t kMaxProfileBytes = size_t{512} * 1024 * 1024;

}  // namespace profile_platform
