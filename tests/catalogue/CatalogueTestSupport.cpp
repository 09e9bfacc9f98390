/*
 * Helpers for catalogue tests: raw file access, UTF-16 file contents, readable escapes of bytes
 * and text, a run without root's rights, and a version reader that knows one file name.
 */
#include "tests/catalogue/CatalogueTestSupport.h"

#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <stdexcept>

#include "base/Text.h"
#include "versioninfo/VersionData.h"

#ifndef _WIN32
#include <grp.h>
#include <sys/wait.h>
#include <unistd.h>
#endif

// Root is not held back by file permissions, so under root the body runs in a forked child with
// another uid; what it changes in memory is lost to the caller. Otherwise it runs in this process
// and its exceptions pass through. Gives -1 if the child cannot be started or does not exit
// normally.
int AsOrdinaryUser(const std::function<int()>& body) {
#ifndef _WIN32
  if (::geteuid() == 0) {
    // Empties the stdio buffers first, or the child would inherit pending output and could write
    // it again.
    std::fflush(nullptr);
    const pid_t child = ::fork();
    if (child < 0) return -1;
    if (child == 0) {
      // Groups and gid go first: once setuid has given up root, they could no longer be changed.
      if (::setgroups(0, nullptr) != 0 || ::setgid(65534) != 0 || ::setuid(65534) != 0) ::_exit(126);
      // Stays 125 if the body throws; 126 above means that the rights could not be dropped.
      int code = 125;
      try {
        code = body();
      } catch (...) {
      }
      ::_exit(code);
    }
    int status = 0;
    if (::waitpid(child, &status, 0) != child || !WIFEXITED(status)) return -1;
    return WEXITSTATUS(status);
  }
#endif
  return body();
}

void WriteBytes(const std::u16string& path, const std::string& bytes) {
  std::ofstream out(ToPath(path), std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  if (!out) throw std::runtime_error("cannot write " + ToUtf8(path));
}

std::string ReadBytes(const std::u16string& path) {
  std::ifstream in(ToPath(path), std::ios::binary);
  if (!in) throw std::runtime_error("cannot read " + ToUtf8(path));
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

bool Exists(const std::u16string& path) {
  std::error_code ignored;
  // A failed query counts as not existing instead of throwing.
  return std::filesystem::exists(ToPath(path), ignored);
}

std::span<const std::byte> AsBytes(const std::string& bytes) { return std::as_bytes(std::span<const char>(bytes)); }

std::string EscapedBytes(const std::string& bytes) {
  std::string out;
  for (const char ch : bytes) {
    const auto b = static_cast<unsigned char>(ch);
    // The backslash is escaped too, as \x5C, so an escape cannot be confused with text.
    if (b >= 0x20 && b < 0x7F && b != '\\') {
      out += ch;
    } else {
      char buf[8];
      std::snprintf(buf, sizeof buf, "\\x%02X", b);
      out += buf;
    }
  }
  return out;
}

std::string Utf16LEFile(std::u16string_view text) {
  std::string out = "\xFF\xFE";
  for (const char16_t c : text) {
    out += static_cast<char>(c & 0xFF);
    out += static_cast<char>(c >> 8);
  }
  return out;
}

std::string Utf16BEFile(std::u16string_view text) {
  std::string out = "\xFE\xFF";
  for (const char16_t c : text) {
    out += static_cast<char>(c >> 8);
    out += static_cast<char>(c & 0xFF);
  }
  return out;
}

std::string Utf8Bytes(std::u16string_view text) { return ToUtf8(text); }

OneFileVersionInfo::OneFileVersionInfo(std::u16string name, uint32_t ms, uint32_t ls) : name_(std::move(name)) {
  FixedFileInfo info{};
  info.dwSignature = 0xFEEF04BD;
  info.dwStrucVersion = 0x00010000;
  info.dwFileVersionMS = ms;
  info.dwFileVersionLS = ls;
  // The root node: wLength, wValueLength, wType, the key "VS_VERSION_INFO" with its NUL, padding
  // to 4 bytes, then the fixed part as its value.
  constexpr char16_t kKey[] = u"VS_VERSION_INFO";
  // 6 bytes of header and 16 units of key make 38, padded to 40.
  constexpr size_t kValueAt = 40;
  block_.resize(kValueAt + sizeof info);
  const auto put16 = [&](size_t at, size_t value) {
    block_[at] = static_cast<std::byte>(value & 0xFF);
    block_[at + 1] = static_cast<std::byte>(value >> 8);
  };
  put16(0, block_.size());
  put16(2, sizeof info);
  for (size_t i = 0; i < std::size(kKey); ++i) put16(6 + 2 * i, kKey[i]);
  std::memcpy(block_.data() + kValueAt, &info, sizeof info);
}

VersionBlockRead OneFileVersionInfo::ReadVersionBlock(const std::u16string& file) {
  // The name must match exactly, case included.
  if (file != name_) return NoVersionBlock{};
  return VersionBlock(block_);
}

std::string Printable(std::u16string_view text) {
  std::string out;
  for (const char16_t c : text) {
    if (c >= 0x20 && c < 0x7F) {
      out += static_cast<char>(c);
    } else {
      char buf[16];
      std::snprintf(buf, sizeof buf, "\\u%04X", static_cast<unsigned>(c));
      out += buf;
    }
  }
  return out;
}
