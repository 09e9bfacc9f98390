// libFuzzer target for the profile reader and writer. The input is an entry to write (section,
// key, value) and the file it goes into. Checked:
//  - a lazy read (one ProfileFile asked key by key, in any order) answers as a full walk of the
//    file (Sections()) says it must: first section of a name, first key in it;
//  - a write either is refused, or the value written reads back and no other entry's value
//    changes; the same holds for the file the write produced;
//  - a plain ASCII entry into a file whose encoding cannot change is never refused;
//  - the file layer, on a scratch folder: the file reads back whole, a real write gives exactly
//    the bytes of the pure update (or, refused, leaves the file as it was), removes the temporary
//    of an ended write and keeps a live one, and a replace that expects other content writes
//    nothing.
#include <fuzzer/FuzzedDataProvider.h>

#include <unistd.h>
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "base/PlatformError.h"
#include "base/Text.h"
#include "catalogue/ProfileFile.h"
#include "catalogue/ProfilePlatform.h"
#include "catalogue/ProfileWriter.h"

namespace {

// What reads must answer, from a full walk: folded section -> folded key -> value (nullopt for a
// line without '=').
using Expected = std::map<std::u16string, std::map<std::u16string, std::optional<std::u16string>>>;

std::u16string Fold(std::u16string_view s) {
  std::u16string out(s);
  for (char16_t& c : out) c = ToUpperOrdinal(c);
  return out;
}

struct Walk {
  Expected reads;
  std::vector<std::pair<std::u16string, std::u16string>> names;  // as spelled in the file
};

Walk FullWalk(std::span<const std::byte> bytes) {
  Walk walk;
  const ProfileFile profile = ProfileFile::Parse(bytes);
  for (const ProfileSection& section : profile.Sections()) {
    auto [it, added] = walk.reads.try_emplace(Fold(section.name));
    for (const ProfileEntry& e : section.entries) {
      walk.names.emplace_back(section.name, e.key);
      if (added) it->second.try_emplace(Fold(e.key), e.hasEquals ? std::optional(e.value) : std::nullopt);
    }
    if (section.entries.empty()) walk.names.emplace_back(section.name, u"");
  }
  return walk;
}

// Names asked for lose the spaces around them.
std::u16string_view Strip(std::u16string_view s) {
  while (!s.empty() && s.front() == u' ') s.remove_prefix(1);
  while (!s.empty() && s.back() == u' ') s.remove_suffix(1);
  return s;
}

std::u16string ExpectedRead(const Expected& reads, std::u16string_view section, std::u16string_view key) {
  const auto s = reads.find(Fold(Strip(section)));
  if (s == reads.end()) return {};
  const auto k = s->second.find(Fold(Strip(key)));
  if (k == s->second.end() || !k->second) return {};
  return *k->second;
}

[[noreturn]] void Fail(const char* what, std::u16string_view section, std::u16string_view key) {
  std::fprintf(stderr, "%s: [%s] %s\n", what, ToUtf8(section).c_str(), ToUtf8(key).c_str());
  std::abort();
}

// Every name of the walk (and the probes) read from one lazy profile, in an order the input picks.
void CheckLazyReads(std::span<const std::byte> bytes, const Walk& walk,
                    const std::vector<std::pair<std::u16string, std::u16string>>& probes, uint64_t order) {
  const ProfileFile lazy = ProfileFile::Parse(bytes);
  std::vector<std::pair<std::u16string, std::u16string>> asks = walk.names;
  asks.insert(asks.end(), probes.begin(), probes.end());
  // Different orders reach the lazy parser's states in different ways.
  for (size_t i = asks.size(); i > 1; --i) {
    order = order * 6364136223846793005ull + 1442695040888963407ull;
    std::swap(asks[i - 1], asks[(order >> 33) % i]);
  }
  for (const auto& [section, key] : asks) {
    if (lazy.ReadView(section, key) != ExpectedRead(walk.reads, section, key)) Fail("lazy read differs", section, key);
  }
}

// A read of `value` as stored: blanks (' ', '\t', '\v') around it and one pair of matching quotes
// removed, at most 2047 characters.
std::u16string AsRead(std::u16string_view value) {
  auto blank = [](char16_t c) { return c == u' ' || c == u'\t' || c == u'\v'; };
  while (!value.empty() && blank(value.front())) value.remove_prefix(1);
  while (!value.empty() && blank(value.back())) value.remove_suffix(1);
  if (value.size() >= 2 && (value.front() == u'"' || value.front() == u'\'') && value.back() == value.front()) {
    value = value.substr(1, value.size() - 2);
  }
  return std::u16string(value.substr(0, std::min<size_t>(value.size(), 2047)));
}

bool PlainAscii(std::u16string_view s) {
  for (const char16_t c : s) {
    if (c < 0x20 || c > 0x7E) return false;
  }
  return true;
}

std::u16string TakeText(FuzzedDataProvider& in) {
  const std::string raw = in.ConsumeRandomLengthString(64);
  std::u16string text;
  // Mostly bytes as characters; a marker byte brings a wider character in.
  for (size_t i = 0; i < raw.size(); ++i) {
    const auto b = static_cast<unsigned char>(raw[i]);
    if (b == 0xFF && i + 2 < raw.size()) {
      text +=
          static_cast<char16_t>(static_cast<unsigned char>(raw[i + 1]) << 8 | static_cast<unsigned char>(raw[i + 2]));
      i += 2;
    } else {
      text += static_cast<char16_t>(b);
    }
  }
  return text;
}

std::vector<std::byte> FileBytes(const std::string& name) {
  std::vector<std::byte> bytes;
  if (FILE* f = std::fopen(name.c_str(), "rb")) {
    int c;
    while ((c = std::fgetc(f)) != EOF) bytes.push_back(static_cast<std::byte>(c));
    std::fclose(f);
  }
  return bytes;
}

void PutFile(const std::string& name, std::span<const std::byte> bytes) {
  FILE* f = std::fopen(name.c_str(), "wb");
  if (f == nullptr) std::abort();
  if (!bytes.empty()) std::fwrite(bytes.data(), 1, bytes.size(), f);
  std::fclose(f);
}

// The real write on a scratch folder of this process; `expected` is the file afterwards (nullopt:
// the write must be refused and leave `before`).
void CheckFileLayer(std::span<const std::byte> before, std::u16string_view section, std::u16string_view key,
                    std::u16string_view value, const std::optional<std::vector<std::byte>>& expected) {
  static const std::string folder = [] {
    std::string name = "/tmp/catalogue-fuzz-XXXXXX";
    if (::mkdtemp(name.data()) == nullptr) std::abort();
    return name;
  }();
  const std::string file = folder + "/Panel.ini";
  // A temporary of a process that cannot exist, and one of this process (a live writer's).
  const std::string stale = folder + "/.~ini99999999-0.tmp";
  const std::string live = folder + "/.~ini" + std::to_string(::getpid()) + "-999999.tmp";
  PutFile(file, before);
  PutFile(stale, {});
  PutFile(live, {});
  const std::u16string path = FromUtf8(file);
  const auto read = profile_platform::ReadWholeFile(path);
  if (!read || !std::equal(read->begin(), read->end(), before.begin(), before.end())) {
    Fail("the file does not read back whole", section, key);
  }
  bool written = true;
  try {
    WriteProfileEntry(path, section, key, value);
  } catch (const PlatformError&) {
    written = false;
  }
  const std::vector<std::byte> now = FileBytes(file);
  if (written != expected.has_value()) Fail("the real write and the pure update disagree", section, key);
  const std::span<const std::byte> want = expected ? std::span<const std::byte>(*expected) : before;
  if (!std::equal(now.begin(), now.end(), want.begin(), want.end())) Fail("the file holds other bytes", section, key);
  if (written && (std::fopen(stale.c_str(), "rb") != nullptr)) Fail("an ended write's temporary stayed", section, key);
  if (FILE* f = std::fopen(live.c_str(), "rb")) {
    std::fclose(f);
  } else {
    Fail("a live write's temporary was removed", section, key);
  }
  // A replace that expects other content than the file holds writes nothing.
  std::vector<std::byte> other(now);
  other.push_back(std::byte{'x'});
  if (profile_platform::ReplaceFileContentsIfUnchanged(path, before, std::span<const std::byte>(other))) {
    Fail("a replace over changed content", section, key);
  }
  ::unlink(stale.c_str());
  ::unlink(live.c_str());
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  FuzzedDataProvider in(data, size);
  const std::u16string section = TakeText(in);
  const std::u16string key = TakeText(in);
  std::u16string value = TakeText(in);
  if (in.ConsumeBool()) value.append(2100, u'x');  // past the longest value a read returns
  const uint64_t order = in.ConsumeIntegral<uint64_t>();
  // A real write flushes to the disk: one input in eight takes that path, so the pure checks keep
  // their pace.
  const bool fileLayer = (order & 7) == 0;
  const std::vector<uint8_t> rest = in.ConsumeRemainingBytes<uint8_t>();
  const std::vector<std::byte> before(reinterpret_cast<const std::byte*>(rest.data()),
                                      reinterpret_cast<const std::byte*>(rest.data()) + rest.size());

  const Walk walk = FullWalk(before);
  CheckLazyReads(before, walk, {{section, key}, {key, section}}, order);

  if (!RefusedProfileEntry(section, key, value).empty()) {
    if (fileLayer) CheckFileLayer(before, section, key, value, std::nullopt);
    return 0;
  }
  const std::vector<std::byte> after = UpdateProfileBytes(before, section, key, value);
  const std::u16string refused = CheckProfileUpdate(before, after, section, key, value);
  if (fileLayer) CheckFileLayer(before, section, key, value, refused.empty() ? std::optional(after) : std::nullopt);

  const ProfileEncoding encoding = DetectProfileEncoding(before);
  const bool fixedEncoding = encoding == ProfileEncoding::Utf16LE || encoding == ProfileEncoding::Utf16BE ||
                             encoding == ProfileEncoding::Utf8Bom;
  bool asciiFile = true;
  for (const std::byte b : before) asciiFile = asciiFile && std::to_integer<uint8_t>(b) < 0x80;
  if (!refused.empty()) {
    if ((fixedEncoding || asciiFile) && PlainAscii(section) && PlainAscii(key) && PlainAscii(value)) {
      std::fprintf(stderr, "refused: %s\n", ToUtf8(refused).c_str());
      Fail("a plain entry was refused", section, key);
    }
    return 0;
  }

  // Accepted: the value reads back, every other entry reads as before.
  const Walk written = FullWalk(after);
  if (ExpectedRead(written.reads, section, key) != AsRead(value)) Fail("the value does not read back", section, key);
  for (const auto& [s, k] : walk.names) {
    const std::u16string was = ExpectedRead(walk.reads, s, k);
    const std::u16string now = ExpectedRead(written.reads, s, k);
    const bool target = EqualsIgnoreCase(s, Strip(section)) && EqualsIgnoreCase(k, Strip(key));
    if (!target && was != now) Fail("another entry changed", s, k);
  }
  for (const auto& [s, k] : written.names) {
    const bool target = EqualsIgnoreCase(s, Strip(section)) && EqualsIgnoreCase(k, Strip(key));
    if (!target && ExpectedRead(written.reads, s, k) != ExpectedRead(walk.reads, s, k)) Fail("an entry appeared", s, k);
  }
  CheckLazyReads(after, written, {{section, key}}, order ^ 0x9E3779B97F4A7C15ull);
  return 0;
}
