#include "catalogue/ProfileFile.h"

#include <algorithm>
#include <limits>
#include <utility>

#include "base/PlatformError.h"
#include "base/Text.h"
#include "catalogue/ProfileLines.h"
#include "catalogue/ProfilePlatform.h"

using namespace profile;

namespace {

// A hash that names equal without regard to case share: reads compare hashes and lengths first.
uint32_t NameHash(std::u16string_view name) {
  const uint64_t hash = CaseFoldedHash(name);
  return static_cast<uint32_t>(hash ^ (hash >> 32));
}

}  // namespace

// A section header is a line whose first character that is not a blank is '['. Rather than
// cutting the file into lines, the search looks for '[' characters and keeps those that only
// blanks separate from the start of their line. This finds exactly the header lines: a NUL, a
// lead byte of a double-byte code page or any other character before the '[' makes it part of
// another line's content; CR and LF never occur inside a character of a Windows ANSI code page
// or of UTF-8.
bool ProfileFile::FindNextSection() const {
  const std::span<const std::byte> bytes(bytes_);
  const size_t unit = UnitSize(encoding_);
  while (scanned_ < dataEnd_) {
    size_t bracket = scanned_;
    if (unit == 1) {
      bracket = static_cast<size_t>(std::find(bytes.begin() + scanned_, bytes.begin() + dataEnd_, std::byte{'['}) -
                                    bytes.begin());
    } else {
      while (bracket < dataEnd_ && UnitAt(bytes, bracket, encoding_) != u'[') bracket += 2;
    }
    if (bracket == dataEnd_) break;
    size_t lineStart = bracket;
    while (lineStart > dataStart_ && IsBlank(UnitAt(bytes, lineStart - unit, encoding_))) lineStart -= unit;
    scanned_ = bracket + unit;
    if (lineStart > dataStart_ && !IsLineBreak(UnitAt(bytes, lineStart - unit, encoding_))) continue;

    LineScanner scanner(bytes, encoding_, lineStart, dataEnd_);
    RawLine line;
    scanner.Next(line);
    scanned_ = line.next;
    if (!sections_.empty()) sections_.back().end = lineStart;

    const std::u16string_view content = DecodeLine(line.begin, line.contentEnd);
    const LineInfo info = ClassifyLine(content);
    SectionRecord& section = sections_.emplace_back();
    section.name = {info.name.empty() ? nullptr : info.name.data(), static_cast<uint32_t>(info.name.size())};
    section.hash = NameHash(info.name);
    section.at = lineStart;
    section.next = line.next;
    section.end = dataEnd_;
    // Of the header only the name is kept.
    Release(info.name.empty() ? content.data() : info.name.data() + info.name.size());
    return true;
  }
  scanned_ = dataEnd_;
  return false;
}

ProfileFile::SectionRecord* ProfileFile::FindSection(std::u16string_view name) const {
  const uint32_t hash = NameHash(name);
  auto matches = [&](const SectionRecord& s) {
    return s.hash == hash && s.name.length == name.size() && EqualsIgnoreCase(s.name.View(), name);
  };
  // Reads come in runs on one section: the section found last is tried first.
  if (lastSection_ < sections_.size() && matches(sections_[lastSection_])) return &sections_[lastSection_];
  // The sections found so far are the first ones of the file, so the first match among them is
  // the first of the file; otherwise the search for headers goes on.
  for (size_t i = 0; i < sections_.size(); ++i) {
    if (matches(sections_[i])) {
      lastSection_ = i;
      return &sections_[i];
    }
  }
  while (FindNextSection()) {
    if (matches(sections_.back())) {
      lastSection_ = sections_.size() - 1;
      return &sections_.back();
    }
  }
  return nullptr;
}

void ProfileFile::SettleEncoding() const {
  if (encodingSettled_) return;
  encoding_ = DetectProfileEncoding(bytes_);
  encodingSettled_ = true;
}

ProfileEncoding ProfileFile::Encoding() const {
  SettleEncoding();
  return encoding_;
}

