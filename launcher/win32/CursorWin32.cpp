#include "launcher/win32/CursorWin32.h"

#include <windows.h>

void Win32Cursor::Show(CursorShape shape) {
  SetCursor(LoadCursorW(nullptr, shape == CursorShape::Wait ? IDC_WAIT : IDC_ARROW));
}
