#include "tools/paneladd/CatalogueBackup.h"

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <system_error>
#include <utility>

#include "base/Hash.h"
#include "base/PlatformError.h"
#include "base/Text.h"
#include "catalogue/Ini.h"
#include "catalogue/ProfilePlatform.h"
#include "launcher/PortableFolderListing.h"
#include "launcher/ProgramSearch.h"
#include "tools/common/FolderHost.h"
#include "tools/common/PathArgument.h"
#include "tools/paneladd/CatalogueAddition.h"
#include "tools/paneladd/LineDiff.h"
#include "tools/paneladd/PanelAdd.h"
#include "tools/paneladd/ProgramCopy.h"

// The order of a write: the catalogue first, so that a write that fails changes nothing at all
// (an earlier write stays undoable); then the backup and the record. Until the new record is in
// place the old one describes a catalogue that is no longer there, so --undo refuses; when the
// backup or the record cannot be written, the old record is removed and --undo says there is
// nothing to undo.

namespace fs = std::filesystem;

namespace {

constexpr char16_t kWritten[] = u"written=";
constexpr char16_t kBackup[] = u"backup=";
constexpr char16_t kNone[] = u"none";
// One line per program a replace moved into retired/: its name in UTF-16 units, four hex digits
// each, so that the record stays ASCII whatever the name. A record without such lines (all those
// written before replaces existed) moves nothing.
constexpr char16_t kRetired[] = u"retired=";

std::u16string RetiredLines(const std::vector<std::u16string>& names) {
  std::u16string lines;
  for (const auto& name : names) {
    lines += kRetired;
    for (const char16_t c : name) lines += ToU16Hex(c, 4);
    lines += u"\r\n";
  }
  return lines;
}

// Each line of `record`, without its line end.
void ForEachRecordLine(std::u16string_view record, const std::function<void(std::u16string_view)>& visit) {
  for (size_t at = 0; at < record.size();) {
    size_t end = record.find_first_of(u"\r\n", at);
    if (end == std::u16string_view::npos) end = record.size();
    visit(record.substr(at, end - at));
    at = end + 1;
  }
}

// The names of the retired= lines of `record`; false when one is damaged.
bool RetiredNames(std::u16string_view record, std::vector<std::u16string>& names) {
  bool damaged = false;
  ForEachRecordLine(record, [&](std::u16string_view line) {
    if (damaged || !line.starts_with(kRetired)) return;
    line.remove_prefix(std::u16string_view(kRetired).size());
    std::u16string name;
    damaged = line.empty() || line.size() % 4 != 0;
    for (size_t i = 0; !damaged && i < line.size(); i += 4) {
      unsigned unit = 0;
      for (size_t j = i; j < i + 4; ++j) {
        const char16_t c = line[j];
        const int digit = c >= u'0' && c <= u'9' ? c - u'0' : c >= u'a' && c <= u'f' ? c - u'a' + 10 : -1;
        damaged |= digit < 0;
        unit = unit * 16 + static_cast<unsigned>(std::max(digit, 0));
      }
      name += static_cast<char16_t>(unit);
    }
    if (!damaged) names.push_back(std::move(name));
  });
  return !damaged;
}

// One line per splice of a plan's write: where it is in the old content, how many bytes it took
// out there and how many it put in, so that --undo shows the change back part by part instead of
// comparing the whole files. A record without such lines is compared whole.
constexpr char16_t kSplice[] = u"splice=";

std::u16string SpliceLines(const std::vector<ProfileEdit>* splices) {
  std::u16string lines;
  for (const ProfileEdit& edit : splices != nullptr ? *splices : std::vector<ProfileEdit>()) {
    lines += kSplice + ToU16Unsigned(edit.at) + u"," + ToU16Unsigned(edit.removed) + u"," +
             ToU16Unsigned(edit.inserted.size()) + u"\r\n";
  }
  return lines;
}

// The decimal numbers of `text`, separated by commas; false when it is anything else.
bool Numbers(std::u16string_view text, std::vector<size_t>& numbers) {
  bool digits = false;
  numbers.assign(1, 0);
  for (const char16_t c : text) {
    if (c == u',' && digits) {
      numbers.push_back(0);
      digits = false;
      continue;
    }
    if (c < u'0' || c > u'9' || numbers.back() > (SIZE_MAX - 9) / 10) return false;
    numbers.back() = numbers.back() * 10 + static_cast<size_t>(c - u'0');
    digits = true;
  }
  return digits;
}

// The splices that give `now` its old content `before` back, read off the record's splice= lines;
// empty when there are none, or when they do not tell exactly how `before` became `now`.
std::vector<ProfileEdit> SplicesBack(std::u16string_view record, std::span<const std::byte> before,
                                     std::span<const std::byte> now) {
  std::vector<ProfileEdit> back;
  bool told = true;
  size_t was = 0;  // where the piece after the last splice starts in `before`
  size_t is = 0;   // and in `now`
  const auto samePiece = [&](size_t end) {
    return end >= was && is + (end - was) <= now.size() &&
           std::equal(before.begin() + static_cast<std::ptrdiff_t>(was),
                      before.begin() + static_cast<std::ptrdiff_t>(end), now.begin() + static_cast<std::ptrdiff_t>(is));
  };
  ForEachRecordLine(record, [&](std::u16string_view line) {
    if (!told || !line.starts_with(kSplice)) return;
    std::vector<size_t> n;
    told = Numbers(line.substr(std::u16string_view(kSplice).size()), n) && n.size() == 3 && n[1] <= before.size() &&
           n[0] <= before.size() - n[1] && samePiece(n[0]) && n[2] <= now.size() - (is + (n[0] - was));
    if (!told) return;
    is += n[0] - was;
    const auto old = before.subspan(n[0], n[1]);
    back.push_back({is, n[2], {old.begin(), old.end()}});
    was = n[0] + n[1];
    is += n[2];
  });
  if (!told || back.empty() || now.size() - is != before.size() - was || !samePiece(before.size())) return {};
  return back;
}

// Keeps just the low byte of each unit, so it fits only text like the record's, which is made of
// ASCII literals and fingerprints.
std::vector<std::byte> Ascii(std::u16string_view text) {
  std::vector<std::byte> bytes;
  for (char16_t c : text) bytes.push_back(static_cast<std::byte>(c));
  return bytes;
}

// A file that is already absent is no error to fs::remove, so this throws only when the removal
// itself fails.
void RemoveFile(const std::u16string& path) {
  std::error_code error;
  fs::remove(FileSystemPath(path), error);
  if (error) throw PlatformError(u"Unable to remove " + path + u": " + FromUtf8(error.message()));
}

// The value after `key` on its line of `record`, or "".
std::u16string RecordValue(std::u16string_view record, std::u16string_view key) {
  std::u16string value;
  bool found = false;
  ForEachRecordLine(record, [&](std::u16string_view line) {
    if (found || !line.starts_with(key)) return;
    found = true;
    value = line.substr(key.size());
  });
  return value;
}

}  // namespace