std::u16string_view ProfileFile::DecodeLine(size_t begin, size_t end) const {
  // Enough for most catalogues in one chunk; a longer line gets a chunk of its own size.
  constexpr size_t kChunkUnits = 8192;
  const size_t room = (end - begin) / UnitSize(encoding_);
  if (chunks_.empty() || chunkSize_ - chunkUsed_ < room) {
    chunkSize_ = std::max(kChunkUnits, room);
    chunks_.push_back(std::unique_ptr<char16_t[]>(new char16_t[chunkSize_]));
    chunkUsed_ = 0;
  }
  char16_t* out = chunks_.back().get() + chunkUsed_;
  const auto line = std::span<const std::byte>(bytes_).subspan(begin, end - begin);
  size_t n = 0;
  if (!encodingSettled_) {
    // ASCII reads the same in UTF-8 and ANSI: the question waits for the first other character.
    while (n < line.size() && static_cast<uint8_t>(line[n]) < 0x80) {
      out[n] = static_cast<char16_t>(line[n]);
      ++n;
    }
    if (n < line.size()) SettleEncoding();
  }
  if (n < line.size()) n += DecodeText(line.subspan(n), encoding_, out + n);
  chunkUsed_ += n;
  return {out, n};
}

void ProfileFile::Release(const char16_t* from) const { chunkUsed_ = static_cast<size_t>(from - chunks_.back().get()); }

const ProfileFile::EntryRecord* ProfileFile::ParseNextLine(SectionRecord& s) const {
  LineScanner scanner(bytes_, encoding_, s.next, s.end);
  RawLine line;
  if (!scanner.Next(line)) {
    s.next = s.end;
    return nullptr;
  }
  s.next = line.next;
  // Blank lines and comments are told from their bytes (ASCII either way, decoded or not).
  const char16_t first = FirstNonBlank(bytes_, line, encoding_);
  if (first == 0 || first == u';') return nullptr;
  const std::u16string_view content = DecodeLine(line.begin, line.contentEnd);
  const LineInfo info = ClassifyLine(content);
  if (info.kind != LineKind::Entry) {
    Release(content.data());  // blank lines and comments are not kept
    return nullptr;
  }
  EntryRecord e;
  e.key = {info.name.data(), static_cast<uint32_t>(info.name.size())};
  e.keyHash = NameHash(info.name);
  e.at = static_cast<uint32_t>(line.begin);  // Parse refuses files past 4 GB
  e.value = {info.value.empty() ? nullptr : info.value.data(), static_cast<uint32_t>(info.value.size())};
  e.hasEquals = info.hasEquals;
  EntryRecord* added = &entries_.emplace_back(e);
  if (s.last != nullptr) {
    s.last->next = added;
  } else {
    s.first = added;
  }
  s.last = added;
  return added;
}

const ProfileFile::EntryRecord* ProfileFile::FindEntry(SectionRecord& s, std::u16string_view key) const {
  // The lines of the last section found so far end where the next header starts.
  if (&s == &sections_.back() && scanned_ < dataEnd_) FindNextSection();
  const uint32_t hash = NameHash(key);
  auto matches = [&](const EntryRecord& e) {
    return e.keyHash == hash && e.key.length == key.size() && EqualsIgnoreCase(e.key.View(), key);
  };
  for (const EntryRecord* e = s.first; e != nullptr; e = e->next) {
    if (matches(*e)) return e;
  }
  // Parse on only as far as the key: the first line of that name is the one read.
  while (s.next < s.end) {
    const EntryRecord* e = ParseNextLine(s);
    if (e != nullptr && matches(*e)) return e;
  }
  return nullptr;
}

