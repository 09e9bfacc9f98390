#include "tools/verinfo/VerInfoMain.h"

#include <algorithm>
#include <exception>
#include <utility>

#include "base/DeviceNames.h"
#include "base/PlatformError.h"
#include "base/Text.h"
#include "tools/common/Console.h"
#include "tools/common/FileArguments.h"
#include "tools/common/PathArgument.h"
#include "tools/common/Printable.h"
#include "tools/common/TextColumns.h"
#include "tools/common/ToolMain.h"
#include "tools/verinfo/VersionJson.h"
#include "versioninfo/PlatformVersionSource.h"

namespace {

constexpr char kUsage[] =
    "Usage: verinfo [--table] [--portable] FILE...\n"
    "       verinfo [--table] [--portable] FOLDER | PATTERN...\n"
    "\n"
    "Shows what the launcher reads in the version block of each FILE: one JSON object per line\n"
    "(file, readable, versionBlock, the twelve strings of the first translation, translation,\n"
    "fixedFileVersion, error); a failed file's reason goes to standard error as well. A FOLDER\n"
    "stands for its programs as the launcher lists them; a PATTERN (*.exe, TLD?.exe) for the files\n"
    "it matches, in the launcher's order. fileVersion is the string the launcher compares with the catalogue's\n"
    "VERFILE; fixedFileVersion is the block's fixed part, which the launcher does not compare.\n"
    "\n"
    "  --table        one aligned row per file instead of JSON\n"
    "  --portable     read with the portable PE reader instead of the system's functions\n"
    "  -h, --help     this text\n"
    "  -V, --version  the version of verinfo\n"
    "\n"
    "Exit status: 0 every file read, each with a version block the launcher can use;\n"
    "1 every file read, but some without a version block the launcher can use;\n"
    "2 a file could not be read, a pattern matched nothing, or a bad command line.\n";

constexpr char kTool[] = "verinfo";
// Small enough that the buffer's few pages are all the memory the lines ever take.
constexpr size_t kLinesPerWrite = size_t{16} * 1024;

// `file` could not be read, for `error`.
void Explain(VersionFileReport& report, const std::u16string& file, std::u16string error) {
  report.Clear();
  report.file = file;
  report.error = std::move(error);
}

// Read from `path`, the path the system would open; the report names the file as it was named.
void ReadOrExplain(VersionSource& source, const std::u16string& file, const std::u16string& path,
                   VersionFileReport& report) {
#ifdef _WIN32
  // Opened, such a name is the device (COM1 waits for a line that never comes): never opened.
  if (IsReservedDevicePath(file)) {
    Explain(report, file, kDeviceNameReason);
    return;
  }
#endif
  // One file that fails in an unexpected way never hides the others.
  try {
    ReadVersionFile(source, path, report);
    report.file = file;
  } catch (const PlatformError& e) {
    Explain(report, file, e.Message());
  } catch (const std::exception& e) {
    Explain(report, file, FromUtf8(e.what()));
  }
}

}  // namespace

int VerInfoMain(const std::vector<std::u16string>& arguments) {
  VersionSource* source = &PlatformVersionSource();
  bool table = false;
  std::vector<const std::u16string*> files;  // in `arguments`, which outlive them
  ArgumentReader reader(arguments);
  while (reader.Next()) {
    const std::u16string& argument = reader.Current();
    if (!reader.IsOption()) {
      if (const PathArgument path = ToolPath(argument); !path.problem.empty()) return UsageError(kTool, path.problem);
      files.push_back(&argument);
    } else if (IsHelpRequest(argument)) {
      WriteStdout(kUsage);
      return 0;
    } else if (IsVersionRequest(argument)) {
      return PrintVersion(kTool);
    } else if (argument == u"--portable") {
      source = &PortableVersionSource();
    } else if (argument == u"--table") {
      table = true;
    } else {
      return UsageError(kTool, "unknown option " + ToUtf8(argument));
    }
  }
  if (files.empty()) return UsageError(kTool, "give one or more FILEs to read");

  int status = 0;
  std::vector<VersionFileReport> reports;
  // JSON lines go out in large writes, not one per file; what is pending goes out before an
  // error, so both streams on one terminal keep their order.
  std::string lines;
  lines.reserve(kLinesPerWrite + 4096);  // a full buffer and a line, without growing by copies
  const auto writeLines = [&lines] {
    if (!lines.empty()) WriteStdout(lines);
    lines.clear();
  };
  // One report, refilled for each file: its strings keep their storage.
  VersionFileReport report;
  const auto read = [&](const std::u16string& file) {
    const std::u16string path = ToolPath(file).path;
    ReadOrExplain(*source, file, path, report);
    status = std::max(status, report.ExitStatus());
    if (!report.readable) {
      writeLines();
      WriteStderr(std::string(kTool) + ": " + Printable(path) + ": " + Printable(report.error) + "\n");
    }
    if (table) {
      reports.push_back(report);
      return;
    }
    AppendVersionJsonLine(lines, report);
    if (lines.size() >= kLinesPerWrite) writeLines();
  };
  const auto nothingFound = [&](const std::string& message) {
    writeLines();
    WriteStderr(std::string(kTool) + ": " + message + "\n");
    status = std::max(status, 2);
  };
  for (const std::u16string* file : files) {
    if (IsFilePattern(*file)) {
      const auto matches = ExpandFilePattern(*file, false);
      if (matches.empty()) nothingFound("no file matches " + Printable(*file));
      for (const auto& match : matches) read(match);
    } else if (IsFolder(*file)) {
      std::vector<std::u16string> programs;
      try {
        programs = FolderPrograms(*file);
      } catch (const PlatformError& e) {
        nothingFound(Printable(e.Message()));
        continue;
      }
      if (programs.empty()) nothingFound("no programs in the folder " + Printable(ToolPath(*file).path));
      for (const auto& program : programs) read(program);
    } else {
      read(*file);
    }
  }
  if (table) lines = VersionTable(reports);
  writeLines();
  return status;
}