std::u16string BackupPath(const std::u16string& catalogue) { return catalogue + u".bak"; }
std::u16string UndoRecordPath(const std::u16string& catalogue) { return catalogue + u".undo"; }

std::u16string Fingerprint(std::span<const std::byte> bytes) {
  Fnv1a64 fnv;
  for (std::byte b : bytes) fnv.Add(std::to_integer<uint64_t>(b));
  return ToU16Unsigned(bytes.size()) + u":" + ToU16Hex(fnv.Value(), 16);
}

std::u16string KeepForUndo(const std::u16string& catalogue, const std::optional<std::span<const std::byte>>& before,
                           std::span<const std::byte> updated, const std::vector<std::u16string>& retired,
                           const std::vector<ProfileEdit>* splices) {
  const std::u16string record = UndoRecordPath(catalogue);
  try {
    if (before) profile_platform::ReplaceFileContents(BackupPath(catalogue), *before);
    const std::u16string text =
        u"; paneladd --undo puts back the catalogue as it was before paneladd's last write\r\n" +
        std::u16string(kWritten) + Fingerprint(updated) + u"\r\n" + kBackup +
        (before ? Fingerprint(*before) : std::u16string(kNone)) + u"\r\n" + RetiredLines(retired) +
        SpliceLines(before ? splices : nullptr);
    profile_platform::ReplaceFileContents(record, Ascii(text));
  } catch (const PlatformError& e) {
    try {
      RemoveFile(record);
    } catch (const PlatformError&) {
      // It describes another content of the catalogue: --undo refuses by it anyway.
    }
    return e.Message();
  }
  return {};
}

