#pragma once
#include "launcher/Controls.h"

// The thread's cursor, as SetCursor sets it: shown at once, while the mouse is over a window of
// this thread. The window's WM_SETCURSOR sets its own cursors again once the thread answers.
class Win32Cursor final : public CursorControl {
 public:
  void Show(CursorShape shape) override;
};
