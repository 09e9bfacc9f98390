// The parts of the profile platform that are the same on every system, over the per-system
// primitives (ProfilePlatformPosix.cpp, ProfilePlatformWin32.cpp).
#include <thread>

#include "base/PlatformError.h"
#include "base/Text.h"
#include "catalogue/ProfilePlatform.h"

namespace profile_platform {

// Keeps the size limit and the waiting in one place for every system: both replace functions throw
// on oversized content before PutInPlace, which leaves that check to them, and Wait repeats a
// non-blocking lock attempt until it settles or time runs out. Content of exactly kMaxProfileBytes
// still passes.
std::u16string OverReadLimit(const std::u16string& path, size_t size) {
  if (size <= kMaxProfileBytes) return {};
  return u"Unable to write to " + path + u": the result would be " + ToU16Unsigned(size) +
         u" bytes, over the 536870912 bytes (512 MB) the launcher reads; nothing was written";
}

void ReplaceFileContents(const std::u16string& path, std::span<const std::byte> bytes) {
  if (const std::u16string why = OverReadLimit(path, bytes.size()); !why.empty()) throw PlatformError(why);
  PutInPlace(path, bytes, std::nullopt);
}

bool ReplaceFileContentsIfUnchanged(const std::u16string& path, std::span<const std::byte> bytes,
                                    const std::optional<std::span<const std::byte>>& before) {
  if (const std::u16string why = OverReadLimit(path, bytes.size()); !why.empty()) throw PlatformError(why);
  // The outer optional is set here even when `before` is nullopt, so PutInPlace then requires the
  // file to be still missing instead of skipping the check.
  return PutInPlace(path, bytes, before);
}

void ProfileWriteLock::Wait(std::chrono::milliseconds wait, const std::function<Try()>& tryOnce) {
  const auto deadline = std::chrono::steady_clock::now() + wait;
  while (true) {
    switch (tryOnce()) {
      case Try::Taken:
      case Try::NothingToLock: return;
      case Try::NoLocks: noLocks_ = true; return;
      // Retries at once, without the deadline check or the sleep.
      case Try::Again: continue;
      case Try::Busy: break;
    }
    // Checked after an attempt, so a wait of zero still tries once.
    if (std::chrono::steady_clock::now() >= deadline) {
      busy_ = true;
      return;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
}

}  // namespace profile_platform
