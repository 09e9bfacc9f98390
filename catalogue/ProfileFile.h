#pragma once
#include <cstddef>
#include <span>
#include <string>
#include <string_view>
#include <vector>

// A profile (INI) file parsed once, answering reads with the rules of GetPrivateProfileStringW
// (see the platform notes for where Windows and wine differ and which we follow).

struct ProfileEntry {
  std::u16string key;    // as written, blanks around it removed
  std::u16string value;  // as GetPrivateProfileStringW returns it: trimmed, one pair of quotes off, <= 2047
  bool hasEquals = true; // false for a line without '=' (reads as missing)
};

struct ProfileSection {
  std::u16string name;
  std::vector<ProfileEntry> entries;  // in file order, duplicates kept (reads use the first)
};

class ProfileFile {
 public:
  // Detects the encoding (UTF-16LE/BE or UTF-8 byte-order mark, else UTF-8 when valid, else ANSI).
  static ProfileFile Parse(std::span<const std::byte> bytes);
  static ProfileFile ParseText(std::u16string_view text);

  // The value of `key` in `section`, names compared without regard to case; "" when missing.
  std::u16string ReadString(std::u16string_view section, std::u16string_view key) const;

  // Every section in file order, duplicates included (reads only ever see the first of a name).
  const std::vector<ProfileSection>& Sections() const { return sections_; }

 private:
  std::vector<ProfileSection> sections_;
};

// Reads and parses the file at `path` in one go. A missing file is an empty profile; a file that
// exists but cannot be read (a folder of that name, no permission) throws PlatformError.
ProfileFile LoadProfile(const std::u16string& path);
