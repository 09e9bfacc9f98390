#pragma once
#include <cstddef>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "catalogue/Ini.h"
#include "catalogue/ProfileFile.h"
#include "catalogue/ProfileReads.h"
#include "catalogue/ProfileWritePath.h"
#include "tools/paneladd/ProgramEntry.h"
#include "tools/paneladd/Refusal.h"

// Where a new version goes in the catalogue, and the catalogue's new content.

struct AdditionPlan {
  std::u16string section;  // "PAN3": the section the launcher finds for the model afterwards
  int index = 0;           // n of FIRMn, SOFTn and VERFILEn
  bool newModel = false;   // a SYSn is added to [MODEL]
  bool newSection = false;
  std::vector<ProfileWrite> writes;  // in the order they are made
  // Sections after a gap that the new section closes: the launcher's search reaches them from now on.
  std::vector<std::u16string> reachedNow;
  // Placed before the version `before`: its FIRM, SOFT and VERFILE numbers from `index` up to
  // `freed` (the first free number, exclusive) move one up first. -1: nothing moves.
  std::u16string before;
  int freed = -1;
  bool replaced = false;  // an existing version's SOFT and VERFILE rewritten (only those that differ)
};

struct PlanResult {
  std::optional<AdditionPlan> plan;
  Refusal refusal;  // when there is no plan
};

// Decides with the launcher's own reading: `ini` (a TIni on the catalogue) lists the models and
// finds the model's section and lists; `profile` (the same file) answers the keys around them.
// `folder` is named in the refusals that panelcheck explains further.
// `before`: a label of the model that the new version goes before ("": at the end).
PlanResult PlanAddition(TIni& ini, const ProfileFile& profile, const std::u16string& model, const std::u16string& firm,
                        const ProgramEntry& entry, const std::u16string& folder, const std::u16string& before = {});

// Version `firm` of `model` (it must be there) gets the program's SOFT and VERFILE where they differ.
PlanResult PlanReplacement(TIni& ini, const ProfileFile& profile, const std::u16string& model,
                           const std::u16string& firm, const ProgramEntry& entry);

// The plan's change to `profile` (its bytes): the edits, and what they change in the reads for the
// writer's proof. With a move (--before) the numbers from the new version's up to the free one move
// one up first, only their digits rewritten. nullopt when a line to renumber cannot be rewritten so.
std::optional<ProfileChange> AdditionChange(const ProfileFile& profile, const AdditionPlan& plan);

// The content after the writes, each made by the catalogue writer's rules in turn.
std::vector<std::byte> ApplyWrites(std::span<const std::byte> bytes, const std::vector<ProfileWrite>& writes);

// What the writes change in the reads: every value written reads back exactly as written (the
// launcher compares it with the program's strings); every other entry reads as before.
ProfileReadChanges IntendedWrites(const std::vector<ProfileWrite>& writes);

// Why content that failed that proof (ProveReads with IntendedWrites) cannot be written, in the
// catalogue's terms.
std::u16string AdditionRefusal(const ProfileReadsProof& proof, const std::vector<ProfileWrite>& writes);

// The unified diff from `before` to `after` (the same file changed by paneladd: one encoding,
// that of `before`), naming `name`. Only the lines around the bytes that differ are decoded and compared, so a large
// catalogue costs one pass over its bytes and no copy.
std::string CatalogueDiff(std::span<const std::byte> before, std::span<const std::byte> after, const std::string& name);
// The same for the change `edits` (splices of `before`, see ApplyEdits) that gave `after`: each
// part of the file they change compared on its own, in place in both, so that changes far apart
// cost their lines only and no part is copied.
std::string SplicedDiff(std::span<const std::byte> before, const std::vector<ProfileEdit>& edits,
                        std::span<const std::byte> after, const std::string& name);
