// The launcher window under Windows (wine): the control backends in this process, then the real
// PanelLauncher.exe of the demo setup at 96 and 144 dpi, inspected from outside as a screen
// reader or a test robot would, and driven with the keyboard alone.
#include <windows.h>

#include <gtest/gtest.h>
#include <objbase.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "base/HandlesWin32.h"
#include "base/Text.h"
#include "base/TextWin32.h"
#include "launcher/ControlIds.h"
#include "launcher/WindowLayout.h"
#include "launcher/win32/ControlsWin32.h"
#include "launcher/win32/GdiHandles.h"
#include "launcher/win32/LanceWindow.h"
#include "resources/ResourceIds.h"
#include "tests/launcher/win32/LauncherProcess.h"
#include "tests/launcher/win32/WindowDriver.h"
#include "tests/support/winshot/win32/Screenshot.h"

#ifndef WM_DPICHANGED
#define WM_DPICHANGED 0x02E0
#endif
#ifndef WM_GETDPISCALEDSIZE
#define WM_GETDPISCALEDSIZE 0x02E4
#endif

namespace {

// Paths from the build tree: the demo setup and this test's output folder.
std::wstring BuildPath(const char* unixPath) { return WindowsPath(ToWide(FromUtf8(unixPath))); }

}  // namespace

// ---------------------------------------------------------------------------------------------
// The control backends, on real controls of a hidden window that records notifications.

namespace {

std::vector<int> gNotifications;

LRESULT CALLBACK RecordingProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_COMMAND) gNotifications.push_back(HIWORD(wParam));
  return DefWindowProcW(window, message, wParam, lParam);
}

class Win32ControlsTest : public testing::Test {
 protected:
  void SetUp() override {
    WNDCLASSW windowClass{};
    windowClass.lpfnWndProc = RecordingProc;
    windowClass.hInstance = GetModuleHandleW(nullptr);
    windowClass.lpszClassName = L"LanceControlsTest";
    RegisterClassW(&windowClass);
    parent_ = CreateWindowExW(0, L"LanceControlsTest", L"", WS_OVERLAPPEDWINDOW, 0, 0, 300, 300, nullptr, nullptr,
                              GetModuleHandleW(nullptr), nullptr);
    ASSERT_NE(parent_, nullptr);
    combo_ = CreateWindowExW(0, L"COMBOBOX", L"", WS_CHILD | CBS_DROPDOWNLIST | CBS_HASSTRINGS, 0, 0, 100, 200, parent_,
                             reinterpret_cast<HMENU>(1), GetModuleHandleW(nullptr), nullptr);
    list_ = CreateWindowExW(0, L"LISTBOX", L"", WS_CHILD, 0, 0, 100, 100, parent_, reinterpret_cast<HMENU>(2),
                            GetModuleHandleW(nullptr), nullptr);
    button_ = CreateWindowExW(0, L"BUTTON", L"Run", WS_CHILD | BS_PUSHBUTTON, 0, 0, 50, 20, parent_,
                              reinterpret_cast<HMENU>(3), GetModuleHandleW(nullptr), nullptr);
    ASSERT_TRUE(combo_ && list_ && button_);
    gNotifications.clear();
  }
  void TearDown() override { DestroyWindow(parent_); }

  int SelectionChanges() const {
    int count = 0;
    for (int code : gNotifications) count += code == CBN_SELCHANGE ? 1 : 0;
    return count;
  }

  HWND parent_ = nullptr;
  HWND combo_ = nullptr;
  HWND list_ = nullptr;
  HWND button_ = nullptr;
};

}  // namespace

