/* A stand-in panel program with a window: it shows which program it is (the FileDescription and
   FileVersion of its own version block) and where it was started (its path and working folder),
   and closes on any key or a click on its close box. Started with PANEL_STUB_RECORD set, it only
   reports its start to that file, as the windowless stub does, and shows nothing. */
#include <windows.h>

#include <wchar.h>

#include "panel_record.h"

static const wchar_t kClassName[] = L"PanelStandIn";
enum { kTextId = 100, kTextLength = 4096, kMargin = 16 };

static HFONT font;

/* One string of the first translation of this program's own version block, or "" without one. */
static void OwnVersionString(const wchar_t* self, const wchar_t* name, wchar_t* out, size_t size) {
  static BYTE block[64 * 1024];
  DWORD ignored = 0;
  const DWORD length = GetFileVersionInfoSizeW(self, &ignored);
  out[0] = 0;
  if (length == 0 || length > sizeof block || !GetFileVersionInfoW(self, 0, length, block)) return;
  WORD* translation = NULL;
  UINT translationLength = 0;
  if (!VerQueryValueW(block, L"\\VarFileInfo\\Translation", (void**)&translation, &translationLength) ||
      translationLength < 2 * sizeof(WORD)) {
    return;
  }
  wchar_t query[128];
  swprintf(query, 128, L"\\StringFileInfo\\%04x%04x\\%ls", translation[0], translation[1], name);
  wchar_t* value = NULL;
  UINT valueLength = 0;
  if (VerQueryValueW(block, query, (void**)&value, &valueLength) && valueLength > 0) {
    swprintf(out, size, L"%ls", value);
  }
}

static void Describe(wchar_t* title, size_t titleSize, wchar_t* text, size_t textSize) {
  wchar_t self[MAX_PATH + 1];
  wchar_t folder[MAX_PATH + 1];
  wchar_t description[512];
  wchar_t version[128];
  DWORD n = GetModuleFileNameW(NULL, self, MAX_PATH + 1);
  if (n == 0 || n > MAX_PATH) self[0] = 0;
  n = GetCurrentDirectoryW(MAX_PATH + 1, folder);
  if (n == 0 || n > MAX_PATH) folder[0] = 0;
  OwnVersionString(self, L"FileDescription", description, 512);
  OwnVersionString(self, L"FileVersion", version, 128);
  const wchar_t* name = wcsrchr(self, L'\\') ? wcsrchr(self, L'\\') + 1 : self;
  swprintf(title, titleSize, L"%ls %ls", description[0] ? description : name, version);
  swprintf(text, textSize,
           L"%ls, version %ls\r\n\r\nProgram:\t%ls\r\nStarted in:\t%ls\r\n\r\n"
           L"A stand-in for a panel configuration program. Press any key to close.",
           description[0] ? description : L"(no FileDescription)", version[0] ? version : L"(none)", self, folder);
}

static LRESULT CALLBACK WindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_KEYDOWN: DestroyWindow(window); return 0;
    case WM_CTLCOLORSTATIC: SetBkMode((HDC)wParam, TRANSPARENT); return (LRESULT)GetSysColorBrush(COLOR_WINDOW);
    case WM_DESTROY: PostQuitMessage(0); return 0;
    default: break;
  }
  return DefWindowProcW(window, message, wParam, lParam);
}

/* The size the text needs in the window's font, tab stops included, lines wrapped at three
   quarters of the screen's width. */
static SIZE TextSize(const wchar_t* text) {
  RECT bounds = {0, 0, GetSystemMetrics(SM_CXSCREEN) * 3 / 4, 0};
  HDC dc = GetDC(NULL);
  HGDIOBJ old = SelectObject(dc, font);
  DrawTextW(dc, text, -1, &bounds, DT_CALCRECT | DT_EXPANDTABS | DT_NOPREFIX | DT_WORDBREAK);
  SelectObject(dc, old);
  ReleaseDC(NULL, dc);
  SIZE size = {bounds.right - bounds.left, bounds.bottom - bounds.top};
  return size;
}

int WINAPI wWinMain(HINSTANCE instance, HINSTANCE previous, LPWSTR commandLine, int show) {
  (void)previous;
  (void)commandLine;
  if (PanelRecordStart()) return 0;

  static wchar_t title[1024];
  static wchar_t text[kTextLength];
  Describe(title, 1024, text, kTextLength);

  NONCLIENTMETRICSW metrics;
  metrics.cbSize = sizeof metrics;
  font = SystemParametersInfoW(SPI_GETNONCLIENTMETRICS, sizeof metrics, &metrics, 0)
             ? CreateFontIndirectW(&metrics.lfMessageFont)
             : (HFONT)GetStockObject(DEFAULT_GUI_FONT);

  WNDCLASSW windowClass = {0};
  windowClass.lpfnWndProc = WindowProc;
  windowClass.hInstance = instance;
  windowClass.hCursor = LoadCursorW(NULL, (LPCWSTR)IDC_ARROW);
  windowClass.hbrBackground = GetSysColorBrush(COLOR_WINDOW);
  windowClass.lpszClassName = kClassName;
  if (!RegisterClassW(&windowClass)) return 1;

  const SIZE textSize = TextSize(text);
  const DWORD style = WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX;
  RECT frame = {0, 0, textSize.cx + 2 * kMargin, textSize.cy + 2 * kMargin};
  AdjustWindowRect(&frame, style, FALSE);
  const int width = frame.right - frame.left;
  const int height = frame.bottom - frame.top;
  HWND window =
      CreateWindowExW(0, kClassName, title, style, (GetSystemMetrics(SM_CXSCREEN) - width) / 2,
                      (GetSystemMetrics(SM_CYSCREEN) - height) / 2, width, height, NULL, NULL, instance, NULL);
  if (!window) return 1;
  /* A static control holds the text, so another program can read it back (WM_GETTEXT). */
  HWND label = CreateWindowExW(0, L"STATIC", text, WS_CHILD | WS_VISIBLE | SS_LEFT | SS_NOPREFIX, kMargin, kMargin,
                               textSize.cx, textSize.cy, window, (HMENU)(INT_PTR)kTextId, instance, NULL);
  SendMessageW(label, WM_SETFONT, (WPARAM)font, FALSE);
  ShowWindow(window, show);
  SetForegroundWindow(window);
  SetFocus(window);

  MSG message;
  while (GetMessageW(&message, NULL, 0, 0) > 0) {
    TranslateMessage(&message);
    DispatchMessageW(&message);
  }
  DeleteObject(font);
  return 0;
}