bool WriteCatalogue(ChangeOutcome& outcome, const ProfileDecide& decide, const ProfileReader& read,
                    const std::function<Refusal(const ProfileReadsProof&)>& notProved, bool dryRun,
                    std::vector<std::byte>* kept, const std::vector<ProfileEdit>* splices) {
  const auto stop = [&](ChangeResult result, std::string code, std::u16string message) {
    Stop(outcome, result, std::move(code), std::move(message));
    return false;
  };
  ProfileContent last;
  const ProfileReader remember = [&] { return last = read(); };
  ProfileWriteResult written;
  try {
    if (dryRun) {
      written = RehearseProfileWrite(outcome.catalogue, decide, remember);
    } else {
      ProfileWriteTurn turn(outcome.catalogue);
      written = turn.Write(decide, remember);
    }
  } catch (const PlatformError& e) {
    return stop(ChangeResult::Error, "catalogue-unwritable", e.Message());
  }
  switch (written.status) {
    case ProfileWriteStatus::Written:
    case ProfileWriteStatus::Rehearsed: break;
    case ProfileWriteStatus::Declined: return false;
    case ProfileWriteStatus::Busy: return stop(ChangeResult::Error, "catalogue-busy", CatalogueBusy(outcome.catalogue));
    case ProfileWriteStatus::KeptChanging:
      return stop(
          ChangeResult::Error, "catalogue-changed",
          outcome.catalogue + u" changed while paneladd was working on it; nothing was written: run paneladd again");
    case ProfileWriteStatus::Unreadable: return stop(ChangeResult::Error, "catalogue-unreadable", written.message);
    case ProfileWriteStatus::LinkToNothing:
      return stop(ChangeResult::Refused, "catalogue-link-to-nothing", LinkToNothing(outcome.catalogue));
    case ProfileWriteStatus::NotProved: {
      Refusal why = notProved(written.proof);
      return stop(ChangeResult::Refused, std::move(why.code), std::move(why.message));
    }
    case ProfileWriteStatus::TooLarge: return stop(ChangeResult::Refused, "catalogue-too-large", written.message);
  }
  const std::span<const std::byte> before = last.value_or(std::span<const std::byte>());
  outcome.newCatalogue = written.created;
  outcome.diff = splices != nullptr && !splices->empty() && last
                     ? SplicedDiff(before, *splices, written.written, ToUtf8(outcome.catalogue))
                     : CatalogueDiff(before, written.written, ToUtf8(outcome.catalogue));
  if (written.status == ProfileWriteStatus::Rehearsed) return true;
  outcome.written = true;
  outcome.undoNotKept = KeepForUndo(outcome.catalogue, last, written.written, outcome.retired,
                                    splices != nullptr && last ? splices : nullptr);
  if (kept != nullptr) *kept = std::move(written.written);
  return true;
}

