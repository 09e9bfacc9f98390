#include "versioninfo/PlatformLanguage.h"

#include "versioninfo/PeVersionReader.h"

// No UI language to ask for here: read what an en-US Windows shows.
uint16_t PlatformUserLanguage() { return kLanguageEnUs; }
uint16_t PlatformSystemLanguage() { return kLanguageEnUs; }
