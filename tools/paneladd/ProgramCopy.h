#pragma once
#include <filesystem>
#include <string>

// Files as paneladd handles them: paths made absolute, contents compared, a program copied into
// panels.

// `path` absolute and normalised (as given when the system cannot tell).
std::u16string Absolute(const std::u16string& path);

// Whether two files hold the same bytes.
bool SameContent(const std::filesystem::path& a, const std::filesystem::path& b);

// Puts the program into panels, and takes it out again (with a panels folder it made) unless the
// copy is kept.
class ProgramCopy {
 public:
  ProgramCopy(std::filesystem::path from, std::filesystem::path to) : from_(std::move(from)), to_(std::move(to)) {}
  ~ProgramCopy();
  ProgramCopy(const ProgramCopy&) = delete;
  ProgramCopy& operator=(const ProgramCopy&) = delete;
  ProgramCopy(ProgramCopy&& other) noexcept;
  ProgramCopy& operator=(ProgramCopy&&) = delete;

  // "" on success, else the system's reason.
  std::u16string Make();
  void Commit() { committed_ = true; }

 private:
  std::filesystem::path from_;
  std::filesystem::path to_;
  bool copied_ = false;
  bool madeFolder_ = false;
  bool committed_ = false;
};
