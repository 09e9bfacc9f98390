/*
 * Passes both language questions straight to Windows and caches nothing.
 */
#include <windows.h>

#include "versioninfo/PlatformLanguage.h"

uint16_t PlatformUserLanguage() { return GetUserDefaultUILanguage(); }
uint16_t PlatformSystemLanguage() { return GetSystemDefaultLangID(); }
