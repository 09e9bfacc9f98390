#pragma once
// Writing one entry into a profile file with the rules of WritePrivateProfileStringW, every other
// line kept byte for byte, and the guard that refuses a write that would change other reads.
#include <cstddef>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "catalogue/ProfileReads.h"

// Writes `key`=`value` into `section` of the profile at `path` as WritePrivateProfileStringW does,
// with the promises of docs/catalogue.md ("Writing the catalogue"):
// an existing key gets its value replaced in place (its line keeps the key as written there), a
// new key goes after the last key of the first section of that name, a new section goes at the
// end of the file; a missing file is created (ANSI). Names are written without the spaces around
// them, the value exactly as given. Every other line stays byte for byte and the file keeps its
// encoding and its line ends. A write never changes how another entry reads, and the value
// written reads back: an entry that would break that (a line break or NUL in the value, ']' in a
// section name, '=' in a key or a key beginning with '[' or ';', a value the file's encoding
// cannot hold, a write that would flip a file without a byte-order mark between UTF-8 and ANSI)
// is refused and nothing changes. The write goes through WriteProfile (ProfileWritePath.h). Throws
// PlatformError("Unable to write to <path>") when the platform refuses, and "Unable to write to <path>: <why>" when the
// entry is refused.
void WriteProfileEntry(const std::u16string& path, std::u16string_view section, std::u16string_view key,
                       std::u16string_view value);

// The pure part of WriteProfileEntry: the new content of a file whose current content is `bytes`
// (empty for a missing file).
std::vector<std::byte> UpdateProfileBytes(std::span<const std::byte> bytes, std::u16string_view section,
                                          std::u16string_view key, std::u16string_view value);

// The same change told as one splice, for a caller that makes it in a buffer of its own: the
// `removed` bytes at `at` give way to `inserted`.
struct ProfileEdit {
  size_t at = 0;
  size_t removed = 0;
  std::vector<std::byte> inserted;
};
ProfileEdit PlanProfileUpdate(std::span<const std::byte> bytes, std::u16string_view section, std::u16string_view key,
                              std::u16string_view value);

// Why an entry cannot be written to any profile, or "" when it can.
std::u16string RefusedProfileEntry(std::u16string_view section, std::u16string_view key, std::u16string_view value);

// What a read of `value` gives wherever it is stored without loss: the blanks around it and one
// pair of quotes go, as for every value.
std::u16string ReadOfValue(std::u16string_view value);

// Why a write that failed ProveReads is refused, in the file's terms: its encoding would change,
// the value would not read back, or another entry would read differently.
std::u16string ProofRefusal(const ProfileReadsProof& proof);

// Why the content `after` (UpdateProfileBytes of `before`) must not replace `before`, or "": the
// value written must read back as any read of it gives it (ReadOfValue), and every other entry
// must read as before (ProveReads), which also rules out an encoding of the file that changes
// with the write.
std::u16string CheckProfileUpdate(std::span<const std::byte> before, std::span<const std::byte> after,
                                  std::u16string_view section, std::u16string_view key, std::u16string_view value);
