#pragma once
#include <cstddef>
#include <span>
#include <string>

// Some editors and scripts save UTF-16 without a byte-order mark. The launcher then reads the
// file as one-byte text, in which each line ends at its first zero byte: it finds no section and
// no key. Told by its zero bytes: nearly every code unit of ASCII text has one, always in the
// same place. "" when the bytes do not look so, else what to tell the user.
std::u16string Utf16WithoutBom(std::span<const std::byte> bytes);
