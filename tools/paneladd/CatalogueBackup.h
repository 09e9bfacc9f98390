#pragma once
#include <cstddef>
#include <optional>
#include <span>
#include <string>
#include <vector>

// What paneladd keeps so that its last write can be undone: Panel.ini.bak, the catalogue as it
// was before (byte for byte), and Panel.ini.undo, a short record of the content written and of the
// backup, by which --undo tells whether anything changed either since.

std::u16string BackupPath(const std::u16string& catalogue);      // Panel.ini.bak
std::u16string UndoRecordPath(const std::u16string& catalogue);  // Panel.ini.undo

// Writes `updated` in place of the catalogue, whose content was `before` (nullopt: there was no
// catalogue), keeping `before` as Panel.ini.bak. False, with nothing written, when the catalogue
// is no longer `before` (another program changed it since). Throws PlatformError, with nothing
// changed, when the catalogue cannot be written. `undoNotKept` gets "" or, when the catalogue was
// written but the backup or the undo record could not be, why.
bool ReplaceKeepingBackup(const std::u16string& catalogue, const std::optional<std::span<const std::byte>>& before,
                          std::span<const std::byte> updated, std::u16string& undoNotKept);

struct AddOutcome;

// ReplaceKeepingBackup on `outcome`'s catalogue, told in `outcome` (`written`, `undoNotKept`);
// false, with its result and problem set, when nothing was written (changed meanwhile, or the
// system refused).
bool WriteCatalogue(AddOutcome& outcome, const std::optional<std::span<const std::byte>>& before,
                    std::span<const std::byte> updated);

// Gives the catalogue its content `before` back (no catalogue at all for nullopt), when it still
// holds `now`, and forgets the undo record. Throws PlatformError, also when it changed meanwhile.
void PutBack(const std::u16string& catalogue, const std::optional<std::span<const std::byte>>& before,
             std::span<const std::byte> now);

// A record of `bytes`: their size and a 64-bit FNV-1a hash, enough to notice any edit made since
// (it is no defence against someone who wants to fool it).
std::u16string Fingerprint(std::span<const std::byte> bytes);
