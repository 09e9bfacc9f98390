#pragma once
#include <cstddef>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "catalogue/ProfileEncoding.h"
#include "catalogue/ProfileFile.h"
#include "catalogue/ProfileLines.h"
#include "catalogue/ProfileWriter.h"

// Edits of whole catalogue lines in the bytes: a line taken out, or the digits of its key or
// section name rewritten. Every other byte stays, so the encoding and the line ends do too.

// The number of a key or section the launcher reads as `family` followed by 0..99 without leading
// zeros (as it asks for them), or -1.
int NumberOf(std::u16string_view name, std::u16string_view family);
// `family` followed by `n`, as the launcher asks for it.
std::u16string Numbered(std::u16string_view family, int n);
// The three keys of a version, by family.
inline constexpr const char16_t* kVersionFamilies[] = {u"FIRM", u"SOFT", u"VERFILE"};
// The launcher lists the used FIRM numbers of `section` in order: the number of the position-th
// (0 when there is none).
int FirmNumber(const ProfileFile& profile, const std::u16string& section, size_t position);

// One line's edit: taken out, or characters [from, to) of its text replaced by `digits`.
struct LineEdit {
  bool remove = false;
  size_t from = 0;
  size_t to = 0;
  std::u16string digits;
};

// The edit that gives the name of entry or section `info` (of the decoded line `text`) the number
// `number` after its `familyLength` letters.
LineEdit Renumbered(const std::u16string& text, const profile::LineInfo& info, size_t familyLength, int number);

// Whether the digits can be rewritten in the bytes: in a one-byte encoding every character before
// them must be one byte.
bool DigitsRewritable(const std::u16string& text, const LineEdit& edit, ProfileEncoding encoding);

// The edits as splices of the bytes (ApplyEdits); `edits` in file order.
std::vector<ProfileEdit> AsProfileEdits(ProfileEncoding encoding,
                                        const std::vector<std::pair<profile::RawLine, LineEdit>>& edits);