namespace {

// PutBack with the old content handed over: the undo of a large catalogue keeps no second copy.
void Restore(const std::u16string& catalogue, std::optional<std::vector<std::byte>> before,
             std::span<const std::byte> now) {
  const auto changedMeanwhile = [&] { return PlatformError(catalogue + u": another program changed it meanwhile"); };
  if (before) {
    // The content paneladd wrote is what the file must still hold: the pipeline compares it with
    // the file before the replace.
    // Decided once: the content is handed over, and a file that is no longer `now` stays so.
    bool decided = false;
    ProfileWriteTurn turn(catalogue);
    const ProfileWriteResult result = turn.Write(
        [&](const ProfileContent&) -> std::optional<ProfileChange> {
          if (std::exchange(decided, true)) return std::nullopt;
          ProfileChange change;
          change.edits.push_back({0, now.size(), std::move(*before)});
          change.proved = true;
          return change;
        },
        [&] { return ProfileContent(now); });
    if (result.status == ProfileWriteStatus::Declined || result.status == ProfileWriteStatus::KeptChanging) {
      throw changedMeanwhile();
    }
    if (result.status != ProfileWriteStatus::Written) throw PlatformError(result.message);
  } else {
    const auto current = profile_platform::ReadWholeFile(catalogue);
    if (!current || !std::ranges::equal(*current, now)) throw changedMeanwhile();
    RemoveFile(catalogue);
  }
  RemoveFile(UndoRecordPath(catalogue));
}

// Gives the catalogue its content `before` back (no catalogue at all for nullopt), when it still
// holds `now`, and forgets the undo record. Throws PlatformError, also when it changed meanwhile.
void PutBack(const std::u16string& catalogue, const std::optional<std::span<const std::byte>>& before,
             std::span<const std::byte> now) {
  Restore(catalogue, before ? std::optional(std::vector<std::byte>(before->begin(), before->end())) : std::nullopt,
          now);
}

}  // namespace

std::u16string PutBackAfter(ChangeOutcome& outcome, const std::optional<std::span<const std::byte>>& before,
                            std::span<const std::byte> written) {
  try {
    PutBack(outcome.catalogue, before, written);
    outcome.written = false;
    return u"the catalogue has its old content again";
  } catch (const PlatformError& e) {
    return u"the catalogue could not be given its old content back (" + e.Message() +
           u"): it names the program, take the new lines out by hand";
  }
}

bool PlacePrograms(ChangeOutcome& outcome, const std::vector<std::pair<std::u16string, std::u16string>>& copies,
                   FolderListing& listing, const std::optional<std::span<const std::byte>>& before,
                   std::span<const std::byte> written) {
  if (!outcome.retired.empty()) {
    if (const std::u16string why = MoveIntoRetired(outcome.folder, outcome.retired); !why.empty()) {
      Stop(outcome, ChangeResult::Error, "retire-failed", why + u"; " + PutBackAfter(outcome, before, written));
      return false;
    }
  }
  std::vector<ProgramCopy> made;
  for (const auto& [name, source] : copies) {
    made.emplace_back(FileSystemPath(source), FileSystemPath(JoinPath(outcome.panels, name)));
    std::u16string why = made.back().Make();
    if (why.empty()) {
      // A copy keeps the source's attributes, a hidden one included.
      try {
        if (!Contains(listing.ListExecutables(outcome.panels), name))
          why = u"the launcher does not list the copy (a hidden or system file)";
      } catch (const PlatformError& e) {
        why = e.Message();
      }
    }
    if (why.empty()) continue;
    MoveBackFromRetired(outcome.folder, outcome.retired);
    Stop(outcome, ChangeResult::Error, "copy-failed",
         u"Cannot put " + source + u" into " + outcome.panels + u": " + why + u"; " +
             PutBackAfter(outcome, before, written));
    return false;
  }
  for (auto& copy : made) copy.Commit();
  return true;
}

std::u16string CatalogueBusy(const std::u16string& catalogue) {
  return catalogue +
         u": another program is writing the catalogue; nothing was written: run paneladd again when it is done";
}

std::u16string LinkToNothing(const std::u16string& catalogue) {
  return catalogue +
         u" is a symbolic link to a file that does not exist: paneladd writes through a link and never replaces one. "
         u"Put back the file it names, or remove the link to start a new catalogue (with --new-model)";
}

