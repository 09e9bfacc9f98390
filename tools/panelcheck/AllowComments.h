#pragma once
#include <cstddef>
#include <span>
#include <string_view>
#include <vector>

#include "catalogue/ProfileFile.h"
#include "catalogue/ProfileLines.h"
#include "tools/panelcheck/CheckReport.h"

// What the site accepts on purpose, written in the catalogue (the launcher skips comments):
//   ; panelcheck: allow CODE [CODE...]
// directly above the line a finding points at accepts those codes for that line; directly above
// a section's header, for the whole section; before the first section, for the findings that
// point at no line. Several such comments in a row go with the line after them. Accepted
// findings are marked, not removed. An allow that accepts nothing is a warning of its own
// (allow-unused). `sections` holds every section of the file with its line, in file order.
// Whether a line of the file is such a comment (a writer that takes its line out takes it too),
// told from its bytes without decoding it: a comment of any length that is no allow costs only
// its first characters.
bool IsAllowCommentLine(std::span<const std::byte> bytes, const profile::RawLine& line, ProfileEncoding e);

void AcceptAllowed(const ProfileFile& profile, const std::vector<ProfileSection>& sections,
                   std::vector<Finding>& findings);
