#pragma once
#include <cstdint>
#include <string>

// The system's own text for a Windows error code, without the line break it ends with;
// "System error N." when the system has no text for the code.
std::u16string SystemMessage(uint32_t errorCode);
