#include "launcher/win32/LanceWindow.h"

#include <algorithm>
#include <string>
#include <utility>

#include "base/PlatformError.h"
#include "base/TextWin32.h"
#include "launcher/ControlIds.h"
#include "launcher/WindowLayout.h"
#include "launcher/win32/Dpi.h"
#include "resources/ResourceIds.h"

#ifndef WM_DPICHANGED
#define WM_DPICHANGED 0x02E0
#endif
#ifndef WM_GETDPISCALEDSIZE
#define WM_GETDPISCALEDSIZE 0x02E4
#endif

namespace {

// A dialog frame: fixed size, no minimise or maximise box; always on top; owns its taskbar button.
// No WS_CLIPCHILDREN: the group box paints only its frame, the window paints what lies inside it.
constexpr DWORD kStyle = WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU;
constexpr DWORD kExStyle = WS_EX_DLGMODALFRAME | WS_EX_TOPMOST | WS_EX_CONTROLPARENT | WS_EX_APPWINDOW;

constexpr COLORREF kListColour = RGB(0xE4, 0xE4, 0xE4);
constexpr int kLabelOfListBox1 = 0xFFFF;  // the usual "no identifier" of static labels
constexpr int kComboDropItems = 8;

// The open list is given room for whole items (kComboDropItems), so it need not round its height
// itself each time the box is sized; that rounding resized its window twice per change.
constexpr DWORD kComboStyle = WS_VISIBLE | WS_TABSTOP | WS_GROUP | WS_VSCROLL | CBS_DROPDOWNLIST | CBS_OWNERDRAWFIXED |
                              CBS_HASSTRINGS | CBS_NOINTEGRALHEIGHT;

UniqueFont CreateTahoma(int pixelHeight, int weight) {
  UniqueFont font(CreateFontW(-pixelHeight, 0, 0, 0, weight, FALSE, FALSE, FALSE, DEFAULT_CHARSET, OUT_DEFAULT_PRECIS,
                              CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY, DEFAULT_PITCH | FF_SWISS, L"Tahoma"));
  if (!font) throw PlatformError(u"Cannot create the window's font");
  return font;
}

}  // namespace

LanceWindow::LanceWindow(HINSTANCE instance)
    : instance_(instance), picture_(instance, IDR_WINDOW_PICTURE, IDR_WINDOW_PICTURE_AT_DPI) {}

LanceWindow::~LanceWindow() {
  if (window_ != nullptr) DestroyWindow(window_);
}

void LanceWindow::Create() {
  WNDCLASSEXW windowClass{};
  windowClass.cbSize = sizeof(windowClass);
  windowClass.lpfnWndProc = &LanceWindow::WindowProc;
  windowClass.hInstance = instance_;
  windowClass.hIcon =
      static_cast<HICON>(LoadImageW(instance_, MAKEINTRESOURCEW(IDI_LAUNCHER), IMAGE_ICON, GetSystemMetrics(SM_CXICON),
                                    GetSystemMetrics(SM_CYICON), LR_SHARED));
  windowClass.hIconSm =
      static_cast<HICON>(LoadImageW(instance_, MAKEINTRESOURCEW(IDI_LAUNCHER), IMAGE_ICON,
                                    GetSystemMetrics(SM_CXSMICON), GetSystemMetrics(SM_CYSMICON), LR_SHARED));
  windowClass.hCursor = LoadCursorW(nullptr, IDC_ARROW);
  windowClass.hbrBackground = reinterpret_cast<HBRUSH>(static_cast<INT_PTR>(COLOR_BTNFACE + 1));
  windowClass.lpszClassName = kLanceWindowClass;
  if (RegisterClassExW(&windowClass) == 0 && GetLastError() != ERROR_CLASS_ALREADY_EXISTS) {
    throw PlatformError(u"Cannot register the launcher's window class");
  }

  // Made centred and at its size for the screen's DPI: nothing is moved or sized again before it
  // is shown. A window that lands on a screen of another DPI is fitted to that one.
  const int expectedDpi = DpiForWindow(nullptr);
  const SIZE size = LayoutWindowSize(expectedDpi);
  const POINT origin = CentredOrigin(size);
  const std::wstring caption = ToWide(kCaption);
  CreateWindowExW(kExStyle, kLanceWindowClass, caption.c_str(), kStyle, origin.x, origin.y, size.cx, size.cy, nullptr,
                  nullptr, instance_, this);
  if (window_ == nullptr) throw PlatformError(u"Cannot create the launcher window");

  if (dpi_ == expectedDpi) {
    CorrectClientSize();
  } else {
    FitToLayout();
  }
}

