#pragma once
// Shared by the catalogue's tests: files as bytes, files that cannot be read, and a
// version-information provider that knows one file; with the temporary folder and the recording
// host every test program shares.
#include <functional>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "tests/support/RecordingHost.h"
#include "tests/support/TempFolder.h"
#include "versioninfo/VersionSource.h"

// A file that exists and cannot be read, for as long as the object lives: larger than the reader
// takes (a sparse file, every build); held open by another handle that shares nothing (Windows);
// a named pipe, no regular file (elsewhere: root reads a file without read permission anyway).
enum class UnreadableKind { TooLarge, Locked, NotRegular };
#ifdef _WIN32
inline constexpr UnreadableKind kUnreadableKinds[] = {UnreadableKind::TooLarge, UnreadableKind::Locked};
#else
inline constexpr UnreadableKind kUnreadableKinds[] = {UnreadableKind::TooLarge, UnreadableKind::NotRegular};
#endif
const char* Describe(UnreadableKind kind);

class UnreadableFile {
 public:
  UnreadableFile(const std::u16string& path, UnreadableKind kind);
  ~UnreadableFile();
  UnreadableFile(const UnreadableFile&) = delete;
  UnreadableFile& operator=(const UnreadableFile&) = delete;

 private:
  struct Lock;  // Windows: the handle that shares nothing
  std::unique_ptr<Lock> lock_;
};

// Files as bytes (std::string holds any byte, NUL included).
void WriteBytes(const std::u16string& path, const std::string& bytes);
std::string ReadBytes(const std::u16string& path);
bool Exists(const std::u16string& path);
std::span<const std::byte> AsBytes(const std::string& bytes);
// File bytes for test output: printable ASCII as it is, any other byte (and '\\') as \xNN.
std::string EscapedBytes(const std::string& bytes);

// Text as file bytes: UTF-16LE/BE with their byte-order marks, UTF-8 with and without one.
std::string Utf16LEFile(std::u16string_view text);
std::string Utf16BEFile(std::u16string_view text);
std::string Utf8Bytes(std::u16string_view text);

// Knows one file, whose version block is only its fixed part.
class OneFileVersionInfo final : public VersionSource {
 public:
  OneFileVersionInfo(std::u16string name, uint32_t ms, uint32_t ls);
  VersionBlockRead ReadVersionBlock(const std::u16string& file) override;

 private:
  std::u16string name_;
  std::vector<std::byte> block_;
};

// Runs `body` as an ordinary user and returns what it returns: on POSIX, when we are root (who
// may write anything), in a child process with the user and group 65534 (nobody); otherwise
// here. Outcomes go back as small numbers, since a child's test failures would not count.
int AsOrdinaryUser(const std::function<int()>& body);

// A printable name for test output.
std::string Printable(std::u16string_view text);
