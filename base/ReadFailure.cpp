/*
 * Builds the sentences that report a failed read: the caller's words for the reason, followed by
 * advice chosen by error code.
 */
#include "base/ReadFailure.h"

#include "base/Text.h"

namespace {

std::u16string ReadFailureAdvice(uint32_t code) {
  switch (code) {
    case kErrorSharingViolation:
    case kErrorLockViolation: return u"Another program has the file open: close it and try again.";
    case kErrorAccessDenied: return u"Ask for permission to read the file, or run as a user who has it.";
    case kErrorFileTooLarge:
      return u"Make it smaller: take out what the launcher does not read (comments, other sections).";
    default: return {};
  }
}

}  // namespace

std::u16string WithReadFailureAdvice(const std::u16string& words, uint32_t code) {
  std::u16string advice = ReadFailureAdvice(code);
  // An unlisted code leaves the words as they are; empty words give the advice alone, with no
  // leading blank.
  if (advice.empty()) return words;
  if (words.empty()) return advice;
  return words + u" " + advice;
}

std::u16string UnableToRead(const std::u16string& path, const std::u16string& words, uint32_t code) {
  return u"Unable to read " + path + u": " + WithReadFailureAdvice(words, code);
}

// The shift rounds down to whole megabytes: 16777216 gives 16, and a limit under 1048576 gives 0.
std::u16string OverTheReadLimit(uint64_t size, uint64_t limit) {
  return u"The file is " + ToU16Unsigned(size) + u" bytes, over the " + ToU16Unsigned(limit) + u" bytes (" +
         ToU16Unsigned(limit >> 20) + u" MB) that the launcher reads.";
}
