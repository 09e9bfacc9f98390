#pragma once
// Resource identifiers, shared by the resource script and the C++ code (plain macros: windres
// reads this file too).
#define IDI_LAUNCHER 1
#define IDR_WINDOW_PICTURE 101
// The window picture already scaled for a density: this plus the dpi (1096 for 96 dpi).
#define IDR_WINDOW_PICTURE_AT_DPI 1000
