#pragma once
// What to do about a file that cannot be read, by the reason's Windows error code (every build
// classifies alike), so that the catalogue's readers and verinfo give the same advice.
#include <cstdint>
#include <string>

inline constexpr uint32_t kErrorAccessDenied = 5;
inline constexpr uint32_t kErrorSharingViolation = 32;
inline constexpr uint32_t kErrorLockViolation = 33;
inline constexpr uint32_t kErrorFileTooLarge = 223;

// The system's words for the reason, then the advice (none when there is nothing better to do
// than what the words say).
std::u16string WithReadFailureAdvice(const std::u16string& words, uint32_t code);

// "Unable to read <path>: <words> <advice>", as the catalogue's readers say it.
std::u16string UnableToRead(const std::u16string& path, const std::u16string& words, uint32_t code);

// The words for a file of `size` bytes, over the `limit` that the launcher reads.
std::u16string OverTheReadLimit(uint64_t size, uint64_t limit);
