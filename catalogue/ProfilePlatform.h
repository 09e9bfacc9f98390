#pragma once
// File services of the profile reader and writer, task-level: read a whole file, tell whether a
// file exists, put new content in place of a file, take turns with other writers.
// ProfilePlatformWin32.cpp implements them with the Windows API, ProfilePlatformPosix.cpp
// elsewhere; CodePages.h converts ANSI text.
#include <chrono>
#include <cstddef>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace profile_platform {

// The whole file; nullopt when there is no file of that name (or no folder on its path).
// Throws PlatformError when something of that name exists but cannot be read (a folder, a file
// without read access, a read error, a file larger than kMaxProfileBytes).
std::optional<std::vector<std::byte>> ReadWholeFile(const std::u16string& path);

// An existing file that is not a folder.
bool IsExistingFile(const std::u16string& path);

// A symbolic link (or another link the system follows) whose target does not exist: a write
// would replace the link by a file, so none is made.
bool IsLinkToNothing(const std::u16string& path);

// Writes `bytes` to a new temporary file in the folder of `path` (a short name of its own, so a
// long file name leaves room for it), then puts it in place of `path` in one step, so that `path`
// holds either its old or its new content. Content over kMaxProfileBytes is refused before
// anything is written. A read-only or missing folder, a folder named `path`, a read-only file...
// throw PlatformError("Unable to write to <path>: <the system's reason and what to do>").
void ReplaceFileContents(const std::u16string& path, std::span<const std::byte> bytes);

// The same, when the file still is as the caller read it: `before` is its content (nullopt: it
// did not exist). The check is the last step before the replace (after the temporary is written
// and flushed): the whole content is compared, in pieces, and a missing file is created only if
// it is still missing. False, with nothing written, when the file changed.
bool ReplaceFileContentsIfUnchanged(const std::u16string& path, std::span<const std::byte> bytes,
                                    const std::optional<std::span<const std::byte>>& before);

// "Unable to write to <path>: the result would be N bytes, over ..." when `size` bytes could not
// be read back by the launcher (over kMaxProfileBytes); "" when they can.
std::u16string OverReadLimit(const std::u16string& path, size_t size);

// Writers of one file take turns: each holds this from before its read to after its replace.
// On POSIX it is flock() on the file (a writer that gets the lock on a file another writer has
// just replaced lets go and locks the new file; a missing file has nothing to lock, its creation
// is exclusive instead, and a file that cannot be opened is left to the read that follows to
// report). On Windows it is LockFileEx() on the lock file "<path>.lock" beside it, made when
// missing and never deleted, which no replace takes away; a lock file that cannot be made is the
// write's refusal (PlatformError). Readers are not affected either way. Only a file system
// without locks lets a writer go on without one (WithoutLocks).
class ProfileWriteLock {
 public:
  // Waits up to `wait` while another writer holds the file.
  ProfileWriteLock(const std::u16string& path, std::chrono::milliseconds wait);
  ~ProfileWriteLock();
  ProfileWriteLock(const ProfileWriteLock&) = delete;
  ProfileWriteLock& operator=(const ProfileWriteLock&) = delete;

  // True when another writer held the file for the whole wait: nothing may be written.
  bool Busy() const { return busy_; }
  // The file system has no locks: nothing is held.
  bool WithoutLocks() const { return noLocks_; }

 private:
  struct Held;
  // One try, without waiting (per system), and the wait around it (the same on every system).
  enum class Try { Taken, Busy, Again, NothingToLock, NoLocks };
  static Try TryOnce(const std::u16string& path, std::unique_ptr<Held>& held);
  void Wait(std::chrono::milliseconds wait, const std::function<Try()>& tryOnce);

  std::unique_ptr<Held> held_;
  bool busy_ = false;
  bool noLocks_ = false;
};

// The replace itself, one per system (ReplaceFileContents and ReplaceFileContentsIfUnchanged
// call it): `before` unset means no check. The size limit is checked by the callers.
bool PutInPlace(const std::u16string& path, std::span<const std::byte> bytes,
                const std::optional<std::optional<std::span<const std::byte>>>& before);

// How long a writer waits for another: long enough for a write to a catalogue of hundreds of
// megabytes.
inline constexpr std::chrono::milliseconds kProfileLockWait{20000};

inline constexpr size_t kMaxProfileBytes = size_t{512} * 1024 * 1024;

}  // namespace profile_platform
