#pragma once
#include <cstddef>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "catalogue/ProfileWritePath.h"
#include "launcher/FolderListing.h"
#include "tools/paneladd/Refusal.h"

// What paneladd keeps so that its last write can be undone: Panel.ini.bak, the catalogue as it
// was before (byte for byte), and Panel.ini.undo, a short record of the content written and of the
// backup, by which --undo tells whether anything changed either since.

std::u16string BackupPath(const std::u16string& catalogue);      // Panel.ini.bak
std::u16string UndoRecordPath(const std::u16string& catalogue);  // Panel.ini.undo

// After a write of `updated` over the catalogue whose content was `before` (nullopt: there was
// none): keeps `before` as Panel.ini.bak and the record. "" or, when they could not be kept, why
// (the old record is removed then, so that --undo refuses).
// `retired`: the programs the write moves from panels into FOLDER/retired, which --undo moves back.
// `splices`, if known: the edits of `before` that gave `updated`, by which --undo shows its change.
std::u16string KeepForUndo(const std::u16string& catalogue, const std::optional<std::span<const std::byte>>& before,
                           std::span<const std::byte> updated, const std::vector<std::u16string>& retired = {},
                           const std::vector<ProfileEdit>* splices = nullptr);

struct ChangeOutcome;

// The catalogue writer's one pipeline (ProfileWriteTurn::Write) on `outcome`'s catalogue, with
// paneladd's reading of it (`read`) and decision (`decide`, which sets `outcome`'s result and
// problem when it declines), then KeepForUndo. Told in `outcome` (`written`, `undoNotKept`,
// `diff`); false, with its result and problem set, when nothing was written: declined, changed
// meanwhile as often as the pipeline tries, refused by its proof (`notProved` words it) or by
// the system. `dryRun`: every step but the replace. `written`, if given, receives the content
// written.
bool WriteCatalogue(ChangeOutcome& outcome, const ProfileDecide& decide, const ProfileReader& read,
                    const std::function<Refusal(const ProfileReadsProof&)>& notProved, bool dryRun = false,
                    std::vector<std::byte>* written = nullptr, const std::vector<ProfileEdit>* splices = nullptr);

// After a write of `written` whose programs could not be put in place: PutBack of `before`, told
// as the end of the message ("the catalogue has its old content again", or why not).
std::u16string PutBackAfter(ChangeOutcome& outcome, const std::optional<std::span<const std::byte>>& before,
                            std::span<const std::byte> written);

// After a write of `written` over `before`: the programs `outcome.retired` moved from panels into
// FOLDER/retired, then `copies` (each a name in panels and the file it is copied from) put into
// panels, each one listed by the launcher. When a step fails, those made are taken back and the
// catalogue gets its old content again, so that it never names a program that is not there; false
// then, with the outcome's result and problem set.
bool PlacePrograms(ChangeOutcome& outcome, const std::vector<std::pair<std::u16string, std::u16string>>& copies,
                   FolderListing& listing, const std::optional<std::span<const std::byte>>& before,
                   std::span<const std::byte> written);

// Why paneladd does not write a catalogue that is a link to nothing, with what to do.
std::u16string LinkToNothing(const std::u16string& catalogue);
// Why nothing was written while another writer kept the catalogue, with what to do.
std::u16string CatalogueBusy(const std::u16string& catalogue);

// A record of `bytes`: their size and a 64-bit FNV-1a hash, enough to notice any edit made since
// (it is no defence against someone who wants to fool it).
std::u16string Fingerprint(std::span<const std::byte> bytes);
