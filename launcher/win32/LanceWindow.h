#pragma once
// The launcher window `TLance` on Win32: creates its controls from the layout table, keeps them
// scaled to the window's DPI, and turns their notifications into calls of the handlers.
#include <windows.h>

#include "launcher/Lance.h"
#include "launcher/WindowLayout.h"
#include "launcher/win32/ControlsWin32.h"
#include "launcher/win32/GdiHandles.h"
#include "launcher/win32/WindowPicture.h"

class LanceWindow {
 public:
  explicit LanceWindow(HINSTANCE instance);
  ~LanceWindow();
  LanceWindow(const LanceWindow&) = delete;
  LanceWindow& operator=(const LanceWindow&) = delete;

  // Creates the window and its controls, hidden, centred, laid out for the window's DPI. Throws
  // PlatformError when the system refuses.
  void Create();
  // From now on, control notifications reach these handlers.
  void Attach(TLance& handlers) noexcept { handlers_ = &handlers; }
  // Centres the window on the desktop, shows it and puts the focus on the first list.
  void Show(int showCommand) noexcept;
  // The dialog keys: Tab and Shift+Tab, arrows in the lists, Enter for "Run", Esc to close.
  bool TranslateDialogKeys(MSG& message) noexcept;

  HWND Handle() const noexcept { return window_; }
  Win32ComboBox& ComboBoxModel() noexcept { return comboBoxModel_; }
  Win32ComboBox& ComboBoxVersion() noexcept { return comboBoxVersion_; }
  Win32ListBox& ListBox1() noexcept { return listBox1_; }
  Win32Button& Button_lancer() noexcept { return buttonLancer_; }
  Win32Caption& Caption() noexcept { return caption_; }

 private:
  static LRESULT CALLBACK WindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) noexcept;
  LRESULT HandleMessage(UINT message, WPARAM wParam, LPARAM lParam);

  void OnCreate();
  void OnCommand(int id, int code);
  void OnDrawItem(const DRAWITEMSTRUCT& item);
  void OnMeasureItem(MEASUREITEMSTRUCT& item) const noexcept;
  LRESULT OnControlColour(HDC dc, HWND control, bool listColours) const noexcept;
  bool OnSetCursor(HWND under) const noexcept;
  void OnActivate(bool active) noexcept;
  BOOL OnGetDpiScaledSize(int dpi, SIZE& size) const noexcept;
  void OnDpiChanged(int dpi, const RECT& suggested);

  // Creates a control at its place with its font.
  HWND CreateControl(int id, const wchar_t* className, const wchar_t* text, DWORD style, DWORD exStyle = 0);
  // Where control `id` goes in the client area at the window's DPI.
  LayoutRect PlaceOf(int id) const noexcept;
  HFONT FontFor(int id) const noexcept;
  // Sizes the window, where it is, so that its client area is the layout's at the window's DPI.
  void FitToLayout() noexcept;
  // Resizes the window by what its client area lacks or has too much of at the window's DPI.
  void CorrectClientSize() noexcept;
  // The outer size of the window whose client area is the layout's at `dpi`.
  static SIZE LayoutWindowSize(int dpi) noexcept;
  // Where a window of `size` sits centred on the primary screen.
  static POINT CentredOrigin(SIZE size) noexcept;
  // Fonts, places, item heights and picture for a new DPI, on a window already made.
  void ApplyDpi(int dpi);
  void LayOutControls();
  // Item heights, and the sizes that follow from them and from the labels' text.
  void SizeToContent();
  void RenderPicture() noexcept;
  void SetComboHeights(HWND combo, int height) const noexcept;
  int TextWidth(HWND control) const noexcept;
  void DrawComboItem(const DRAWITEMSTRUCT& item) const;
  HWND Control(int id) const noexcept { return GetDlgItem(window_, id); }

  HINSTANCE instance_;
  HWND window_ = nullptr;
  TLance* handlers_ = nullptr;
  int dpi_ = USER_DEFAULT_SCREEN_DPI;
  HWND lastFocus_ = nullptr;

  UniqueFont windowFont_;
  UniqueFont labelFont_;
  UniqueBrush listBrush_;
  WindowPicture picture_;

  Win32ComboBox comboBoxModel_;
  Win32ComboBox comboBoxVersion_;
  Win32ListBox listBox1_;
  Win32Button buttonLancer_;
  Win32Caption caption_;
};
