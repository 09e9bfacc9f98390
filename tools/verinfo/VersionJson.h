#pragma once
#include <string>
#include <string_view>

#include "versioninfo/VersionSource.h"

// `text` as a JSON string literal, quotes included, in UTF-8. Control characters, quotes,
// backslashes and unpaired surrogates are written as escapes.
std::string JsonQuote(std::u16string_view text);

// One JSON object (no newline) describing the version block of `fileName`: "file", the twelve
// strings of the first translation, "translation", "fileVersion" (the fixed part) and, when the
// block is missing or cannot be read, "error": "no version block" for a file read that has none,
// the system's message for a file that cannot be read (missing, access denied, not a file).
// The block is read once for the whole line.
std::string VersionJsonLine(VersionSource& source, const std::u16string& fileName);
