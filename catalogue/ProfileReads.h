#pragma once
// The writer's proof: new content reads as the old content does, apart from what the writer means
// to change. Every write of ours passes it before anything replaces the file.
#include <cstddef>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "catalogue/ProfileEncoding.h"

// Key `key` of `section` reads `value` afterwards (as a read gives it: without the blanks around
// it and one pair of quotes); nullopt: the key is gone.
struct ProfileReadChange {
  std::u16string section;
  std::u16string key;
  std::optional<std::u16string> value;
};

// Key `to` of `section` reads as key `from` did (a line without '=' included), and `from` is gone
// unless another move leads to it.
struct ProfileKeyMove {
  std::u16string section;
  std::u16string from;
  std::u16string to;
};

// Section `to` reads as section `from` did, every key with it.
struct ProfileSectionMove {
  std::u16string from;
  std::u16string to;
};

// What a write means to change, applied to the reads of the old content in this order: the
// sections removed (with their keys), the sections moved (all at once), the keys moved (all at
// once, in sections named as they are afterwards: renumbering up or down alike), the entries (in
// turn). Names compare as reads compare them.
struct ProfileReadChanges {
  std::vector<std::u16string> sectionsRemoved;
  std::vector<ProfileSectionMove> sectionsMoved;
  std::vector<ProfileKeyMove> keysMoved;
  std::vector<ProfileReadChange> entries;
};

// The reads a profile answers are the first section of each name and in it the first line of each
// key; the proof compares them all (as 64-bit hashes: a catalogue of millions of keys costs 24
// bytes a key, and a false "same" needs two different reads to hash alike).
struct ProfileReadsProof {
  bool same = true;  // the new content reads exactly as intended
  ProfileEncoding before = ProfileEncoding::Ansi;
  ProfileEncoding after = ProfileEncoding::Ansi;
  std::optional<size_t> notReadBack;       // the first of the entries that reads otherwise
  std::optional<std::u16string> readBack;  // what that one reads as (nullopt: missing)
  bool othersChanged = false;              // some read outside the intended ones differs
};

// `before` empty: no file (read as ANSI).
ProfileReadsProof ProveReads(std::span<const std::byte> before, std::span<const std::byte> after,
                             const ProfileReadChanges& intended);
