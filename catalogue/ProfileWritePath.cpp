/*
 * Carries a change of a profile from decision to replaced file. A turn first takes the path's
 * lock, or shares the one this thread already holds, and a write is turned down while the turn is
 * busy. The pipeline then reads the content, lets the caller decide on edits, splices them in,
 * proves the result against the intent and replaces the file, starting over from a new read when
 * the replacement reports that it did not happen. A rehearsal runs the same steps without the lock
 * and without the replacement. Several key writes can be folded beforehand into one sorted list of
 * edits against the original bytes.
 */
#include "catalogue/ProfileWritePath.h"

#include <algorithm>
#include <stdexcept>
#include <utility>

#include "base/PlatformError.h"

// One edit that spans the whole content hands its buffer over instead of copying it; new content
// for an empty or absent file takes this way too, as 0 bytes removed equals size 0.
std::vector<std::byte> ApplyEdits(std::span<const std::byte> bytes, std::vector<ProfileEdit>&& edits) {
  if (edits.size() == 1 && edits[0].at == 0 && edits[0].removed == bytes.size()) return std::move(edits[0].inserted);
  return ApplyEdits(bytes, std::as_const(edits));
}

// Edits are in the coordinates of `bytes`, sorted and disjoint; one may start exactly where the
// one before it ends. All are checked before anything is copied.
std::vector<std::byte> ApplyEdits(std::span<const std::byte> bytes, const std::vector<ProfileEdit>& edits) {
  size_t size = bytes.size();
  size_t end = 0;
  for (const ProfileEdit& e : edits) {
    // The min keeps the subtraction from wrapping when `at` lies past the end; the last test then
    // rejects such an edit even if it removes nothing.
    if (e.at < end || e.removed > bytes.size() - std::min(e.at, bytes.size()) || e.at > bytes.size()) {
      throw std::invalid_argument("edits out of order, overlapping or outside the content");
    }
    end = e.at + e.removed;
    size = size - e.removed + e.inserted.size();
  }
  std::vector<std::byte> out;
  out.reserve(size);
  size_t copied = 0;
  for (const ProfileEdit& e : edits) {
    out.insert(out.end(), bytes.begin() + static_cast<std::ptrdiff_t>(copied),
               bytes.begin() + static_cast<std::ptrdiff_t>(e.at));
    out.insert(out.end(), e.inserted.begin(), e.inserted.end());
    copied = e.at + e.removed;
  }
  out.insert(out.end(), bytes.begin() + static_cast<std::ptrdiff_t>(copied), bytes.end());
  return out;
}

