#include "tools/paneladd/CatalogueBackup.h"

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <system_error>

#include "base/PlatformError.h"
#include "base/Text.h"
#include "catalogue/Ini.h"
#include "catalogue/ProfilePlatform.h"
#include "launcher/PortableFolderListing.h"
#include "tools/common/FolderHost.h"
#include "tools/paneladd/CatalogueAddition.h"
#include "tools/paneladd/LineDiff.h"
#include "tools/paneladd/PanelAdd.h"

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

std::vector<std::byte> Ascii(std::u16string_view text) {
  std::vector<std::byte> bytes;
  for (char16_t c : text) bytes.push_back(static_cast<std::byte>(c));
  return bytes;
}

void RemoveFile(const std::u16string& path) {
  std::error_code error;
  fs::remove(FileSystemPath(path), error);
  if (error) throw PlatformError(u"Unable to remove " + path + u": " + FromUtf8(error.message()));
}

// The value after `key` on its line of `record`, or "".
std::u16string RecordValue(std::u16string_view record, std::u16string_view key) {
  for (size_t at = 0; at < record.size();) {
    size_t end = record.find_first_of(u"\r\n", at);
    if (end == std::u16string_view::npos) end = record.size();
    const std::u16string_view line = record.substr(at, end - at);
    if (line.starts_with(key)) return std::u16string(line.substr(key.size()));
    at = end + 1;
  }
  return {};
}

}  // namespace

std::u16string BackupPath(const std::u16string& catalogue) { return catalogue + u".bak"; }
std::u16string UndoRecordPath(const std::u16string& catalogue) { return catalogue + u".undo"; }

std::u16string Fingerprint(std::span<const std::byte> bytes) {
  uint64_t hash = 0xcbf29ce484222325ULL;
  for (std::byte b : bytes) {
    hash ^= std::to_integer<uint64_t>(b);
    hash *= 0x100000001b3ULL;
  }
  std::u16string hex(16, u'0');
  for (size_t i = 16; i-- > 0; hash >>= 4) hex[i] = u"0123456789abcdef"[hash & 0xF];
  return ToU16Unsigned(bytes.size()) + u":" + hex;
}

