#pragma once
// The one way our programs write a profile file: take the writers' turn, read the file once,
// apply a list of edits to those bytes, prove that the result reads as intended (ProveReads),
// check the launcher's read limit, and replace the file only if it still holds what was read; if
// it changed (a program that takes no lock), decide again on the new content, the same number of
// times for every caller.
#include <chrono>
#include <cstddef>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "catalogue/ProfilePlatform.h"
#include "catalogue/ProfileReads.h"
#include "catalogue/ProfileWriter.h"

// Key `key` of `section` written with value `value`, by WritePrivateProfileStringW's rules.
struct ProfileWrite {
  std::u16string section;
  std::u16string key;
  std::u16string value;
};

// The edits (ProfileEdit: `removed` bytes at `at` give way to `inserted`) that make the writes in
// turn, each on the content the ones before it left, told as splices of `bytes` itself: sorted by
// `at`, not overlapping.
std::vector<ProfileEdit> EditsForWrites(std::span<const std::byte> bytes, const std::vector<ProfileWrite>& writes);

// `bytes` with `edits` (sorted by `at`, not overlapping, inside `bytes`) made, in one pass and one
// allocation. Throws std::invalid_argument for edits that break those rules.
std::vector<std::byte> ApplyEdits(std::span<const std::byte> bytes, const std::vector<ProfileEdit>& edits);
// The same, the edits handed over: an edit of the whole content is the new content, taken, not copied.
std::vector<std::byte> ApplyEdits(std::span<const std::byte> bytes, std::vector<ProfileEdit>&& edits);

// What a writer decides on the content it was given.
struct ProfileChange {
  std::vector<ProfileEdit> edits;  // splices of that content (see ApplyEdits)
  ProfileReadChanges intended;     // what reads differently afterwards; everything else must not
  // The caller has proved the new content itself, or gives back content kept from before (an
  // undo): it is written as it is, not proved again.
  bool proved = false;
};

// The content read: nullopt when there is no file.
using ProfileContent = std::optional<std::span<const std::byte>>;
// The decision on the current content: the change, or nullopt to write nothing (the caller keeps
// why: a refusal, nothing to do, a dry run).
using ProfileDecide = std::function<std::optional<ProfileChange>(const ProfileContent& current)>;
// A read of the caller's own (paneladd reads the folder as panelcheck does); its bytes stay valid
// until its next call. May throw PlatformError, which the write passes on.
using ProfileReader = std::function<ProfileContent()>;

enum class ProfileWriteStatus {
  Written,        // the file holds the change
  Declined,       // the decision was to write nothing
  Busy,           // another writer held the file for the whole wait
  KeptChanging,   // the file changed after each of the attempts' reads
  Unreadable,     // the file cannot be read (or is a folder)
  LinkToNothing,  // the name is a symbolic link whose target does not exist: never replaced
  NotProved,      // the result would not read as intended (see proof)
  TooLarge,       // the result would be over the launcher's read limit
  Rehearsed,      // RehearseProfileWrite: every step but the replace passed
};

struct ProfileWriteResult {
  ProfileWriteStatus status = ProfileWriteStatus::Declined;
  // Unless Written or Declined: "Unable to write to <path>: <why>" (NotProved: the proof's facts
  // only, for the caller to word).
  std::u16string message;
  ProfileReadsProof proof;
  bool created = false;            // Written (Rehearsed): there was no file before
  std::vector<std::byte> written;  // Written (Rehearsed): the content now (that would be) in the file
};

// How many times a write decides on content that then changes before it gives up.
inline constexpr int kProfileWriteAttempts = 3;

// A writer's turn at one file: the lock from construction to destruction. A turn taken again by
// the thread that holds one for the same path shares it (paneladd holds its turn across a whole
// command, and writes through a turn of its own).
class ProfileWriteTurn {
 public:
  explicit ProfileWriteTurn(std::u16string path, std::chrono::milliseconds wait = profile_platform::kProfileLockWait);
  ~ProfileWriteTurn();
  ProfileWriteTurn(const ProfileWriteTurn&) = delete;
  ProfileWriteTurn& operator=(const ProfileWriteTurn&) = delete;

  // Another writer held the file for the whole wait: Write only reports Busy.
  bool Busy() const;
  // The file system has no locks: the turn goes on without one (the check before the replace
  // still keeps an edit made meanwhile).
  bool WithoutLock() const;
  const std::u16string& Path() const { return path_; }

  // The pipeline. `read` replaces the whole-file read (see ProfileReader). PlatformError when the
  // system refuses the replace ("Unable to write to <path>: <reason and what to do>").
  ProfileWriteResult Write(const ProfileDecide& decide, const ProfileReader& read = {});

 private:
  std::u16string path_;
  std::unique_ptr<profile_platform::ProfileWriteLock> lock_;  // null when shared with an outer turn
  const ProfileWriteTurn* outer_ = nullptr;
};

// A turn of its own, and its Write.
ProfileWriteResult WriteProfile(const std::u16string& path, const ProfileDecide& decide);

// Every step of a write but the lock and the replace, once (a dry run): Rehearsed with the content
// it would write, or why not.
ProfileWriteResult RehearseProfileWrite(const std::u16string& path, const ProfileDecide& decide,
                                        const ProfileReader& read = {});