// Each write is planned on the content as the writes before it left it (a working copy), and its
// splice told in the coordinates of `bytes`: one that touches an earlier splice merges with it.
std::vector<ProfileEdit> EditsForWrites(std::span<const std::byte> bytes, const std::vector<ProfileWrite>& writes) {
  if (writes.size() == 1) return {PlanProfileUpdate(bytes, writes[0].section, writes[0].key, writes[0].value)};
  size_t room = 0;
  // Spare room for the insertions below, so that the working copy rarely reallocates; an estimate
  // only, the vector still grows if it falls short.
  for (const ProfileWrite& w : writes) room += 4 * (w.section.size() + w.key.size() + w.value.size() + 8);
  std::vector<std::byte> content;
  content.reserve(bytes.size() + room);
  content.assign(bytes.begin(), bytes.end());
  std::vector<ProfileEdit> splices;  // sorted, in the coordinates of `bytes`
  for (const ProfileWrite& w : writes) {
    const ProfileEdit edit = PlanProfileUpdate(content, w.section, w.key, w.value);
    // The splices the edit touches, [first, last), and the shift of `content` against `bytes` before them.
    size_t first = 0;
    std::ptrdiff_t shiftBefore = 0;
    // Passes the splices that end before the edit. With {at 10, removed 2, inserted 5}, an edit at
    // 20 passes it with shift 3 and so originates at 17; an edit at 15 touches its end and merges.
    while (first < splices.size()) {
      const size_t start = static_cast<size_t>(static_cast<std::ptrdiff_t>(splices[first].at) + shiftBefore);
      if (start + splices[first].inserted.size() >= edit.at) break;
      shiftBefore += static_cast<std::ptrdiff_t>(splices[first].inserted.size()) -
                     static_cast<std::ptrdiff_t>(splices[first].removed);
      ++first;
    }
    size_t last = first;
    size_t mergedStart = edit.at;  // in `content` before the edit
    size_t mergedEnd = edit.at + edit.removed;
    std::ptrdiff_t shiftAfter = shiftBefore;
    // Gathers the splices that start no later than the edit's end, widening the merged range to
    // cover them whole.
    while (last < splices.size()) {
      const size_t start = static_cast<size_t>(static_cast<std::ptrdiff_t>(splices[last].at) + shiftAfter);
      if (start > edit.at + edit.removed) break;
      mergedStart = std::min(mergedStart, start);
      mergedEnd = std::max(mergedEnd, start + splices[last].inserted.size());
      shiftAfter += static_cast<std::ptrdiff_t>(splices[last].inserted.size()) -
                    static_cast<std::ptrdiff_t>(splices[last].removed);
      ++last;
    }
    // The start takes the shift before the touched splices, the end the shift after them. For the
    // edit at 15 above, the merged range 10 to 15 goes back to 10 to 12 in `bytes`.
    const auto origin = static_cast<size_t>(static_cast<std::ptrdiff_t>(mergedStart) - shiftBefore);
    const auto originEnd = static_cast<size_t>(static_cast<std::ptrdiff_t>(mergedEnd) - shiftAfter);

    const auto at = content.begin() + static_cast<std::ptrdiff_t>(edit.at);
    content.erase(at, at + static_cast<std::ptrdiff_t>(edit.removed));
    content.insert(content.begin() + static_cast<std::ptrdiff_t>(edit.at), edit.inserted.begin(), edit.inserted.end());
    // The merged range after the edit: if that edit removes nothing and inserts 4 bytes, 15
    // becomes 19, and the merged splice replaces 2 bytes with 9.
    const size_t newEnd = mergedEnd - edit.removed + edit.inserted.size();
    ProfileEdit merged{origin, originEnd - origin,
                       std::vector<std::byte>(content.begin() + static_cast<std::ptrdiff_t>(mergedStart),
                                              content.begin() + static_cast<std::ptrdiff_t>(newEnd))};
    // Later splices stay as they are: their places count in `bytes`, which no edit moves.
    splices.erase(splices.begin() + static_cast<std::ptrdiff_t>(first),
                  splices.begin() + static_cast<std::ptrdiff_t>(last));
    splices.insert(splices.begin() + static_cast<std::ptrdiff_t>(first), std::move(merged));
  }
  return splices;
}

namespace {

// The turns this thread holds, innermost last.
thread_local std::vector<const ProfileWriteTurn*> heldTurns;

std::u16string Unable(const std::u16string& path, std::u16string_view why) {
  return u"Unable to write to " + path + u": " + std::u16string(why);
}

}  // namespace

// A second turn for the same path on this thread borrows the outer one's lock instead of waiting
// for it, so the outer turn must outlive it.
ProfileWriteTurn::ProfileWriteTurn(std::u16string path, std::chrono::milliseconds wait) : path_(std::move(path)) {
  for (const ProfileWriteTurn* turn : heldTurns) {
    if (profile_platform::SamePath(turn->path_, path_)) outer_ = turn;
  }
  if (outer_ == nullptr) lock_ = std::make_unique<profile_platform::ProfileWriteLock>(path_, wait);
  // Registered last, so a lock that throws leaves no dangling entry. The list keeps the address:
  // the turn must not move, and must end on the thread that began it.
  heldTurns.push_back(this);
}

ProfileWriteTurn::~ProfileWriteTurn() { std::erase(heldTurns, this); }

bool ProfileWriteTurn::Busy() const { return outer_ != nullptr ? outer_->Busy() : lock_->Busy(); }
bool ProfileWriteTurn::WithoutLock() const { return outer_ != nullptr ? outer_->WithoutLock() : lock_->WithoutLocks(); }

