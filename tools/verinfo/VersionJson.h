#pragma once
#include <string>
#include <vector>

#include "versioninfo/VersionData.h"
#include "versioninfo/VersionSource.h"

// What verinfo found in one file, read once: a file rewritten meanwhile gives one state of it,
// never a mix of two.
struct VersionFileReport {
  std::u16string file;
  bool readable = false;            // the file could be opened and read
  bool versionBlock = false;        // it has a version block
  TEXEVersionData strings;          // the first translation's strings, as the launcher reads them
  std::u16string translation;       // that translation's key ("040904E4"); empty: none
  std::u16string fixedFileVersion;  // the fixed part's numbers ("2.1.5.7"); empty: no fixed part
  // Why the launcher cannot use the file: "no version block", the lookup's words for a block it
  // cannot read, or the system's words for a file that cannot be read. Empty: usable.
  std::u16string error;

  // 0 usable, 1 read but without a version block the launcher can use, 2 not read: verinfo's
  // exit status is the highest of its files'.
  int ExitStatus() const;
  // Back to an empty report, its strings' storage kept for the next file.
  void Clear();
};

VersionFileReport ReadVersionFile(VersionSource& source, const std::u16string& fileName);
// The same into `report`, which is cleared first: many files read into one report allocate little.
void ReadVersionFile(VersionSource& source, const std::u16string& fileName, VersionFileReport& report);

// One JSON object on one line (no line break): "file", "readable", "versionBlock", the twelve
// strings in camelCase ("fileVersion" is the string the launcher compares), "translation",
// "fixedFileVersion" and "error"; absent values are null.
std::string VersionJsonLine(const VersionFileReport& report);
// The same line and its line break, added to `out`.
void AppendVersionJsonLine(std::string& out, const VersionFileReport& report);
std::string VersionJsonLine(VersionSource& source, const std::u16string& fileName);

// One aligned row per file under a heading row, each line ending in a line break.
std::string VersionTable(const std::vector<VersionFileReport>& reports);
