#pragma once
// Resource identifiers, shared by the resource script and the C++ code (plain macros: windres
// reads this file too).
#define IDI_LAUNCHER 1
#define IDR_WINDOW_PICTURE 101