POINT LanceWindow::CentredOrigin(SIZE size) noexcept {
  return {(GetSystemMetrics(SM_CXSCREEN) - size.cx) / 2, (GetSystemMetrics(SM_CYSCREEN) - size.cy) / 2};
}

SIZE LanceWindow::LayoutWindowSize(int dpi) noexcept {
  return WindowSizeForClient(ScaleLength(kClientWidth, dpi), ScaleLength(kClientHeight, dpi), kStyle, kExStyle, dpi);
}

void LanceWindow::FitToLayout() noexcept {
  const SIZE size = LayoutWindowSize(dpi_);
  SetWindowPos(window_, nullptr, 0, 0, size.cx, size.cy, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
  CorrectClientSize();
}

void LanceWindow::CorrectClientSize() noexcept {
  // Correct what the frame metrics did not predict, so the client area is exactly the layout's.
  RECT client{};
  GetClientRect(window_, &client);
  const int dx = ScaleLength(kClientWidth, dpi_) - (client.right - client.left);
  const int dy = ScaleLength(kClientHeight, dpi_) - (client.bottom - client.top);
  if (dx == 0 && dy == 0) return;
  RECT frame{};
  GetWindowRect(window_, &frame);
  SetWindowPos(window_, nullptr, 0, 0, frame.right - frame.left + dx, frame.bottom - frame.top + dy,
               SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
}

void LanceWindow::Show(int showCommand) noexcept {
  RECT frame{};
  GetWindowRect(window_, &frame);
  const POINT origin = CentredOrigin({frame.right - frame.left, frame.bottom - frame.top});
  if (origin.x != frame.left || origin.y != frame.top) {
    SetWindowPos(window_, nullptr, origin.x, origin.y, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
  }
  ShowWindow(window_, showCommand == SW_HIDE ? SW_SHOWNORMAL : showCommand);
  // Activation normally puts the focus on the first list; without a window manager to
  // activate the window, the focus is put there directly.
  HWND focus = GetFocus();
  if (focus == nullptr || !IsChild(window_, focus)) SetFocus(Control(kIdComboBoxModel));
  UpdateWindow(window_);
}

bool LanceWindow::TranslateDialogKeys(MSG& message) noexcept {
  return window_ != nullptr && IsDialogMessageW(window_, &message) != FALSE;
}

LRESULT CALLBACK LanceWindow::WindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) noexcept {
  LanceWindow* self = nullptr;
  if (message == WM_NCCREATE) {
    self = static_cast<LanceWindow*>(reinterpret_cast<CREATESTRUCTW*>(lParam)->lpCreateParams);
    self->window_ = window;
    SetWindowLongPtrW(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(self));
  } else {
    self = reinterpret_cast<LanceWindow*>(GetWindowLongPtrW(window, GWLP_USERDATA));
  }
  if (self == nullptr) return DefWindowProcW(window, message, wParam, lParam);
  // Nothing may unwind through the system's code: a failure ends here, and a window that
  // failed to build is not created at all.
  try {
    return self->HandleMessage(message, wParam, lParam);
  } catch (...) {
    return message == WM_CREATE ? -1 : DefWindowProcW(window, message, wParam, lParam);
  }
}

LRESULT LanceWindow::HandleMessage(UINT message, WPARAM wParam, LPARAM lParam) {
  HWND window = window_;
  switch (message) {
    case WM_CREATE: OnCreate(); return 0;
    case WM_COMMAND: OnCommand(LOWORD(wParam), HIWORD(wParam)); return 0;
    case WM_DRAWITEM: OnDrawItem(*reinterpret_cast<const DRAWITEMSTRUCT*>(lParam)); return TRUE;
    case WM_MEASUREITEM: OnMeasureItem(*reinterpret_cast<MEASUREITEMSTRUCT*>(lParam)); return TRUE;
    case WM_CTLCOLORLISTBOX:
    case WM_CTLCOLORSTATIC:
      return OnControlColour(reinterpret_cast<HDC>(wParam), reinterpret_cast<HWND>(lParam),
                             message == WM_CTLCOLORLISTBOX);
    case WM_SETCURSOR:
      if (OnSetCursor(reinterpret_cast<HWND>(wParam))) return TRUE;
      break;
    case WM_ACTIVATE: OnActivate(LOWORD(wParam) != WA_INACTIVE); return 0;
    case WM_GETDPISCALEDSIZE: return OnGetDpiScaledSize(static_cast<int>(wParam), *reinterpret_cast<SIZE*>(lParam));
    case WM_DPICHANGED: OnDpiChanged(HIWORD(wParam), *reinterpret_cast<const RECT*>(lParam)); return 0;
    case DM_GETDEFID:  // Enter presses "Run" (the dialog manager checks that it is enabled)
      return MAKELRESULT(kIdButtonLancer, DC_HASDEFID);
    case WM_DESTROY: PostQuitMessage(0); return 0;
    case WM_NCDESTROY:
      SetWindowLongPtrW(window, GWLP_USERDATA, 0);
      window_ = nullptr;
      break;
    default: break;
  }
  return DefWindowProcW(window, message, wParam, lParam);
}

HWND LanceWindow::CreateControl(int id, const wchar_t* className, const wchar_t* text, DWORD style, DWORD exStyle) {
  // Each control is made at its place and given its font at once: under wine every move or resize
  // of a drop-down list also moves its own top-level window, so none is made twice.
  const LayoutRect place = PlaceOf(id);
  HWND control =
      CreateWindowExW(exStyle, className, text, WS_CHILD | style, place.x, place.y, place.width, place.height, window_,
                      reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)), instance_, nullptr);
  if (control == nullptr) throw PlatformError(u"Cannot create a control of the launcher window");
  SendMessageW(control, WM_SETFONT, reinterpret_cast<WPARAM>(FontFor(id)), FALSE);
  return control;
}

