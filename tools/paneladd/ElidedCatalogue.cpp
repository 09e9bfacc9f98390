#include "tools/paneladd/ElidedCatalogue.h"

#include <algorithm>

#include "catalogue/ProfileEncoding.h"
#include "catalogue/ProfileLines.h"
#include "tools/panelcheck/AllowComments.h"
#include "tools/panelcheck/CatalogueLint.h"
#include "tools/panelcheck/Utf16WithoutBom.h"

namespace {

// Smaller runs cost less to read than to mark.
constexpr size_t kWorthLeavingOut = size_t{64} * 1024;
// Each mark is looked for in the whole of the slim catalogue.
constexpr size_t kMostRuns = 256;

constexpr std::byte kLineEnd[] = {std::byte{'\r'}, std::byte{'\n'}};

// Only ASCII without NUL: the encoding a file without a mark is read in, and whether it looks like
// UTF-16, stay as they were.
bool PlainAscii(std::span<const std::byte> bytes) {
  return std::all_of(bytes.begin(), bytes.end(), [](std::byte b) { return b != std::byte{0} && b < std::byte{0x80}; });
}

std::span<const std::byte> AsBytes(const std::string& text) {
  return {reinterpret_cast<const std::byte*>(text.data()), text.size()};
}

// Where `mark` stands on a line of its own in `bytes`, from `from` on, or npos.
size_t FindMarkLine(std::span<const std::byte> bytes, size_t from, const std::string& mark) {
  const auto text = AsBytes(mark);
  auto at = bytes.begin() + static_cast<std::ptrdiff_t>(from);
  while (true) {
    at = std::search(at, bytes.end(), text.begin(), text.end());
    if (at == bytes.end()) return std::string::npos;
    const size_t offset = static_cast<size_t>(at - bytes.begin());
    const size_t after = offset + text.size();
    const bool starts = offset == 0 || bytes[offset - 1] == std::byte{'\n'} || bytes[offset - 1] == std::byte{'\r'};
    if (starts && after + 2 <= bytes.size() && bytes[after] == kLineEnd[0] && bytes[after + 1] == kLineEnd[1]) {
      return offset;
    }
    ++at;
  }
}

size_t MarkLineSize(const auto& run) { return run.mark.size() + std::size(kLineEnd); }

// The line that stands for run `index`: a comment, or for blank lines a blank line of tabs and
// spaces (the run's number in binary), so that what it stands among reads as it did.
std::string MarkText(ElidedCatalogue::RunKind kind, size_t bytes, size_t index) {
  if (kind != ElidedCatalogue::RunKind::Blanks) {
    return "; paneladd: " + std::to_string(bytes) + " bytes left out here, run " + std::to_string(index);
  }
  std::string mark = "\t \t\t \t  \t";
  for (int bit = 11; bit >= 0; --bit) mark += (index >> bit) & 1 ? '\t' : ' ';
  return mark + "\t\t";
}

}  // namespace

