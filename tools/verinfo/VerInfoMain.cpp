#include "tools/verinfo/VerInfoMain.h"

#include <algorithm>
#include <exception>

#include "base/DeviceNames.h"
#include "base/PlatformError.h"
#include "base/Text.h"
#include "tools/common/Console.h"
#include "tools/common/TextColumns.h"
#include "tools/common/ToolMain.h"
#include "tools/verinfo/VersionJson.h"
#include "versioninfo/PlatformVersionSource.h"

namespace {

constexpr char kUsage[] =
    "Usage: verinfo [--table] [--portable] FILE...\n"
    "\n"
    "Shows what the launcher reads in the version block of each FILE: one JSON object per line\n"
    "(file, readable, versionBlock, the twelve strings of the first translation, translation,\n"
    "fixedFileVersion, error). fileVersion is the string the launcher compares with the catalogue's\n"
    "VERFILE; fixedFileVersion is the block's fixed part, which the launcher does not compare.\n"
    "\n"
    "  --table      one aligned row per file instead of JSON\n"
    "  --portable   read with the portable PE reader instead of the system's functions\n"
    "  --help       this text\n"
    "  --version    the version of verinfo\n"
    "\n"
    "Exit status: 0 every file read, each with a version block the launcher can use;\n"
    "1 every file read, but some without a version block the launcher can use;\n"
    "2 a file could not be read, or a bad command line.\n";

constexpr char kTool[] = "verinfo";
// Small enough that the buffer's few pages are all the memory the lines ever take.
constexpr size_t kLinesPerWrite = size_t{16} * 1024;

void ReadOrExplain(VersionSource& source, const std::u16string& file, VersionFileReport& report) {
#ifdef _WIN32
  // Opened, such a name is the device (COM1 waits for a line that never comes): never opened.
  if (IsReservedDevicePath(file)) {
    report.Clear();
    report.file = file;
    report.error = kDeviceNameReason;
    return;
  }
#endif
  // One file that fails in an unexpected way never hides the others.
  try {
    ReadVersionFile(source, file, report);
  } catch (const PlatformError& e) {
    report.Clear();
    report.file = file;
    report.error = e.Message();
  } catch (const std::exception& e) {
    report.Clear();
    report.file = file;
    report.error = FromUtf8(e.what());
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
  for (const std::u16string* file : files) {
    ReadOrExplain(*source, *file, report);
    status = std::max(status, report.ExitStatus());
    if (!report.readable) {
      writeLines();
      WriteStderr(std::string(kTool) + ": " + Printable(*file) + ": " + Printable(report.error) + "\n");
    }
    if (table) {
      reports.push_back(report);
      continue;
    }
    AppendVersionJsonLine(lines, report);
    if (lines.size() >= kLinesPerWrite) writeLines();
  }
  if (table) lines = VersionTable(reports);
  writeLines();
  return status;
}