TEST_F(Win32ControlsTest, ComboKeepsInsertionOrderAndSelectsWithoutEvent) {
  Win32ComboBox combo(combo_);
  for (const char16_t* item : {u"Zeta", u"alpha", u"Mid", u"alpha"}) combo.Add(item);
  ASSERT_EQ(combo.Count(), 4);
  EXPECT_EQ(combo.Item(0), u"Zeta");
  EXPECT_EQ(combo.Item(1), u"alpha");
  EXPECT_EQ(combo.Item(3), u"alpha");
  EXPECT_EQ(combo.SelectedIndex(), -1);
  EXPECT_EQ(combo.Text(), u"");

  combo.SetSelectedIndex(2);
  EXPECT_EQ(combo.SelectedIndex(), 2);
  EXPECT_EQ(combo.Text(), u"Mid");
  EXPECT_EQ(SelectionChanges(), 0);

  combo.Clear();
  EXPECT_EQ(combo.Count(), 0);
  EXPECT_EQ(combo.SelectedIndex(), -1);
}

TEST_F(Win32ControlsTest, ComboAndListGiveEmptyTextOutsideTheirItems) {
  Win32ComboBox combo(combo_);
  Win32ListBox list(list_);
  combo.Add(u"only");
  list.Add(u"only");
  for (int index : {-2, -1, 1, 1000}) {
    EXPECT_EQ(combo.Item(index), u"") << index;
    EXPECT_EQ(list.Item(index), u"") << index;
  }
  combo.SetSelectedIndex(5);  // beyond the end: nothing selected, as CB_SETCURSEL does
  EXPECT_EQ(combo.SelectedIndex(), -1);
}

TEST_F(Win32ControlsTest, ListBoxKeepsLinesAndNonAsciiText) {
  Win32ListBox list(list_);
  const std::u16string path = u"C:\\Panneaux\\Soci\u00e9t\u00e9 \u03a9\\b.exe";
  list.Add(u"z.exe");
  list.Add(path);
  ASSERT_EQ(list.Count(), 2);
  EXPECT_EQ(list.Item(0), u"z.exe");
  EXPECT_EQ(list.Item(1), path);
  list.Clear();
  EXPECT_EQ(list.Count(), 0);
}

TEST_F(Win32ControlsTest, FocusIsAskedOfTheButtonAndGivenToTheList) {
  Win32Button button(button_);
  Win32ComboBox combo(combo_);
  SetFocus(button_);
  ASSERT_EQ(GetFocus(), button_);
  EXPECT_TRUE(button.HasFocus());
  combo.Focus();
  EXPECT_EQ(GetFocus(), combo_);
  EXPECT_FALSE(button.HasFocus());

  // What the handler guards against: disabling the focused button leaves no control focused.
  SetFocus(button_);
  button.SetEnabled(false);
  EXPECT_FALSE(button.HasFocus());
  EXPECT_EQ(GetFocus(), nullptr);
}

TEST_F(Win32ControlsTest, ButtonAndCaptionFollowTheirControls) {
  Win32Button button(button_);
  button.SetEnabled(false);
  EXPECT_FALSE(button.IsEnabled());
  EXPECT_FALSE(IsWindowEnabled(button_));
  button.SetEnabled(true);
  EXPECT_TRUE(button.IsEnabled());

  Win32Caption caption(parent_);
  caption.SetCaption(u"Korvel Software (File not found)");
  EXPECT_EQ(caption.Caption(), u"Korvel Software (File not found)");
  caption.SetCaption(u"");
  EXPECT_EQ(caption.Caption(), u"");
}

// ---------------------------------------------------------------------------------------------
// The launcher's own resources, read from the built program.

namespace {

// A program opened as data, for its resources only.
UniqueModule LoadAsData(const std::wstring& path) {
  return UniqueModule(LoadLibraryExW(path.c_str(), nullptr, LOAD_LIBRARY_AS_DATAFILE | LOAD_LIBRARY_AS_IMAGE_RESOURCE));
}

std::string ResourceBytes(HMODULE module, int id, const wchar_t* type) {
  HRSRC found = FindResourceW(module, MAKEINTRESOURCEW(id), type);
  if (found == nullptr) return {};
  const void* data = LockResource(LoadResource(module, found));
  return data == nullptr ? std::string() : std::string(static_cast<const char*>(data), SizeofResource(module, found));
}

std::wstring LauncherExe() { return BuildPath(LANCE_DEMO_DIR) + L"\\PanelLauncher.exe"; }

}  // namespace

