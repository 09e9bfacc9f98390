#pragma once
#include <cstdint>
#include <functional>
#include <string_view>

// The escape sequences the tools colour with (SGR 0 reset, 1 bold, 30-37 colours), as the text
// attributes of a Windows console that does not interpret them: the text between them goes out
// as it is, each sequence becomes the attributes it stands for, and no sequence is ever shown.

// Console text attribute bits (FOREGROUND_BLUE, _GREEN, _RED, _INTENSITY of wincon.h).
inline constexpr uint16_t kForegroundBlue = 0x1;
inline constexpr uint16_t kForegroundGreen = 0x2;
inline constexpr uint16_t kForegroundRed = 0x4;
inline constexpr uint16_t kForegroundIntensity = 0x8;

// Hands `utf8` to `text` piece by piece and each sequence's attributes to `attributes`.
// `current` holds the attributes in force, carried from one call to the next; `normal` is what
// the console showed before (the background is always kept).
void WriteWithAttributes(std::string_view utf8, uint16_t normal, uint16_t& current,
                         const std::function<void(std::string_view)>& text,
                         const std::function<void(uint16_t)>& attributes);
