#pragma once
#include <cstdint>

// The user's UI language and the system's default, as LANGIDs: the languages the platform's
// loader tries, so the portable reader picks the block it picks. en-US where there are none.
uint16_t PlatformUserLanguage();
uint16_t PlatformSystemLanguage();