LayoutRect LanceWindow::PlaceOf(int id) const noexcept {
  const std::optional<LayoutRect> rect = WindowRelativeRect(kLanceLayout, id);
  if (!rect) return {};
  LayoutRect place = ScaleRect(*rect, dpi_);
  // A drop-down list's window height is its closed box plus its open list; the closed height
  // follows its item heights (SizeToContent).
  if (id == kIdComboBoxModel || id == kIdComboBoxVersion) {
    place.height += ScaleLength(kComboItemHeight, dpi_) * kComboDropItems + 2;
  }
  return place;
}

HFONT LanceWindow::FontFor(int id) const noexcept {
  return id == kIdLabel1 || id == kIdLabel2 ? labelFont_.Get() : windowFont_.Get();
}

void LanceWindow::OnCreate() {
  dpi_ = DpiForWindow(window_);
  listBrush_.Reset(CreateSolidBrush(kListColour));
  windowFont_ = CreateTahoma(ScaleLength(kWindowFontHeight, dpi_), FW_NORMAL);
  labelFont_ = CreateTahoma(ScaleLength(kLabelFontHeight, dpi_), FW_BOLD);

  // Creation order is the Tab order, and each label sits just before its list in that order:
  // screen readers name a list after the static text that precedes it.
  CreateControl(kIdFL, L"LISTBOX", L"", WS_VSCROLL | LBS_NOINTEGRALHEIGHT | LBS_HASSTRINGS, WS_EX_CLIENTEDGE);
  // The group box only frames: the controls drawn inside it are the window's own children, so the
  // dialog manager (Tab order, the default button) and their notifications work unchanged.
  CreateControl(kIdGroupBox1, L"BUTTON", L"", WS_VISIBLE | BS_GROUPBOX);
  CreateControl(kIdLabel1, L"STATIC", L"Choose Model", WS_VISIBLE | SS_LEFTNOWORDWRAP | SS_NOPREFIX);
  comboBoxModel_ = Win32ComboBox(CreateControl(kIdComboBoxModel, L"COMBOBOX", L"", kComboStyle));
  CreateControl(kIdLabel2, L"STATIC", L"Vers.", WS_VISIBLE | SS_LEFTNOWORDWRAP | SS_NOPREFIX);
  comboBoxVersion_ = Win32ComboBox(CreateControl(kIdComboBoxVersion, L"COMBOBOX", L"", kComboStyle));
  buttonLancer_ = Win32Button(CreateControl(kIdButtonLancer, L"BUTTON", L"Run",
                                            WS_VISIBLE | WS_TABSTOP | WS_GROUP | WS_DISABLED | BS_DEFPUSHBUTTON));
  // The path list has no visible label: a hidden one names it for screen readers, and its own
  // window text names it where the label is not consulted.
  CreateControl(kLabelOfListBox1, L"STATIC", L"Program to run", SS_LEFT | SS_NOPREFIX);
  HWND list = CreateControl(kIdListBox1, L"LISTBOX", L"Program to run",
                            WS_VISIBLE | WS_TABSTOP | WS_GROUP | WS_DISABLED | LBS_NOINTEGRALHEIGHT | LBS_NOSEL,
                            WS_EX_CLIENTEDGE);
  listBox1_ = Win32ListBox(list);
  CreateControl(kIdImage1, L"STATIC", L"", WS_VISIBLE | SS_OWNERDRAW);
  caption_ = Win32Caption(window_);

  SizeToContent();
  RenderPicture();
}