ChangeOutcome UndoLastWrite(const std::u16string& folderArgument) {
  ChangeOutcome outcome;
  const auto stop = [&](ChangeResult result, std::string code, std::u16string message) {
    return Stop(outcome, result, std::move(code), std::move(message));
  };
  std::error_code error;
  outcome.folder = AbsolutePath(folderArgument);
  FolderHost host(outcome.folder);
  outcome.catalogue = CataloguePath(host);
  if (!fs::is_directory(FileSystemPath(outcome.folder), error))
    return stop(ChangeResult::Error, "folder-missing", u"No folder " + outcome.folder);

  const std::u16string recordPath = UndoRecordPath(outcome.catalogue);
  const std::u16string backupPath = BackupPath(outcome.catalogue);
  std::optional<std::vector<std::byte>> record;
  std::optional<std::vector<std::byte>> current;
  try {
    record = profile_platform::ReadWholeFile(recordPath);
    current = profile_platform::ReadWholeFile(outcome.catalogue);
  } catch (const PlatformError& e) {
    return stop(ChangeResult::Error, "catalogue-unreadable", e.Message());
  }
  if (!record) {
    return stop(ChangeResult::Refused, "nothing-to-undo",
                u"Nothing to undo: there is no " + recordPath +
                    u", so no paneladd write is known to have left the catalogue as it is (an undo, a write whose "
                    u"record could not be kept, or none at all)");
  }
  std::u16string text;
  for (std::byte b : *record) text += static_cast<char16_t>(std::to_integer<unsigned>(b));
  const std::u16string written = RecordValue(text, kWritten);
  const std::u16string backup = RecordValue(text, kBackup);
  std::vector<std::u16string> retired;
  if (written.empty() || backup.empty() || !RetiredNames(text, retired)) {
    return stop(ChangeResult::Refused, "undo-record-damaged",
                recordPath + u" is not as paneladd writes it; restore " + backupPath + u" by hand if you need it");
  }
  const std::u16string now = current ? Fingerprint(*current) : std::u16string(u"missing");
  if (now != written) {
    return stop(ChangeResult::Refused, "changed-since",
                outcome.catalogue +
                    u" changed since paneladd wrote it (another program, a hand edit or a copy): putting back the "
                    u"old content would lose that change. " +
                    (backup == kNone ? u"Before that write there was no catalogue."
                                     : backupPath + u" still holds the catalogue as it was before that write: copy "
                                                    u"it by hand if that is what you want."));
  }
  std::optional<std::vector<std::byte>> previous;
  if (backup != kNone) {
    try {
      previous = profile_platform::ReadWholeFile(backupPath);
    } catch (const PlatformError& e) {
      return stop(ChangeResult::Error, "backup-unreadable", e.Message());
    }
    if (!previous || Fingerprint(*previous) != backup) {
      return stop(ChangeResult::Refused, "backup-changed",
                  backupPath + (previous ? u" changed" : u" was removed") +
                      u" since paneladd kept it there: it is not the catalogue as it was before the write, so "
                      u"nothing was put back");
    }
  }
  const std::span<const std::byte> old =
      previous ? std::span<const std::byte>(*previous) : std::span<const std::byte>();
  const std::vector<ProfileEdit> back = SplicesBack(text, old, *current);
  outcome.diff = back.empty() ? CatalogueDiff(*current, old, ToUtf8(outcome.catalogue))
                              : SplicedDiff(*current, back, old, ToUtf8(outcome.catalogue));
  // The programs a replace moved out go back first: if they cannot, nothing is put back.
  if (const std::u16string why = MoveBackFromRetired(outcome.folder, retired); !why.empty()) {
    return stop(ChangeResult::Refused, "retired-not-back",
                why + u"; nothing was put back: move it back into panels by hand, or out of its way");
  }
  const bool noCatalogueBefore = !previous;
  try {
    Restore(outcome.catalogue, std::move(previous), *current);
  } catch (const PlatformError& e) {
    MoveIntoRetired(outcome.folder, retired);
    return stop(ChangeResult::Error, "catalogue-unwritable", e.Message());
  }
  outcome.retired = std::move(retired);
  outcome.written = true;
  outcome.newCatalogue = noCatalogueBefore;
  outcome.result = ChangeResult::Undone;
  return outcome;
}