std::optional<ElidedCatalogue> ElidedCatalogue::Of(std::span<const std::byte> full) {
  const auto mark = profile::ByteOrderMark(full);
  if (mark && *mark != ProfileEncoding::Utf8Bom) return std::nullopt;
  const ProfileEncoding encoding = mark ? *mark : ProfileEncoding::Ansi;
  ElidedCatalogue elided;
  profile::LineScanner scanner(full, encoding);
  bool inSection = false;
  bool unread = false;  // in a section the launcher never reads one key at a time
  RunKind kind = RunKind::AnyLine;
  size_t runBegin = 0;
  size_t runEnd = 0;  // the run of lines that may go, [runBegin, runEnd); empty: none
  size_t lastBegin = 0;
  bool lastEnded = true;  // the run's last line has a line end
  // The file's last line keeps its lack of a line end: the writer adds one before anything new.
  const auto close = [&] {
    if (runEnd == 0) return;
    const size_t end = lastEnded ? runEnd : lastBegin;
    if (end > runBegin && end - runBegin >= kWorthLeavingOut && elided.runs_.size() < kMostRuns)
      elided.runs_.push_back({runBegin, end, kind, {}});
    runBegin = runEnd = 0;
  };
  std::u16string text;
  for (profile::RawLine line; scanner.Next(line);) {
    const char16_t first = profile::FirstNonBlank(full, line, encoding);
    const auto content = full.subspan(line.begin, line.contentEnd - line.begin);
    if (first == u'[') {
      close();
      text.clear();
      profile::AppendDecoded(content, encoding, text);
      const profile::LineInfo info = profile::ClassifyLine(text);
      inSection = true;
      // A name outside ASCII may read otherwise in the encoding the file turns out to have.
      unread = PlainAscii(content) && info.kind == profile::LineKind::Section && !LauncherReadsSection(info.name);
      continue;
    }
    // In a section the launcher reads, blank lines and comments only: it reads past them, and so
    // do panelcheck and the writer, which puts a new key after the section's last entry.
    std::optional<RunKind> goes;
    if (inSection && PlainAscii(full.subspan(line.begin, line.next - line.begin))) {
      if (unread) {
        goes = RunKind::AnyLine;
      } else if (first == 0) {
        goes = RunKind::Blanks;
      } else if (first == u';') {
        goes = RunKind::Comments;
      }
    }
    // An allow comment may accept a finding about the line below it.
    if (goes && first == u';' && IsAllowCommentLine(full, line, encoding)) goes.reset();
    if (runEnd != 0 && goes != kind) close();
    if (!goes) continue;
    if (runEnd == 0) {
      runBegin = line.begin;
      kind = *goes;
    }
    runEnd = line.next;
    lastBegin = line.begin;
    lastEnded = line.next > line.contentEnd;
  }
  close();
  if (elided.runs_.empty()) return std::nullopt;

  size_t kept = 0;
  for (size_t i = 0; i < elided.runs_.size(); ++i) {
    Run& run = elided.runs_[i];
    run.mark = MarkText(run.kind, run.end - run.begin, i);
    elided.slim_.insert(elided.slim_.end(), full.begin() + static_cast<std::ptrdiff_t>(kept),
                        full.begin() + static_cast<std::ptrdiff_t>(run.begin));
    run.slimAt = elided.slim_.size();
    const auto markBytes = AsBytes(run.mark);
    elided.slim_.insert(elided.slim_.end(), markBytes.begin(), markBytes.end());
    elided.slim_.insert(elided.slim_.end(), std::begin(kLineEnd), std::end(kLineEnd));
    kept = run.end;
  }
  elided.slim_.insert(elided.slim_.end(), full.begin() + static_cast<std::ptrdiff_t>(kept), full.end());
  // A line of the catalogue that reads like a mark, or a file the UTF-16 test judges otherwise
  // without the runs: the whole catalogue it is.
  if (Utf16WithoutBom(full) != Utf16WithoutBom(elided.slim_)) return std::nullopt;
  if (!elided.Edits(elided.slim_)) return std::nullopt;
  return elided;
}

std::optional<std::vector<ProfileEdit>> ElidedCatalogue::Edits(std::span<const std::byte> slim) const {
  // Where each mark's line starts, before and after.
  std::vector<size_t> before;
  std::vector<size_t> after;
  size_t from = 0;
  for (const Run& run : runs_) {
    const size_t found = FindMarkLine(slim, 0, run.mark);
    if (found == std::string::npos || found < from) return std::nullopt;
    from = found + MarkLineSize(run);
    if (FindMarkLine(slim, from, run.mark) != std::string::npos) return std::nullopt;
    after.push_back(found);
    before.push_back(run.slimAt);
  }
  // The pieces between the marks: each piece that changed is one splice of the whole catalogue.
  std::vector<ProfileEdit> edits;
  for (size_t i = 0; i <= runs_.size(); ++i) {
    const size_t next = i == 0 ? 0 : MarkLineSize(runs_[i - 1]);
    const size_t wasAt = i == 0 ? 0 : before[i - 1] + next;
    const size_t nowAt = i == 0 ? 0 : after[i - 1] + next;
    const auto was = std::span(slim_).subspan(wasAt, (i == runs_.size() ? slim_.size() : before[i]) - wasAt);
    const auto now = slim.subspan(nowAt, (i == runs_.size() ? slim.size() : after[i]) - nowAt);
    size_t same = 0;
    while (same < was.size() && same < now.size() && was[same] == now[same]) ++same;
    size_t tail = 0;
    while (tail < was.size() - same && tail < now.size() - same &&
           was[was.size() - 1 - tail] == now[now.size() - 1 - tail]) {
      ++tail;
    }
    if (same == was.size() && same == now.size()) continue;
    const size_t wholeAt = i == 0 ? 0 : runs_[i - 1].end;
    const auto inserted = now.subspan(same, now.size() - same - tail);
    edits.push_back({wholeAt + same, was.size() - same - tail, {inserted.begin(), inserted.end()}});
  }
  return edits;
}
