#include "catalogue/ProfileReads.h"

#include <algorithm>
#include <cstdint>
#include <map>
#include <tuple>
#include <unordered_map>
#include <unordered_set>

#include "base/Hash.h"
#include "base/Text.h"
#include "catalogue/ProfileLines.h"

namespace {

// A value, as reads return it: case counts.
uint64_t ValueHash(std::u16string_view text) {
  Fnv1a64 hash;
  for (char16_t c : text) hash.Add(c);
  return hash.Value();
}

uint64_t NameHash(std::u16string_view name) { return profile::CaseFoldedHash(profile::StripSpaces(name)); }

// How a line without '=' reads: "no value".
constexpr uint64_t kNoEquals = 0x6E6F2D657175616Cull;

struct Read {
  uint64_t section;
  uint64_t key;
  uint64_t state;
  bool operator<(const Read& o) const { return std::tie(section, key) < std::tie(o.section, o.key); }
};

struct Reads {
  std::vector<uint64_t> sections;  // sorted
  std::vector<Read> entries;       // sorted by section and key, one each
};

// The reads of `bytes`. `watch` maps (section, key) hashes to the indices of the entries whose
// reads are wanted in `found` as text.
using Watch = std::unordered_map<uint64_t, std::vector<size_t>>;
uint64_t Pair(uint64_t section, uint64_t key) { return (section * 0x9E3779B97F4A7C15ull) ^ key; }

Reads ReadsOf(std::span<const std::byte> bytes, ProfileEncoding encoding, const Watch& watch,
              std::vector<std::optional<std::optional<std::u16string>>>& found) {
  Reads reads;
  std::unordered_set<uint64_t> sectionsSeen;
  bool first = false;
  uint64_t section = 0;
  profile::ForEachLine(bytes, encoding, [&](const profile::LineInfo& line) {
    if (line.kind == profile::LineKind::Section) {
      section = profile::CaseFoldedHash(line.name);
      first = sectionsSeen.insert(section).second;
      if (first) reads.sections.push_back(section);
      return;
    }
    if (!first || line.kind != profile::LineKind::Entry) return;
    const uint64_t key = profile::CaseFoldedHash(line.name);
    reads.entries.push_back({section, key, line.hasEquals ? ValueHash(line.value) : kNoEquals});
    if (watch.empty()) return;
    if (const auto it = watch.find(Pair(section, key)); it != watch.end()) {
      for (const size_t i : it->second) {
        if (found[i]) continue;
        found[i].emplace();
        if (line.hasEquals) found[i]->emplace(line.value);
      }
    }
  });
  std::sort(reads.sections.begin(), reads.sections.end());
  // The first line of each key counts: a stable sort keeps file order among equal keys.
  std::stable_sort(reads.entries.begin(), reads.entries.end());
  reads.entries.erase(std::unique(reads.entries.begin(), reads.entries.end(),
                                  [](const Read& a, const Read& b) { return !(a < b) && !(b < a); }),
                      reads.entries.end());
  return reads;
}

// The reads in one number, for comparing them with others.
uint64_t Digest(const Reads& reads) {
  // splitmix64's finisher: every bit of each value reaches every bit of the digest.
  const auto mix = [](uint64_t h, uint64_t v) {
    h = (h ^ v) + 0x9E3779B97F4A7C15ull;
    h = (h ^ (h >> 30)) * 0xBF58476D1CE4E5B9ull;
    h = (h ^ (h >> 27)) * 0x94D049BB133111EBull;
    return h ^ (h >> 31);
  };
  uint64_t h = mix(0, reads.sections.size());
  for (const uint64_t section : reads.sections) h = mix(h, section);
  h = mix(h, reads.entries.size());
  for (const Read& e : reads.entries) h = mix(mix(mix(h, e.section), e.key), e.state);
  return h;
}

// `reads` changed as `intended` says.
void Apply(Reads& reads, const ProfileReadChanges& intended) {
  std::unordered_set<uint64_t> removed;
  for (const auto& name : intended.sectionsRemoved) removed.insert(NameHash(name));
  std::unordered_map<uint64_t, uint64_t> moved;
  for (const auto& m : intended.sectionsMoved) moved[NameHash(m.from)] = NameHash(m.to);
  if (!removed.empty() || !moved.empty()) {
    const auto renamed = [&](uint64_t s) {
      const auto it = moved.find(s);
      return it == moved.end() ? s : it->second;
    };
    std::erase_if(reads.sections, [&](uint64_t s) { return removed.contains(s); });
    for (uint64_t& s : reads.sections) s = renamed(s);
    std::erase_if(reads.entries, [&](const Read& e) { return removed.contains(e.section); });
    for (Read& e : reads.entries) e.section = renamed(e.section);
    std::sort(reads.sections.begin(), reads.sections.end());
    std::sort(reads.entries.begin(), reads.entries.end());
  }
  // The keys and entries that change, over the sorted reads.
  std::map<std::pair<uint64_t, uint64_t>, std::optional<uint64_t>> changed;
  const auto current = [&](uint64_t section, uint64_t key) -> std::optional<uint64_t> {
    if (const auto it = changed.find({section, key}); it != changed.end()) return it->second;
    const Read probe{section, key, 0};
    const auto at = std::lower_bound(reads.entries.begin(), reads.entries.end(), probe);
    if (at != reads.entries.end() && at->section == section && at->key == key) return at->state;
    return std::nullopt;
  };
  // All moves at once: each `to` reads as its `from` did before any of them.
  std::vector<std::optional<uint64_t>> movedStates;
  for (const auto& m : intended.keysMoved) movedStates.push_back(current(NameHash(m.section), NameHash(m.from)));
  for (const auto& m : intended.keysMoved) changed[{NameHash(m.section), NameHash(m.from)}] = std::nullopt;
  for (size_t i = 0; i < intended.keysMoved.size(); ++i) {
    const auto& m = intended.keysMoved[i];
    changed[{NameHash(m.section), NameHash(m.to)}] = movedStates[i];
  }
  std::vector<uint64_t> added;
  for (const auto& e : intended.entries) {
    const uint64_t section = NameHash(e.section);
    changed[{section, NameHash(e.key)}] = e.value ? std::optional(ValueHash(*e.value)) : std::nullopt;
    // Writing a key makes its section, an empty value included.
    if (e.value && !std::binary_search(reads.sections.begin(), reads.sections.end(), section)) added.push_back(section);
  }
  if (changed.empty()) return;
  std::erase_if(reads.entries, [&](const Read& r) { return changed.contains({r.section, r.key}); });
  for (const auto& [name, state] : changed) {
    if (state) reads.entries.push_back({name.first, name.second, *state});
  }
  std::sort(reads.entries.begin(), reads.entries.end());
  reads.sections.insert(reads.sections.end(), added.begin(), added.end());
  std::sort(reads.sections.begin(), reads.sections.end());
  reads.sections.erase(std::unique(reads.sections.begin(), reads.sections.end()), reads.sections.end());
}

}  // namespace