TEST(LauncherResources, VersionBlockSaysOneZeroZeroZeroInUsEnglishWestern) {
  const std::wstring exe = LauncherExe();
  DWORD handle = 0;
  const DWORD size = GetFileVersionInfoSizeW(exe.c_str(), &handle);
  ASSERT_GT(size, 0u);
  std::vector<BYTE> block(size);
  ASSERT_TRUE(GetFileVersionInfoW(exe.c_str(), 0, size, block.data()));
  VS_FIXEDFILEINFO* fixed = nullptr;
  UINT length = 0;
  ASSERT_TRUE(VerQueryValueW(block.data(), L"\\", reinterpret_cast<void**>(&fixed), &length));
  EXPECT_EQ(fixed->dwFileVersionMS, 0x00010000u);
  EXPECT_EQ(fixed->dwFileVersionLS, 0u);
  EXPECT_EQ(fixed->dwProductVersionMS, 0x00010000u);
  WORD* translation = nullptr;
  ASSERT_TRUE(
      VerQueryValueW(block.data(), L"\\VarFileInfo\\Translation", reinterpret_cast<void**>(&translation), &length));
  ASSERT_GE(length, 4u);
  EXPECT_EQ(translation[0], 0x0409);
  EXPECT_EQ(translation[1], 0x04E4);
  wchar_t* text = nullptr;
  ASSERT_TRUE(VerQueryValueW(block.data(), L"\\StringFileInfo\\040904E4\\FileVersion", reinterpret_cast<void**>(&text),
                             &length));
  EXPECT_STREQ(text, L"1.0.0.0");
}

TEST(LauncherResources, ManifestAndPictureAreEmbedded) {
  const UniqueModule launcher = LoadAsData(LauncherExe());
  ASSERT_TRUE(launcher);
  const std::string manifest = ResourceBytes(launcher.Get(), 1, MAKEINTRESOURCEW(24) /* RT_MANIFEST */);
  for (const char* part :
       {">True/PM<", ">PerMonitorV2, PerMonitor<", "Microsoft.Windows.Common-Controls", "version=\"6.0.0.0\"",
        "level=\"asInvoker\"", "{e2011457-1546-43c5-a5fe-008deee3d3f0}", "{8e0f7a12-bfb3-4fe8-b9a5-48fd50a15a9a}"}) {
    EXPECT_NE(manifest.find(part), std::string::npos) << part;
  }
  // Both the program's identity and its common-controls dependency name the build's architecture:
  // a 64-bit program that asks for the x86 common controls fails to load and shows no window.
#ifdef _WIN64
  const std::string architecture = "processorArchitecture=\"amd64\"";
#else
  const std::string architecture = "processorArchitecture=\"x86\"";
#endif
  size_t named = 0;
  for (size_t at = manifest.find(architecture); at != std::string::npos; at = manifest.find(architecture, at + 1)) {
    ++named;
  }
  EXPECT_EQ(named, 2u) << manifest;
  EXPECT_EQ(manifest.find('@'), std::string::npos) << "unexpanded template variable";
  // The picture: PNG, 3543 x 2362, 8 bits per channel, RGBA (colour type 6).
  const std::string png = ResourceBytes(launcher.Get(), IDR_WINDOW_PICTURE, MAKEINTRESOURCEW(10) /* RT_RCDATA */);
  ASSERT_GE(png.size(), 33u);
  EXPECT_EQ(png.substr(1, 3), "PNG");
  const auto u32 = [&](size_t at) {
    return (static_cast<unsigned>(static_cast<unsigned char>(png[at])) << 24) |
           (static_cast<unsigned>(static_cast<unsigned char>(png[at + 1])) << 16) |
           (static_cast<unsigned>(static_cast<unsigned char>(png[at + 2])) << 8) |
           static_cast<unsigned>(static_cast<unsigned char>(png[at + 3]));
  };
  EXPECT_EQ(u32(16), 3543u);
  EXPECT_EQ(u32(20), 2362u);
  EXPECT_EQ(png[24], 8);
  EXPECT_EQ(png[25], 6);
  EXPECT_NE(FindResourceW(launcher.Get(), MAKEINTRESOURCEW(IDI_LAUNCHER), MAKEINTRESOURCEW(14) /* RT_GROUP_ICON */),
            nullptr)
      << "icon group";
}