std::u16string KeepForUndo(const std::u16string& catalogue, const std::optional<std::span<const std::byte>>& before,
                           std::span<const std::byte> updated) {
  const std::u16string record = UndoRecordPath(catalogue);
  try {
    if (before) profile_platform::ReplaceFileContents(BackupPath(catalogue), *before);
    const std::u16string text =
        u"; paneladd --undo puts back the catalogue as it was before paneladd's last write\r\n" +
        std::u16string(kWritten) + Fingerprint(updated) + u"\r\n" + kBackup +
        (before ? Fingerprint(*before) : std::u16string(kNone)) + u"\r\n";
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

bool WriteCatalogue(AddOutcome& outcome, const ProfileDecide& decide, const ProfileReader& read,
                    const std::function<Refusal(const ProfileReadsProof&)>& notProved, bool dryRun,
                    std::vector<std::byte>* kept) {
  const auto stop = [&](AddResult result, std::string code, std::u16string message) {
    outcome.result = result;
    outcome.problem = {std::move(code), std::move(message)};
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
    return stop(AddResult::Error, "catalogue-unwritable", e.Message());
  }
  switch (written.status) {
    case ProfileWriteStatus::Written:
    case ProfileWriteStatus::Rehearsed: break;
    case ProfileWriteStatus::Declined: return false;
    case ProfileWriteStatus::Busy:
      return stop(AddResult::Error, "catalogue-busy",
                  outcome.catalogue +
                      u": another program is writing the catalogue; nothing was written: run paneladd again when it "
                      u"is done");
    case ProfileWriteStatus::KeptChanging:
      return stop(
          AddResult::Error, "catalogue-changed",
          outcome.catalogue + u" changed while paneladd was working on it; nothing was written: run paneladd again");
    case ProfileWriteStatus::Unreadable: return stop(AddResult::Error, "catalogue-unreadable", written.message);
    case ProfileWriteStatus::LinkToNothing:
      return stop(AddResult::Refused, "catalogue-link-to-nothing", LinkToNothing(outcome.catalogue));
    case ProfileWriteStatus::NotProved: {
      Refusal why = notProved(written.proof);
      return stop(AddResult::Refused, std::move(why.code), std::move(why.message));
    }
    case ProfileWriteStatus::TooLarge: return stop(AddResult::Refused, "catalogue-too-large", written.message);
  }
  const std::span<const std::byte> before = last.value_or(std::span<const std::byte>());
  outcome.newCatalogue = written.created;
  outcome.diff = CatalogueDiff(before, written.written, ToUtf8(outcome.catalogue));
  if (written.status == ProfileWriteStatus::Rehearsed) return true;
  outcome.written = true;
  outcome.undoNotKept = KeepForUndo(outcome.catalogue, last, written.written);
  if (kept != nullptr) *kept = std::move(written.written);
  return true;
}

std::u16string LinkToNothing(const std::u16string& catalogue) {
  return catalogue +
         u" is a symbolic link to a file that does not exist: paneladd writes through a link and never replaces one. "
         u"Put back the file it names, or remove the link to start a new catalogue (with --new-model)";
}

void PutBack(const std::u16string& catalogue, const std::optional<std::span<const std::byte>>& before,
             std::span<const std::byte> now) {
  const auto changedMeanwhile = [&] { return PlatformError(catalogue + u": another program changed it meanwhile"); };
  if (before) {
    // The content paneladd wrote is what the file must still hold: the pipeline compares it with
    // the file before the replace.
    ProfileWriteTurn turn(catalogue);
    const ProfileWriteResult result = turn.Write(
        [&](const ProfileContent&) {
          ProfileChange change;
          change.edits.push_back({0, now.size(), std::vector<std::byte>(before->begin(), before->end())});
          change.restores = true;
          return std::optional(std::move(change));
        },
        [&] { return ProfileContent(now); });
    if (result.status == ProfileWriteStatus::KeptChanging) throw changedMeanwhile();
    if (result.status != ProfileWriteStatus::Written) throw PlatformError(result.message);
  } else {
    const auto current = profile_platform::ReadWholeFile(catalogue);
    if (!current || !std::ranges::equal(*current, now)) throw changedMeanwhile();
    RemoveFile(catalogue);
  }
  RemoveFile(UndoRecordPath(catalogue));
}

AddOutcome UndoLastWrite(const std::u16string& folderArgument) {
  AddOutcome outcome;
  const auto stop = [&](AddResult result, std::string code, std::u16string message) {
    outcome.result = result;
    outcome.problem = {std::move(code), std::move(message)};
    return outcome;
  };
  std::error_code error;
  fs::path absolute = fs::absolute(FileSystemPath(folderArgument), error);
  if (error) absolute = FileSystemPath(folderArgument);
  outcome.folder = FromFileSystemPath(absolute.lexically_normal());
  FolderHost host(outcome.folder);
  outcome.catalogue = CataloguePath(host);
  if (!fs::is_directory(absolute, error))
    return stop(AddResult::Error, "folder-missing", u"No folder " + outcome.folder);

  const std::u16string recordPath = UndoRecordPath(outcome.catalogue);
  const std::u16string backupPath = BackupPath(outcome.catalogue);
  std::optional<std::vector<std::byte>> record;
  std::optional<std::vector<std::byte>> current;
  try {
    record = profile_platform::ReadWholeFile(recordPath);
    current = profile_platform::ReadWholeFile(outcome.catalogue);
  } catch (const PlatformError& e) {
    return stop(AddResult::Error, "catalogue-unreadable", e.Message());
  }
  if (!record) {
    return stop(AddResult::Refused, "nothing-to-undo",
                u"Nothing to undo: there is no " + recordPath +
                    u", so no paneladd write is known to have left the catalogue as it is (an undo, a write whose "
                    u"record could not be kept, or none at all)");
  }
  std::u16string text;
  for (std::byte b : *record) text += static_cast<char16_t>(std::to_integer<unsigned>(b));
  const std::u16string written = RecordValue(text, kWritten);
  const std::u16string backup = RecordValue(text, kBackup);
  if (written.empty() || backup.empty()) {
    return stop(AddResult::Refused, "undo-record-damaged",
                recordPath + u" is not as paneladd writes it; restore " + backupPath + u" by hand if you need it");
  }
  const std::u16string now = current ? Fingerprint(*current) : std::u16string(u"missing");
  if (now != written) {
    return stop(AddResult::Refused, "changed-since",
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
      return stop(AddResult::Error, "backup-unreadable", e.Message());
    }
    if (!previous || Fingerprint(*previous) != backup) {
      return stop(AddResult::Refused, "backup-changed",
                  backupPath + (previous ? u" changed" : u" was removed") +
                      u" since paneladd kept it there: it is not the catalogue as it was before the write, so "
                      u"nothing was put back");
    }
  }
  outcome.diff =
      CatalogueDiff(*current, previous ? std::span<const std::byte>(*previous) : std::span<const std::byte>(),
                    ToUtf8(outcome.catalogue));
  try {
    PutBack(outcome.catalogue, previous, *current);
  } catch (const PlatformError& e) {
    return stop(AddResult::Error, "catalogue-unwritable", e.Message());
  }
  outcome.written = true;
  outcome.newCatalogue = !previous;
  outcome.result = AddResult::Undone;
  return outcome;
}
