#pragma once
#include <filesystem>
#include <string>
#include <vector>

// Files as paneladd handles them: contents compared, a program copied into panels.

// Whether two files hold the same bytes.
bool SameContent(const std::filesystem::path& a, const std::filesystem::path& b);

// Where a replace moves the program that served a version: FOLDER/retired.
inline constexpr char16_t kRetiredFolder[] = u"retired";

// Moves `names` from FOLDER/panels into FOLDER/retired (made when missing), or none of them: ""
// or why. Never over a file that is there.
std::u16string MoveIntoRetired(const std::u16string& folder, const std::vector<std::u16string>& names);
// The other way: FOLDER/retired back into FOLDER/panels, or none of them.
std::u16string MoveBackFromRetired(const std::u16string& folder, const std::vector<std::u16string>& names);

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