ProfileFile& ProfileFile::operator=(ProfileFile&& other) noexcept {
  if (this == &other) return *this;
  bytes_ = std::move(other.bytes_);
  dataStart_ = std::exchange(other.dataStart_, 0);
  dataEnd_ = std::exchange(other.dataEnd_, 0);
  encoding_ = std::exchange(other.encoding_, ProfileEncoding::Ansi);
  encodingSettled_ = std::exchange(other.encodingSettled_, true);
  chunks_ = std::move(other.chunks_);
  chunkSize_ = std::exchange(other.chunkSize_, 0);
  chunkUsed_ = std::exchange(other.chunkUsed_, 0);
  sections_.swap(other.sections_);  // records keep their addresses; `other` gets ours, then none
  other.sections_.clear();
  entries_.swap(other.entries_);
  other.entries_.clear();
  scanned_ = std::exchange(other.scanned_, 0);
  lastSection_ = std::exchange(other.lastSection_, SIZE_MAX);
  other.bytes_.clear();
  other.chunks_.clear();
  return *this;
}

ProfileFile ProfileFile::Parse(std::span<const std::byte> bytes) {
  return Parse(std::vector<std::byte>(bytes.begin(), bytes.end()));
}

ProfileFile ProfileFile::Parse(std::vector<std::byte>&& bytes) {
  ProfileFile p;
  p.bytes_ = std::move(bytes);
  if (p.bytes_.size() > std::numeric_limits<uint32_t>::max()) throw PlatformError(u"The profile is too large");
  const auto marked = ByteOrderMark(p.bytes_);
  p.encoding_ = marked.value_or(ProfileEncoding::Ansi);  // or Utf8: settled when it matters
  p.encodingSettled_ = marked.has_value();
  const TextRange text = TextOf(p.bytes_, p.encoding_);
  p.dataStart_ = text.begin;
  p.dataEnd_ = text.end;
  p.scanned_ = p.dataStart_;
  return p;
}

ProfileFile ProfileFile::ParseText(std::u16string_view text) {
  std::vector<std::byte> bytes = {std::byte{0xFF}, std::byte{0xFE}};
  AppendEncoded(text, ProfileEncoding::Utf16LE, bytes);
  return Parse(std::move(bytes));
}

std::u16string_view ProfileFile::ReadView(std::u16string_view section, std::u16string_view key) const {
  SectionRecord* s = FindSection(StripSpaces(section));
  if (s == nullptr) return {};
  const EntryRecord* e = FindEntry(*s, StripSpaces(key));
  return e != nullptr && e->hasEquals ? e->value.View() : std::u16string_view();
}

std::u16string ProfileFile::ReadString(std::u16string_view section, std::u16string_view key) const {
  return std::u16string(ReadView(section, key));
}

std::vector<ProfileSection> ProfileFile::Sections() const {
  return Sections([](std::u16string_view) { return true; });
}

std::vector<ProfileSection> ProfileFile::Sections(const std::function<bool(std::u16string_view)>& withEntries) const {
  std::vector<ProfileSection> out;
  while (FindNextSection()) {
  }
  out.reserve(sections_.size());
  // Headers and entries come in file order, so one pass over the lines numbers them all.
  LineScanner scanner(bytes_, encoding_, dataStart_, dataEnd_);
  RawLine line;
  size_t number = 0;
  const auto lineAt = [&](size_t offset) {
    while (line.begin < offset || number == 0) {
      if (!scanner.Next(line)) break;
      ++number;
    }
    return number;
  };
  for (SectionRecord& s : sections_) {
    ProfileSection section;
    section.name = std::u16string(s.name.View());
    section.line = lineAt(s.at);
    out.push_back(std::move(section));
    if (!withEntries(s.name.View())) continue;
    while (s.next < s.end) ParseNextLine(s);
    for (const EntryRecord* e = s.first; e != nullptr; e = e->next) {
      out.back().entries.push_back(
          {std::u16string(e->key.View()), std::u16string(e->value.View()), e->hasEquals, lineAt(e->at)});
    }
  }
  return out;
}

ProfileFile LoadProfile(const std::u16string& path) {
  auto bytes = profile_platform::ReadWholeFile(path);
  if (!bytes) return ProfileFile{};
  return ProfileFile::Parse(std::move(*bytes));
}

bool ProfileFileExists(const std::u16string& path) { return profile_platform::IsExistingFile(path); }