void LanceWindow::ApplyDpi(int dpi) {
  dpi_ = dpi;
  UniqueFont windowFont = CreateTahoma(ScaleLength(kWindowFontHeight, dpi), FW_NORMAL);
  UniqueFont labelFont = CreateTahoma(ScaleLength(kLabelFontHeight, dpi), FW_BOLD);
  // From here the locals hold the old fonts: they go at the end, when no control uses them.
  std::swap(windowFont_, windowFont);
  std::swap(labelFont_, labelFont);
  for (HWND child = GetWindow(window_, GW_CHILD); child != nullptr; child = GetWindow(child, GW_HWNDNEXT)) {
    SendMessageW(child, WM_SETFONT, reinterpret_cast<WPARAM>(FontFor(GetDlgCtrlID(child))), TRUE);
  }
  LayOutControls();
  SizeToContent();
  RenderPicture();
  InvalidateRect(window_, nullptr, TRUE);
}

void LanceWindow::LayOutControls() {
  for (const ControlPlace& place : kLanceLayout) {
    HWND control = Control(place.id);
    if (control == nullptr) continue;
    const LayoutRect rect = PlaceOf(place.id);
    SetWindowPos(control, nullptr, rect.x, rect.y, rect.width, rect.height, SWP_NOZORDER | SWP_NOACTIVATE);
  }
}