// ---------------------------------------------------------------------------------------------
// The real launcher.

namespace {

LayoutRect ToLayoutRect(const RECT& rect) {
  return {rect.left, rect.top, rect.right - rect.left, rect.bottom - rect.top};
}

LayoutRect ClientRectOf(HWND window, HWND control) {
  RECT rect{};
  GetWindowRect(control, &rect);
  MapWindowPoints(nullptr, window, reinterpret_cast<POINT*>(&rect), 2);
  return ToLayoutRect(rect);
}

std::string Describe(const LayoutRect& r) {
  std::ostringstream out;
  out << "(" << r.x << "," << r.y << " " << r.width << "x" << r.height << ")";
  return out.str();
}

int WindowDpi(HWND window) {
  using GetDpiForWindowFn = UINT(WINAPI*)(HWND);
  const auto getDpiForWindow = reinterpret_cast<GetDpiForWindowFn>(
      reinterpret_cast<void*>(GetProcAddress(GetModuleHandleW(L"user32.dll"), "GetDpiForWindow")));
  return getDpiForWindow != nullptr ? static_cast<int>(getDpiForWindow(window)) : 0;
}

bool Near(COLORREF a, COLORREF b, int tolerance) {
  return std::abs(GetRValue(a) - GetRValue(b)) <= tolerance && std::abs(GetGValue(a) - GetGValue(b)) <= tolerance &&
         std::abs(GetBValue(a) - GetBValue(b)) <= tolerance;
}

std::string ReadRecord(const std::wstring& path) {
  std::ifstream in(Narrow(path), std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

struct Demo {
  std::wstring folder = BuildPath(LANCE_DEMO_DIR);
  std::wstring output = BuildPath(LANCE_OUTPUT_DIR);
  std::wstring Exe() const { return folder + L"\\PanelLauncher.exe"; }
};

enum class Finish { EnterRunsProgram, EscapeCloses };

// The client area is the layout's at `dpi`, and every control sits at its scaled place: the group
// box flush with the bottom of the client area, ListBox1 at the bottom of the group box.
void CheckLayout(HWND window, int dpi) {
  RECT client{};
  GetClientRect(window, &client);
  const LayoutRect expectedClient = ScaleRect({0, 0, kClientWidth, kClientHeight}, dpi);
  EXPECT_EQ(client.right, expectedClient.width) << "client width at " << dpi << " dpi";
  EXPECT_EQ(client.bottom, expectedClient.height) << "client height at " << dpi << " dpi";

  for (const ControlPlace& place : kLanceLayout) {
    HWND control = GetDlgItem(window, place.id);
    ASSERT_NE(control, nullptr) << "control " << place.id;
    const LayoutRect expected = ScaleRect(*WindowRelativeRect(kLanceLayout, place.id), dpi);
    LayoutRect actual = ClientRectOf(window, control);
    // Labels grow to their text when the system's Tahoma is wider than the real one.
    if ((place.id == kIdLabel1 || place.id == kIdLabel2) && actual.width > expected.width)
      actual.width = expected.width;
    EXPECT_EQ(actual, expected) << "control " << place.id << " at " << Describe(actual) << ", expected "
                                << Describe(expected) << " at " << dpi << " dpi";
  }
  const LayoutRect group = ClientRectOf(window, GetDlgItem(window, kIdGroupBox1));
  EXPECT_EQ(group.y + group.height, client.bottom) << "group box flush with the bottom at " << dpi << " dpi";
}

// Everything one look at the window can tell: place and size of each control at this DPI, texts,
// states, styles, order, picture.
void CheckWindow(HWND window, int dpi) {
  // Asked from another process, wine answers with the asking process's DPI; the launcher's own
  // DPI shows in its size.
  std::printf("DPI of the window as seen from here: %d\n", WindowDpi(window));
  CheckLayout(window, dpi);

  EXPECT_EQ(TextOf(window), L"Korvel Ostrane Software");
  EXPECT_EQ(TextOf(GetDlgItem(window, kIdLabel1)), L"Choose Model");
  EXPECT_EQ(TextOf(GetDlgItem(window, kIdLabel2)), L"Vers.");
  EXPECT_EQ(TextOf(GetDlgItem(window, kIdButtonLancer)), L"Run");

  const LONG style = GetWindowLongW(window, GWL_STYLE);
  const LONG exStyle = GetWindowLongW(window, GWL_EXSTYLE);
  EXPECT_TRUE(exStyle & WS_EX_TOPMOST);
  EXPECT_FALSE(style & (WS_MAXIMIZEBOX | WS_MINIMIZEBOX | WS_THICKFRAME));
  EXPECT_TRUE(style & WS_CAPTION);
  for (int id : {kIdComboBoxModel, kIdComboBoxVersion}) {
    const LONG comboStyle = GetWindowLongW(GetDlgItem(window, id), GWL_STYLE);
    EXPECT_EQ(comboStyle & 3, CBS_DROPDOWNLIST) << id;
    EXPECT_TRUE(comboStyle & CBS_OWNERDRAWFIXED) << id;
    EXPECT_TRUE(comboStyle & CBS_HASSTRINGS) << id;
    EXPECT_FALSE(comboStyle & CBS_SORT) << id;
    EXPECT_TRUE(IsWindowEnabled(GetDlgItem(window, id))) << id;
  }
  EXPECT_FALSE(IsWindowEnabled(GetDlgItem(window, kIdButtonLancer))) << "Run starts disabled";
  EXPECT_TRUE(GetWindowLongW(GetDlgItem(window, kIdButtonLancer), GWL_STYLE) & BS_DEFPUSHBUTTON);
  EXPECT_FALSE(IsWindowEnabled(GetDlgItem(window, kIdListBox1))) << "the path list is display only";
  EXPECT_FALSE(IsWindowVisible(GetDlgItem(window, kIdFL))) << "the file list is never shown";
  EXPECT_EQ(Send(GetDlgItem(window, kIdListBox1), LB_GETCOUNT), 0);

  // Creation order is the Tab order.
  std::vector<int> order;
  std::vector<int> tabStops;
  for (HWND child = GetWindow(window, GW_CHILD); child != nullptr; child = GetWindow(child, GW_HWNDNEXT)) {
    const int id = GetDlgCtrlID(child);
    if (id >= kIdListBox1 && id <= kIdImage1) order.push_back(id);
    if (GetWindowLongW(child, GWL_STYLE) & WS_TABSTOP) tabStops.push_back(id);
  }
  EXPECT_EQ(order, (std::vector<int>{kIdFL, kIdGroupBox1, kIdLabel1, kIdComboBoxModel, kIdLabel2, kIdComboBoxVersion,
                                     kIdButtonLancer, kIdListBox1, kIdImage1}));
  EXPECT_EQ(tabStops, (std::vector<int>{kIdComboBoxModel, kIdComboBoxVersion, kIdButtonLancer, kIdListBox1}));

  // The catalogue's models, in catalogue order (not sorted), none chosen yet.
  EXPECT_EQ(Joined(ComboItems(GetDlgItem(window, kIdComboBoxModel))), L"TouchLine 7|KP-300|KP-500");
  EXPECT_EQ(Send(GetDlgItem(window, kIdComboBoxModel), CB_GETCURSEL), CB_ERR);
  EXPECT_EQ(Send(GetDlgItem(window, kIdComboBoxVersion), CB_GETCOUNT), 0);

  // The picture: deep blue at the top, faded into the window colour at its lower edge.
  const LayoutRect image = ScaleRect(*WindowRelativeRect(kLanceLayout, kIdImage1), dpi);
  const auto blue = [](COLORREF c) { return GetBValue(c) > GetRValue(c) + 40; };
  const std::optional<COLORREF> top = WaitForWindowPixel(window, image.width / 2, ScaleLength(4, dpi), blue);
  ASSERT_TRUE(top.has_value()) << "the window's pixels could not be read";
  EXPECT_TRUE(blue(*top)) << "top of the picture: " << std::hex << *top;
  const COLORREF face = GetSysColor(COLOR_BTNFACE);
  const auto faded = [face](COLORREF c) { return Near(c, face, 24); };
  const std::optional<COLORREF> bottom = WaitForWindowPixel(window, ScaleLength(4, dpi), image.height - 1, faded);
  ASSERT_TRUE(bottom.has_value()) << "the window's pixels could not be read";
  EXPECT_TRUE(faded(*bottom)) << "bottom of the picture: " << std::hex << *bottom << ", window colour " << face;
}

// A picture of the window for people to look at, beside the build files. No result depends on it.
void SaveShot(HWND window, const std::wstring& path) {
  std::wstring error;
  if (SaveWindowPng(window, path, error)) {
    std::printf("screenshot: %s\n", Narrow(path).c_str());
  } else {
    std::printf("screenshot %s not saved: %s\n", Narrow(path).c_str(), Narrow(error).c_str());
  }
}

// The density this session's programs get. Wine fixes it when its server starts (changing the
// registry while it runs gave windows that never reached the screen), so each density is a run
// of its own: at-dpi starts one.
int SessionDpi() {
  const WindowDc screen(nullptr);
  return GetDeviceCaps(screen.Get(), LOGPIXELSY);
}

void RunLauncherAt(int dpi, Finish finish) {
  if (SessionDpi() != dpi) GTEST_SKIP() << "this session runs at " << SessionDpi() << " dpi";
  const Demo demo;
  const std::wstring record = demo.output + L"\\started-" + std::to_wstring(dpi) + L".txt";
  DeleteFileW(record.c_str());

  const ULONGLONG startedAt = GetTickCount64();
  // The panel programs say where they were started through this variable; the launcher passes
  // its environment on.
  SetEnvironmentVariableW(L"PANEL_STUB_RECORD", record.c_str());
  LauncherProcess launcher(demo.Exe(), demo.output);
  SetEnvironmentVariableW(L"PANEL_STUB_RECORD", nullptr);
  ASSERT_TRUE(launcher.Started()) << Narrow(demo.Exe()) << ": error " << launcher.StartError();
  HWND window = launcher.WaitForWindow(kLanceWindowClass, kStartTimeoutMs);
  ASSERT_NE(window, nullptr) << "the launcher's window did not appear";
  std::printf("window shown %llu ms after the start\n", GetTickCount64() - startedAt);

  CheckWindow(window, dpi);
  // After CheckWindow saw the picture painted.
  SaveShot(window, demo.output + L"\\lance-" + std::to_wstring(dpi) + L"dpi.png");

  HWND models = GetDlgItem(window, kIdComboBoxModel);
  HWND versions = GetDlgItem(window, kIdComboBoxVersion);
  HWND run = GetDlgItem(window, kIdButtonLancer);
  HWND list = GetDlgItem(window, kIdListBox1);

  // Keyboard alone. The first list has the focus; Tab skips the disabled button and list.
  EXPECT_TRUE(WaitUntil([&] { return FocusOf(window) == models; })) << "focus starts on the model list";
  PressKey(window, VK_TAB);
  EXPECT_TRUE(WaitUntil([&] { return FocusOf(window) == versions; })) << "Tab goes to the version list";
  PressKey(window, VK_TAB);
  EXPECT_TRUE(WaitUntil([&] { return FocusOf(window) == models; })) << "Tab wraps round to the model list";

  if (finish == Finish::EscapeCloses) {
    PressKey(window, VK_ESCAPE);
    const std::optional<DWORD> code = launcher.WaitForExit(kReplyTimeoutMs);
    ASSERT_TRUE(code.has_value()) << "Esc closes the launcher";
    EXPECT_EQ(*code, 0u);
    return;
  }

  // Down arrow picks the first model; its first version's program is found at once.
  PressKey(window, VK_DOWN);
  EXPECT_TRUE(WaitUntil([&] { return IsWindowEnabled(run) != FALSE; })) << "Run enabled after a model was chosen";
  EXPECT_EQ(Joined(ComboItems(versions)), L"V7.4|V7.5");
  const std::wstring expected = demo.folder + L"\\panels\\touchline_designer_74.exe";
  EXPECT_EQ(Joined(ListLines(list)), expected);
  SaveShot(window, demo.output + L"\\lance-" + std::to_wstring(dpi) + L"dpi-found.png");

  // Tab reaches the enabled "Run"; the mouse wheel over "Vers." then starts a search, which
  // disables "Run" for its time: the focus goes to the version list instead of nowhere, so the
  // arrows and Enter go on working.
  PressKey(window, VK_TAB);
  EXPECT_TRUE(WaitUntil([&] { return FocusOf(window) == versions; })) << "Tab goes to the version list";
  PressKey(window, VK_TAB);
  EXPECT_TRUE(WaitUntil([&] { return FocusOf(window) == run; })) << "Tab reaches the enabled Run";
  RECT versionsRect{};
  GetWindowRect(versions, &versionsRect);
  PostMessageW(versions, WM_MOUSEWHEEL, MAKEWPARAM(0, static_cast<WORD>(-WHEEL_DELTA)),
               MAKELPARAM(versionsRect.left + 4, versionsRect.top + 4));
  EXPECT_TRUE(WaitUntil([&] { return Send(versions, CB_GETCURSEL) == 1 && IsWindowEnabled(run) != FALSE; }))
      << "the wheel chose V7.5 and its program was found";
  EXPECT_EQ(FocusOf(window), versions) << "the focus went to the version list";
  PressKey(window, VK_UP);
  EXPECT_TRUE(WaitUntil([&] { return Send(versions, CB_GETCURSEL) == 0 && Joined(ListLines(list)) == expected; }))
      << "Up arrow in the version list chose V7.4 again";

  // Enter presses the default button: the program starts and the launcher ends with code 0.
  // The shell waits for the started program to settle before the launcher may end.
  PressKey(window, VK_RETURN);
  const std::optional<DWORD> code = launcher.WaitForExit(kStartTimeoutMs);
  ASSERT_TRUE(code.has_value()) << "Enter ran the program and ended the launcher";
  EXPECT_EQ(*code, 0u);
  std::string line;
  WaitUntil([&] { return (line = ReadRecord(record)).find('\n') != std::string::npos; }, kStartTimeoutMs);
  EXPECT_EQ(line.substr(0, line.find('\t')), Narrow(expected)) << "the program started";
}

// ---------------------------------------------------------------------------------------------
// The launcher window in this process, moved between screens of different DPI.

// What the system suggests with WM_DPICHANGED where it does not ask the window first: the whole
// window rectangle scaled, its top-left corner kept.
RECT ScaledRect(HWND window, int fromDpi, int toDpi) {
  RECT rect{};
  GetWindowRect(window, &rect);
  const int width = MulDiv(rect.right - rect.left, toDpi, fromDpi);
  const int height = MulDiv(rect.bottom - rect.top, toDpi, fromDpi);
  return {rect.left, rect.top, rect.left + width, rect.top + height};
}

// Where the system asks with WM_GETDPISCALEDSIZE first, the window's answer is the size it
// suggests; its top-left corner is kept here. Nothing when the window leaves the size to the system.
std::optional<RECT> AnsweredRect(HWND window, int toDpi) {
  RECT rect{};
  GetWindowRect(window, &rect);
  SIZE size{rect.right - rect.left, rect.bottom - rect.top};
  if (SendMessageW(window, WM_GETDPISCALEDSIZE, static_cast<WPARAM>(toDpi), reinterpret_cast<LPARAM>(&size)) == FALSE) {
    return std::nullopt;
  }
  return RECT{rect.left, rect.top, rect.left + size.cx, rect.top + size.cy};
}

// 96 -> 144 -> 192 -> 96, one WM_DPICHANGED at a time, the layout checked after each.
void ScaleThroughDpiChanges(HWND window, bool asked) {
  ASSERT_NE(window, nullptr);
  // A message sent by hand does not change the DPI the system draws the frame at: the frame has
  // the metrics of the window's own DPI only.
  const int ownDpi = WindowDpi(window) > 0 ? WindowDpi(window) : 96;
  int dpi = ownDpi;
  CheckLayout(window, dpi);
  for (const int next : {144, 192, 96}) {
    const std::optional<RECT> answered = asked ? AnsweredRect(window, next) : std::nullopt;
    if (asked) {
      ASSERT_TRUE(answered.has_value()) << "the window answers the size for " << next << " dpi";
    }
    RECT suggested = asked ? *answered : ScaledRect(window, dpi, next);
    // As the system sends it: both DPI halves of wParam, the rectangle in lParam, synchronously.
    SendMessageW(window, WM_DPICHANGED, MAKEWPARAM(next, next), reinterpret_cast<LPARAM>(&suggested));
    dpi = next;
    CheckLayout(window, dpi);
    RECT frame{};
    GetWindowRect(window, &frame);
    EXPECT_EQ(frame.left, suggested.left) << "stays where the system put it, at " << dpi << " dpi";
    EXPECT_EQ(frame.top, suggested.top) << "stays where the system put it, at " << dpi << " dpi";
    // The answered size is right the first time: the window keeps the rectangle it was given.
    if (asked && dpi == ownDpi) {
      EXPECT_EQ(ToLayoutRect(frame), ToLayoutRect(suggested)) << "keeps the answered size at " << dpi << " dpi";
    }
  }
}

// A launcher window in this process, scaled through DPI changes.
void ScaleNewWindowThroughDpiChanges(bool asked) {
  {
    LanceWindow lance(GetModuleHandleW(nullptr));
    lance.Create();
    ScaleThroughDpiChanges(lance.Handle(), asked);
  }
  // Destroying the window posted the quit message of the launcher's loop; this thread has none.
  MSG quit;
  while (PeekMessageW(&quit, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE)) {
  }
}

}  // namespace

TEST(LanceWindowInProcess, DpiChangesKeepTheScaledClientAreaAndTheBottomDock) {
  ScaleNewWindowThroughDpiChanges(false);
}

TEST(LanceWindowInProcess, AnsweredDpiScaledSizeIsRightTheFirstTime) { ScaleNewWindowThroughDpiChanges(true); }

TEST(LanceWindow, At96DpiLaysOutAndRunsTheFoundProgramOnEnter) {
  RunLauncherAt(96, Finish::EnterRunsProgram);
  EXPECT_EQ(UnansweredMessages(), 0) << "messages the launcher did not answer";
}

TEST(LanceWindow, At144DpiScalesEverythingAndClosesOnEscape) {
  RunLauncherAt(144, Finish::EscapeCloses);
  EXPECT_EQ(UnansweredMessages(), 0) << "messages the launcher did not answer";
}

int main(int argc, char** argv) {
  // Coordinates of the launcher's windows come back unscaled only to a DPI-aware caller.
  using SetProcessDpiAwarenessContextFn = BOOL(WINAPI*)(HANDLE);
  const auto setAwareness = reinterpret_cast<SetProcessDpiAwarenessContextFn>(
      reinterpret_cast<void*>(GetProcAddress(GetModuleHandleW(L"user32.dll"), "SetProcessDpiAwarenessContext")));
  if (setAwareness == nullptr || !setAwareness(reinterpret_cast<HANDLE>(static_cast<INT_PTR>(-4))))
    SetProcessDPIAware();
  CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
  testing::InitGoogleTest(&argc, argv);
  const int result = RUN_ALL_TESTS();
  CoUninitialize();
  return result;
}
