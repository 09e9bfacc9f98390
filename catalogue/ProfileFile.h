#pragma once
#include <cstddef>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "catalogue/ProfileEncoding.h"

// A profile (INI) file parsed once, answering reads with the rules of GetPrivateProfileStringW
// (docs/platform.md says where Windows and wine differ and which we follow; ProfileLines.cpp
// lists the rules). ProfileWriter.h writes entries.

struct ProfileEntry {
  std::u16string key;     // as written, blanks around it removed
  std::u16string value;   // as GetPrivateProfileStringW returns it: trimmed, one pair of quotes off, <= 2047
  bool hasEquals = true;  // false for a line without '=' (reads as missing)
  size_t line = 0;        // in the file, from 1
};

struct ProfileSection {
  std::u16string name;
  std::vector<ProfileEntry> entries;  // in file order, duplicates kept (reads use the first)
  size_t line = 0;                    // of the header, from 1
};

// The longest value a read returns (GetPrivateProfileStringW with a 2048-character buffer).
inline constexpr size_t kProfileMaxValue = 2047;

// Parsing is lazy and happens once: Parse only looks at the byte-order mark; a read finds the
// section headers up to the section it needs, and the lines of that section up to the key it
// needs. Whether a file without a mark is UTF-8 is settled at the first non-ASCII character
// decoded. A ProfileFile is therefore not for reads from several threads at once. It can be
// moved, not copied.
class ProfileFile {
 public:
  ProfileFile() = default;
  ProfileFile(ProfileFile&& other) noexcept { *this = std::move(other); }
  ProfileFile& operator=(ProfileFile&& other) noexcept;  // leaves `other` an empty profile
  ProfileFile(const ProfileFile&) = delete;
  ~ProfileFile() = default;
  ProfileFile& operator=(const ProfileFile&) = delete;

  // Detects the encoding (UTF-16LE/BE or UTF-8 byte-order mark, else UTF-8 when valid, else ANSI).
  static ProfileFile Parse(std::span<const std::byte> bytes);
  static ProfileFile Parse(std::vector<std::byte>&& bytes);
  static ProfileFile ParseText(std::u16string_view text);

  // The value of `key` in `section`, names compared without regard to case after removing the
  // spaces (only ' ') around them; "" when missing.
  std::u16string ReadString(std::u16string_view section, std::u16string_view key) const;
  // The same without a copy; the view lives as long as this object (moves included).
  std::u16string_view ReadView(std::u16string_view section, std::u16string_view key) const;

  // Every section in file order, duplicates included (reads only ever see the first of a name).
  std::vector<ProfileSection> Sections() const;
  // The same, with the entries only of the sections `withEntries` accepts (by name); the others
  // come with their name and line alone, so a large section nobody asks about costs nothing.
  std::vector<ProfileSection> Sections(const std::function<bool(std::u16string_view)>& withEntries) const;
  ProfileEncoding Encoding() const;
  // The file's bytes, as parsed (for a walk that keeps nothing: profile::ForEachLine).
  std::span<const std::byte> Bytes() const { return bytes_; }
  // Those bytes handed back, unchanged: a profile read once, for a check, costs no copy.
  static std::vector<std::byte> TakeBytes(ProfileFile&& profile) { return std::move(profile.bytes_); }

 private:
  // Decoded text that stays where it is (in a chunk) for the object's lifetime, moves included.
  struct Text {
    const char16_t* data = nullptr;
    uint32_t length = 0;
    std::u16string_view View() const { return {data, length}; }
  };
  struct EntryRecord {
    Text key;
    Text value;
    uint32_t keyHash = 0;  // of the key without regard to case
    uint32_t at = 0;       // byte offset of its line
    bool hasEquals = true;
    const EntryRecord* next = nullptr;  // the section's next entry, in file order
  };
  struct SectionRecord {
    Text name;
    uint32_t hash = 0;                   // of the name without regard to case
    size_t at = 0;                       // byte offset of the header's line
    size_t next = 0;                     // byte offset of the first line not parsed yet
    size_t end = 0;                      // byte offset where the section's lines end, once the next header is found
    const EntryRecord* first = nullptr;  // the entries parsed so far, in file order
    EntryRecord* last = nullptr;
  };

  // Finds the next section header, if any, and appends its record. False at the end of the file.
  bool FindNextSection() const;
  // The first section of that name (already stripped), or nullptr.
  SectionRecord* FindSection(std::u16string_view name) const;
  // Decodes the bytes [begin, end) into the current chunk; the text is the chunk's last part.
  std::u16string_view DecodeLine(size_t begin, size_t end) const;
  // Gives back the end of the current chunk from `from` on (text that is not kept).
  void Release(const char16_t* from) const;
  void SettleEncoding() const;
  // Parses the next line of `s`; the entry it added, if any.
  const EntryRecord* ParseNextLine(SectionRecord& s) const;
  const EntryRecord* FindEntry(SectionRecord& s, std::u16string_view key) const;

  std::vector<std::byte> bytes_;
  size_t dataStart_ = 0;  // after the byte-order mark
  size_t dataEnd_ = 0;    // a stray last byte of a UTF-16 file left out
  mutable ProfileEncoding encoding_ = ProfileEncoding::Ansi;
  mutable bool encodingSettled_ = true;  // false: no mark, UTF-8 or ANSI not known yet
  // The decoded content of the lines parsed so far that matter, in chunks that never move.
  mutable std::vector<std::unique_ptr<char16_t[]>> chunks_;
  mutable size_t chunkSize_ = 0;
  mutable size_t chunkUsed_ = 0;
  // The sections found so far, in file order, and the entries of all sections (deques: records
  // stay put as they grow, and come in blocks rather than one allocation each).
  mutable std::deque<SectionRecord> sections_;
  mutable std::deque<EntryRecord> entries_;
  mutable size_t scanned_ = 0;             // where the search for the next header goes on
  mutable size_t lastSection_ = SIZE_MAX;  // index of the first section of the name read last
};

// Reads and parses the file at `path` in one go. A missing file is an empty profile; a file that
// exists but cannot be read (a folder of that name, no permission) throws PlatformError.
ProfileFile LoadProfile(const std::u16string& path);

// True when `path` names an existing file that is not a folder (Delphi's FileExists).
bool ProfileFileExists(const std::u16string& path);