void LanceWindow::SizeToContent() {
  const int listItemHeight = ScaleLength(kListItemHeight, dpi_);
  SendMessageW(Control(kIdFL), LB_SETITEMHEIGHT, 0, listItemHeight);
  SendMessageW(Control(kIdListBox1), LB_SETITEMHEIGHT, 0, listItemHeight);
  for (const int id : {kIdComboBoxModel, kIdComboBoxVersion}) {
    const std::optional<LayoutRect> rect = WindowRelativeRect(kLanceLayout, id);
    HWND combo = Control(id);
    if (rect && combo != nullptr) SetComboHeights(combo, ScaleRect(*rect, dpi_).height);
  }
  // Labels size themselves to their text: where Tahoma is substituted by a wider font, the text
  // still shows whole instead of being cut.
  for (const int id : {kIdLabel1, kIdLabel2}) {
    HWND label = Control(id);
    RECT rect{};
    if (label == nullptr || GetClientRect(label, &rect) == FALSE) continue;
    const int width = TextWidth(label);
    if (width > rect.right) {
      SetWindowPos(label, nullptr, 0, 0, width, rect.bottom, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    }
  }
}

void LanceWindow::RenderPicture() noexcept {
  const std::optional<LayoutRect> image = WindowRelativeRect(kLanceLayout, kIdImage1);
  if (!image) return;
  const LayoutRect scaled = ScaleRect(*image, dpi_);
  picture_.Render(scaled.width, scaled.height, dpi_);
}

int LanceWindow::TextWidth(HWND control) const noexcept {
  wchar_t text[64] = {};
  const int length = GetWindowTextW(control, text, 64);
  const WindowDc dc(control);
  if (dc.Get() == nullptr) return 0;
  const SelectedObject font(dc.Get(), reinterpret_cast<HGDIOBJ>(SendMessageW(control, WM_GETFONT, 0, 0)));
  SIZE extent{};
  GetTextExtentPoint32W(dc.Get(), text, length, &extent);
  return extent.cx;
}

void LanceWindow::SetComboHeights(HWND combo, int height) const noexcept {
  const int itemHeight = ScaleLength(kComboItemHeight, dpi_);
  SendMessageW(combo, CB_SETITEMHEIGHT, 0, itemHeight);
  SendMessageW(combo, CB_SETITEMHEIGHT, static_cast<WPARAM>(-1), itemHeight);
  // The closed box is its selection field plus a frame whose width depends on the system and
  // the theme: measure it and size the field so the whole box has the layout's height.
  RECT rect{};
  GetWindowRect(combo, &rect);
  const int frame = (rect.bottom - rect.top) - itemHeight;
  const int field = std::max(1, height - frame);
  if (field != itemHeight) SendMessageW(combo, CB_SETITEMHEIGHT, static_cast<WPARAM>(-1), field);
}

void LanceWindow::OnCommand(int id, int code) {
  if (id == IDCANCEL) {  // Esc
    PostMessageW(window_, WM_CLOSE, 0, 0);
    return;
  }
  if (handlers_ == nullptr) return;
  if (id == kIdComboBoxModel && code == CBN_SELCHANGE) {
    handlers_->ComboBoxModelChange(comboBoxModel_);
  } else if (id == kIdComboBoxVersion && code == CBN_SELCHANGE) {
    handlers_->ComboBoxVersionChange(comboBoxVersion_);
  } else if (id == kIdButtonLancer && code == BN_CLICKED && buttonLancer_.IsEnabled()) {
    handlers_->Button_lancerClick();
  }
}

void LanceWindow::OnDrawItem(const DRAWITEMSTRUCT& item) {
  if (item.CtlID == static_cast<UINT>(kIdImage1)) {
    picture_.Draw(item.hDC, item.rcItem);
  } else if (item.CtlType == ODT_COMBOBOX) {
    DrawComboItem(item);
  }
}

void LanceWindow::DrawComboItem(const DRAWITEMSTRUCT& item) const {
  // An empty field is never highlighted; it only shows the focus.
  const bool empty = item.itemID == static_cast<UINT>(-1);
  const bool selected = (item.itemState & ODS_SELECTED) != 0 && !empty;
  const bool disabled = (item.itemState & ODS_DISABLED) != 0;
  HDC dc = item.hDC;
  SetBkColor(dc, selected && !disabled ? GetSysColor(COLOR_HIGHLIGHT) : kListColour);
  ExtTextOutW(dc, 0, 0, ETO_OPAQUE, &item.rcItem, nullptr, 0, nullptr);
  if (!empty) {
    const int colour = disabled ? COLOR_GRAYTEXT : selected ? COLOR_HIGHLIGHTTEXT : COLOR_WINDOWTEXT;
    SetTextColor(dc, GetSysColor(colour));
    SetBkMode(dc, TRANSPARENT);
    const std::wstring text =
        ToWide(Win32ComboBox(Control(static_cast<int>(item.CtlID))).Item(static_cast<int>(item.itemID)));
    RECT textRect = item.rcItem;
    textRect.left += ScaleLength(2, dpi_);
    DrawTextW(dc, text.c_str(), static_cast<int>(text.size()), &textRect,
              DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX | DT_END_ELLIPSIS);
  }
  if ((item.itemState & ODS_FOCUS) != 0 && (item.itemState & ODS_NOFOCUSRECT) == 0) DrawFocusRect(dc, &item.rcItem);
}

void LanceWindow::OnMeasureItem(MEASUREITEMSTRUCT& item) const noexcept {
  if (item.CtlType == ODT_COMBOBOX) item.itemHeight = static_cast<UINT>(ScaleLength(kComboItemHeight, dpi_));
}

LRESULT LanceWindow::OnControlColour(HDC dc, HWND control, bool listColours) const noexcept {
  const bool list = listColours || control == Control(kIdComboBoxModel) || control == Control(kIdComboBoxVersion);
  if (list && listBrush_) {
    SetBkColor(dc, kListColour);
    SetTextColor(dc, GetSysColor(IsWindowEnabled(control) ? COLOR_WINDOWTEXT : COLOR_GRAYTEXT));
    return reinterpret_cast<LRESULT>(listBrush_.Get());
  }
  SetBkColor(dc, GetSysColor(COLOR_BTNFACE));
  SetTextColor(dc, GetSysColor(COLOR_BTNTEXT));
  return reinterpret_cast<LRESULT>(GetSysColorBrush(COLOR_BTNFACE));
}

bool LanceWindow::OnSetCursor(HWND under) const noexcept {
  if (under == nullptr || under != Control(kIdButtonLancer)) return false;
  SetCursor(LoadCursorW(nullptr, IDC_HAND));
  return true;
}

void LanceWindow::OnActivate(bool active) noexcept {
  // Keep the focus where the user left it when the window loses and regains activation.
  if (!active) {
    HWND focus = GetFocus();
    if (focus != nullptr && IsChild(window_, focus)) lastFocus_ = focus;
    return;
  }
  HWND target = lastFocus_;
  if (target == nullptr || !IsWindowEnabled(target) || !IsWindowVisible(target)) target = Control(kIdComboBoxModel);
  SetFocus(target);
}

BOOL LanceWindow::OnGetDpiScaledSize(int dpi, SIZE& size) const noexcept {
  // Left to itself the system scales the whole window, frame included, but the frame does not
  // scale in step: the client area would be off by a pixel or two and the group box docked to
  // the bottom cut or leave a strip. Answered, the rectangle of WM_DPICHANGED is right at once.
  if (dpi <= 0) return FALSE;
  size = LayoutWindowSize(dpi);
  return TRUE;
}

void LanceWindow::OnDpiChanged(int dpi, const RECT& suggested) {
  // The suggested rectangle has the size answered to WM_GETDPISCALEDSIZE. Systems that do not
  // ask (before Windows 10 1703, per-monitor v1) suggest the whole window scaled, which leaves
  // the client area off: there it is measured and corrected at the suggested place.
  dpi_ = dpi;
  SetWindowPos(window_, nullptr, suggested.left, suggested.top, suggested.right - suggested.left,
               suggested.bottom - suggested.top, SWP_NOZORDER | SWP_NOACTIVATE);
  CorrectClientSize();
  ApplyDpi(dpi);
}
