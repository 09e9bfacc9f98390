#include "tests/support/TempFolder.h"

#include <atomic>
#include <stdexcept>
#include <system_error>

#include "base/Text.h"

#ifdef _WIN32
#include <process.h>
#else
#include <unistd.h>
#endif

namespace {

long ProcessId() {
#ifdef _WIN32
  return static_cast<long>(_getpid());
#else
  return static_cast<long>(::getpid());
#endif
}

// Whether `inner` is `folder` or lies inside it, however either is spelt.
bool IsWithin(std::filesystem::path inner, const std::filesystem::path& folder) {
  std::error_code ignored;
  for (; !inner.empty(); inner = inner.parent_path()) {
    if (std::filesystem::equivalent(inner, folder, ignored)) return true;
    if (inner == inner.parent_path()) break;  // the root
  }
  return false;
}

}  // namespace

std::filesystem::path ToPath(const std::u16string& path) {
#ifdef _WIN32
  return std::filesystem::path(std::wstring(path.begin(), path.end()));
#else
  return std::filesystem::path(ToUtf8(path));
#endif
}

std::u16string FromPath(const std::filesystem::path& path) {
#ifdef _WIN32
  const std::wstring w = path.wstring();
  return std::u16string(w.begin(), w.end());
#else
  return FromUtf8(path.string());
#endif
}

TempFolder::TempFolder(std::string_view purpose) {
  static std::atomic<unsigned> counter{0};
  const auto base = std::filesystem::temp_directory_path();
  const std::string prefix = std::string(purpose) + "-" + std::to_string(ProcessId()) + "-";
  // A name taken already is a folder an earlier process with the same id left: the next one.
  for (int attempt = 0; attempt < 100; ++attempt) {
    auto candidate = base / (prefix + std::to_string(counter++));
    if (std::filesystem::create_directory(candidate)) {
      path_ = candidate;
      return;
    }
  }
  throw std::runtime_error("cannot make a temporary folder");
}

TempFolder::~TempFolder() {
  if (keep_) return;
  std::error_code ignored;
  // Windows cannot remove the current folder, and a folder listing makes its folder current.
  if (IsWithin(std::filesystem::current_path(ignored), path_)) {
    std::filesystem::current_path(path_.parent_path(), ignored);
  }
  // Read-only files left by a test must not stop the clean-up.
  for (const auto& entry : std::filesystem::recursive_directory_iterator(path_, ignored)) {
    std::filesystem::permissions(entry.path(), std::filesystem::perms::owner_all, std::filesystem::perm_options::add,
                                 ignored);
  }
  std::filesystem::remove_all(path_, ignored);
}

std::u16string TempFolder::WithSeparator() const {
  return FromPath(path_) + static_cast<char16_t>(std::filesystem::path::preferred_separator);
}

size_t TempFolder::EntryCount() const {
  size_t n = 0;
  for (const auto& entry : std::filesystem::directory_iterator(path_)) {
    // The lock file writers take turns by on Windows stays beside its file by design.
    if (entry.path().extension() != ".lock") ++n;
  }
  return n;
}
