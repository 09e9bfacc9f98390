#include "tools/paneladd/ProgramCopy.h"

#include <algorithm>
#include <fstream>
#include <iterator>
#include <system_error>

#include "base/Text.h"
#include "launcher/PortableFolderListing.h"

namespace fs = std::filesystem;

std::u16string Absolute(const std::u16string& path) {
  std::error_code error;
  fs::path absolute = fs::absolute(FileSystemPath(path), error);
  if (error) absolute = FileSystemPath(path);
  return FromFileSystemPath(absolute.lexically_normal());
}

bool SameContent(const fs::path& a, const fs::path& b) {
  std::error_code error;
  if (fs::file_size(a, error) != fs::file_size(b, error) || error) return false;
  std::ifstream x(a, std::ios::binary), y(b, std::ios::binary);
  return x && y && std::equal(std::istreambuf_iterator<char>(x), {}, std::istreambuf_iterator<char>(y), {});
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