ProfileReadsProof ProveReads(std::span<const std::byte> before, std::span<const std::byte> after,
                             const ProfileReadChanges& intended) {
  ProfileReadsProof proof;
  proof.before = before.empty() ? ProfileEncoding::Ansi : DetectProfileEncoding(before);
  proof.after = DetectProfileEncoding(after);

  // One side's reads at a time: the new content's are kept as their digest only.
  Watch watch;
  std::vector<uint64_t> pairs;  // of each intended entry
  for (size_t i = 0; i < intended.entries.size(); ++i) {
    const auto& e = intended.entries[i];
    pairs.push_back(Pair(NameHash(e.section), NameHash(e.key)));
    watch[pairs.back()].push_back(i);
  }
  std::vector<std::optional<std::optional<std::u16string>>> found(intended.entries.size());
  const uint64_t updated = Digest(ReadsOf(after, proof.after, watch, found));
  for (size_t i = 0; i < intended.entries.size() && !proof.notReadBack; ++i) {
    const auto& e = intended.entries[i];
    if (watch[pairs[i]].back() != i) continue;  // only the last change of a key counts
    const std::optional<std::u16string> got = found[i].value_or(std::nullopt);
    if (got != e.value) {
      proof.notReadBack = i;
      proof.readBack = got;
    }
  }

  std::vector<std::optional<std::optional<std::u16string>>> unused;
  Reads expected = ReadsOf(before, proof.before, {}, unused);
  Apply(expected, intended);
  proof.othersChanged = Digest(expected) != updated;
  proof.same = !proof.notReadBack && !proof.othersChanged;
  return proof;
}