namespace {

// The pipeline after the lock: `replace` false rehearses it (nothing written).
ProfileWriteResult Run(const std::u16string& path, const ProfileDecide& decide, const ProfileReader& read,
                       bool replace) {
  ProfileWriteResult result;
  // Leaves `result` moved from, so each call must be returned at once. A proof already stored goes
  // out with it.
  const auto stop = [&](ProfileWriteStatus status, std::u16string message) {
    result.status = status;
    result.message = std::move(message);
    return std::move(result);
  };
  // Outlives `current`, which only views these bytes.
  std::optional<std::vector<std::byte>> owned;
  for (int attempt = 0; attempt < kProfileWriteAttempts; ++attempt) {
    ProfileContent current;
    if (read) {
      current = read();
    } else {
      try {
        owned = profile_platform::ReadWholeFile(path);
      } catch (const PlatformError&) {
        return stop(ProfileWriteStatus::Unreadable,
                    Unable(path, profile_platform::IsExistingFile(path) ? u"it cannot be read"
                                                                        : u"it is a folder, not a file"));
      }
      // No file leaves `current` unset, whereas an empty file gives a span of no bytes; `created`
      // rests on that difference.
      if (owned) current = std::span<const std::byte>(*owned);
    }
    if (!current && profile_platform::IsLinkToNothing(path)) {
      return stop(ProfileWriteStatus::LinkToNothing, Unable(path, u"it is a link to nothing"));
    }
    // Called anew on each attempt with the content just read, so it must bear repeating and keep
    // no edits from an earlier round.
    std::optional<ProfileChange> change = decide(current);
    if (!change) return stop(ProfileWriteStatus::Declined, {});
    const std::span<const std::byte> before = current.value_or(std::span<const std::byte>());
    std::vector<std::byte> updated = ApplyEdits(before, std::move(change->edits));
    // A change marked as proved skips the comparison, and the result's proof then says nothing
    // about it.
    if (!change->proved) {
      result.proof = ProveReads(before, updated, change->intended);
      if (!result.proof.same) return stop(ProfileWriteStatus::NotProved, {});
    }
    if (std::u16string why = profile_platform::OverReadLimit(path, updated.size()); !why.empty()) {
      return stop(ProfileWriteStatus::TooLarge, std::move(why));
    }
    // A rehearsal counts as replaced from the start, which short-circuits the call below.
    bool replaced = !replace;
    try {
      // Gets the content the edits were planned on; false means another round with a new read.
      replaced = replaced || profile_platform::ReplaceFileContentsIfUnchanged(path, updated, current);
    } catch (const profile_platform::LinkToNothingError& e) {
      return stop(ProfileWriteStatus::LinkToNothing, e.Message());
    }
    if (replaced) {
      result.status = replace ? ProfileWriteStatus::Written : ProfileWriteStatus::Rehearsed;
      result.created = !current;
      result.written = std::move(updated);
      return result;
    }
    owned.reset();
  }
  return stop(ProfileWriteStatus::KeptChanging,
              Unable(path, u"another program keeps changing it; nothing was written, try again when it is done"));
}

}  // namespace

ProfileWriteResult ProfileWriteTurn::Write(const ProfileDecide& decide, const ProfileReader& read) {
  if (Busy()) {
    ProfileWriteResult result;
    result.status = ProfileWriteStatus::Busy;
    result.message =
        Unable(path_, u"another program is writing the catalogue; nothing was written, try again when it is done");
    return result;
  }
  return Run(path_, decide, read, true);
}

// Takes no turn, so it never answers Busy, and the file may change before a real write follows.
ProfileWriteResult RehearseProfileWrite(const std::u16string& path, const ProfileDecide& decide,
                                        const ProfileReader& read) {
  return Run(path, decide, read, false);
}

// The turn lasts until the write has returned, covering the read as well as the replacement.
ProfileWriteResult WriteProfile(const std::u16string& path, const ProfileDecide& decide) {
  ProfileWriteTurn turn(path);
  return turn.Write(decide);
}
