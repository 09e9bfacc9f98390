#include "tools/paneladd/ProgramCopy.h"

#include <algorithm>
#include <fstream>
#include <iterator>
#include <system_error>

#include "base/Text.h"
#include "launcher/PortableFolderListing.h"

namespace fs = std::filesystem;

bool SameContent(const fs::path& a, const fs::path& b) {
  std::error_code error;
  if (fs::file_size(a, error) != fs::file_size(b, error) || error) return false;
  std::ifstream x(a, std::ios::binary), y(b, std::ios::binary);
  return x && y && std::equal(std::istreambuf_iterator<char>(x), {}, std::istreambuf_iterator<char>(y), {});
}

namespace {

// Renames each of `names` from folder `from` to folder `to`; on a failure the ones moved go back.
std::u16string MoveAll(const fs::path& from, const fs::path& to, const std::vector<std::u16string>& names) {
  std::error_code error;
  if (!fs::is_directory(to, error)) fs::create_directory(to, error);
  if (error) return u"Cannot make " + FromFileSystemPath(to) + u": " + FromUtf8(error.message());
  std::vector<std::u16string> moved;
  std::u16string why;
  for (const auto& name : names) {
    const fs::path target = to / FileSystemPath(name);
    if (fs::exists(target, error) || fs::is_symlink(target, error)) {
      why = FromFileSystemPath(target) + u" exists already: paneladd does not overwrite it";
      break;
    }
    fs::rename(from / FileSystemPath(name), target, error);
    if (error) {
      why = u"Cannot move " + FromFileSystemPath(from / FileSystemPath(name)) + u" to " + FromFileSystemPath(to) +
            u": " + FromUtf8(error.message());
      break;
    }
    moved.push_back(name);
  }
  if (!why.empty()) {
    std::error_code ignored;
    for (const auto& name : moved) fs::rename(to / FileSystemPath(name), from / FileSystemPath(name), ignored);
  }
  return why;
}

}  // namespace

std::u16string MoveIntoRetired(const std::u16string& folder, const std::vector<std::u16string>& names) {
  const fs::path root = FileSystemPath(folder);
  return MoveAll(root / "panels", root / FileSystemPath(kRetiredFolder), names);
}

std::u16string MoveBackFromRetired(const std::u16string& folder, const std::vector<std::u16string>& names) {
  const fs::path root = FileSystemPath(folder);
  return MoveAll(root / FileSystemPath(kRetiredFolder), root / "panels", names);
}

ProgramCopy::~ProgramCopy() {
  if (committed_) return;
  std::error_code ignored;
  if (copied_) fs::remove(to_, ignored);
  if (madeFolder_) fs::remove(to_.parent_path(), ignored);
}

ProgramCopy::ProgramCopy(ProgramCopy&& other) noexcept
    : from_(std::move(other.from_)),
      to_(std::move(other.to_)),
      copied_(other.copied_),
      madeFolder_(other.madeFolder_),
      committed_(other.committed_) {
  other.committed_ = true;  // the moved-from copy undoes nothing
}

std::u16string ProgramCopy::Make() {
  std::error_code error;
  if (!fs::is_directory(to_.parent_path(), error)) {
    madeFolder_ = fs::create_directory(to_.parent_path(), error);
    if (error) return FromUtf8(error.message());
  }
  copied_ = fs::copy_file(from_, to_, fs::copy_options::none, error);
  return error ? FromUtf8(error.message()) : std::u16string();
}
