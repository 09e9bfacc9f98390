// Starts the launcher and the bare window in turn and times each from process start until its
// window is shown with its first paint done, read from the window's own pixels:
//   bench_startup RUNS LAUNCHER_EXE LAUNCHER_FOLDER BARE_EXE
// For the launcher "painted" means the picture, both lists, the path list and "Run" drawn; for
// the bare window its background. One line per start on stderr, then one line of name=value pairs.
#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include "launcher/ControlIds.h"

namespace {

constexpr COLORREF kListColour = RGB(0xE4, 0xE4, 0xE4);
constexpr DWORD kGiveUpMs = 60000;

struct Subject {
  const wchar_t* name;
  std::wstring exe;
  std::wstring folder;
  const wchar_t* className;
  // Whether the window is painted; with `report`, what was seen, on stderr.
  std::function<bool(HWND, bool)> painted;
};

struct FindData {
  DWORD processId;
  const wchar_t* className;
  HWND found;
};

BOOL CALLBACK FindVisible(HWND window, LPARAM data) {
  auto& find = *reinterpret_cast<FindData*>(data);
  DWORD owner = 0;
  GetWindowThreadProcessId(window, &owner);
  wchar_t name[64] = {};
  GetClassNameW(window, name, 64);
  if (owner == find.processId && IsWindowVisible(window) && wcscmp(name, find.className) == 0) {
    find.found = window;
    return FALSE;
  }
  return TRUE;
}

// A pixel of `window`'s client area through its own device context, or CLR_INVALID.
COLORREF PixelOf(HWND window, POINT at) {
  HDC dc = GetDC(window);
  if (dc == nullptr) return CLR_INVALID;
  const COLORREF colour = GetPixel(dc, at.x, at.y);
  ReleaseDC(window, dc);
  return colour;
}

// Whether `control`'s area of `window` shows a light face with something darker drawn on it (its
// text), read through the window's device context. A surface not yet painted is uniform.
bool ShowsTextOnFace(HWND window, HWND control) {
  RECT rect{};
  GetClientRect(control, &rect);
  MapWindowPoints(control, window, reinterpret_cast<POINT*>(&rect), 2);
  const int width = rect.right - rect.left;
  const int height = rect.bottom - rect.top;
  if (width <= 0 || height <= 0) return false;
  BITMAPINFO info{};
  info.bmiHeader = {sizeof(info.bmiHeader), width, -height, 1, 32, BI_RGB, 0, 0, 0, 0, 0};
  void* bits = nullptr;
  HDC dc = GetDC(window);
  HDC memory = CreateCompatibleDC(dc);
  HBITMAP bitmap = CreateDIBSection(dc, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
  int darkest = 3 * 255;
  int lightest = 0;
  if (dc != nullptr && memory != nullptr && bitmap != nullptr && bits != nullptr) {
    HGDIOBJ previous = SelectObject(memory, bitmap);
    BitBlt(memory, 0, 0, width, height, dc, rect.left, rect.top, SRCCOPY);
    GdiFlush();
    const auto* pixels = static_cast<const unsigned char*>(bits);  // B, G, R, unused
    const size_t count = static_cast<size_t>(width) * static_cast<size_t>(height);
    for (size_t i = 0; i < count; ++i) {
      const unsigned char* pixel = pixels + 4 * i;
      const int sum = pixel[0] + pixel[1] + pixel[2];
      darkest = std::min(darkest, sum);
      lightest = std::max(lightest, sum);
    }
    SelectObject(memory, previous);
  }
  if (bitmap != nullptr) DeleteObject(bitmap);
  if (memory != nullptr) DeleteDC(memory);
  if (dc != nullptr) ReleaseDC(window, dc);
  return lightest >= 3 * 0xC0 && lightest - darkest >= 3 * 0x30;
}

// A point of `control` (its own client coordinates) in `window`'s client coordinates.
POINT InWindow(HWND window, HWND control, int x, int y) {
  POINT point{x, y};
  MapWindowPoints(control, window, &point, 1);
  return point;
}

bool LauncherPainted(HWND window, bool report) {
  auto control = [window](int id) {
    HWND found = GetDlgItem(window, id);
    RECT rect{};
    if (found != nullptr) GetClientRect(found, &rect);
    return std::make_pair(found, rect);
  };
  const auto [image, imageRect] = control(kIdImage1);
  const auto [model, modelRect] = control(kIdComboBoxModel);
  const auto [version, versionRect] = control(kIdComboBoxVersion);
  const auto [path, pathRect] = control(kIdListBox1);
  HWND run = GetDlgItem(window, kIdButtonLancer);
  if (image == nullptr || model == nullptr || version == nullptr || path == nullptr || run == nullptr) return false;
  const COLORREF top = PixelOf(window, InWindow(window, image, imageRect.right / 2, 4));
  bool painted = top != CLR_INVALID && GetBValue(top) > GetRValue(top) + 40;
  for (const auto& [list, rect] :
       {std::make_pair(model, modelRect), std::make_pair(version, versionRect), std::make_pair(path, pathRect)}) {
    const COLORREF field = PixelOf(window, InWindow(window, list, 4, rect.bottom / 2));
    painted = painted && field == kListColour;
    if (report) std::fprintf(stderr, "list %d: %06lx\n", GetDlgCtrlID(list), field);
  }
  const bool runDrawn = ShowsTextOnFace(window, run);
  if (report) std::fprintf(stderr, "picture top: %06lx, \"Run\" drawn: %d\n", top, runDrawn);
  return painted && runDrawn;
}

bool BarePainted(HWND window, bool report) {
  RECT rect{};
  GetClientRect(window, &rect);
  const COLORREF centre = PixelOf(window, {rect.right / 2, rect.bottom / 2});
  if (report) std::fprintf(stderr, "centre: %06lx\n", centre);
  return centre == GetSysColor(COLOR_BTNFACE);
}

double Seconds(LARGE_INTEGER from, LARGE_INTEGER to) {
  LARGE_INTEGER frequency;
  QueryPerformanceFrequency(&frequency);
  return static_cast<double>(to.QuadPart - from.QuadPart) / static_cast<double>(frequency.QuadPart);
}

// Milliseconds until the subject's window is shown and painted; negative when it never was.
double TimeOneStart(const Subject& subject) {
  std::wstring commandLine = L"\"" + subject.exe + L"\"";
  STARTUPINFOW startup{};
  startup.cb = sizeof(startup);
  PROCESS_INFORMATION info{};
  LARGE_INTEGER start;
  QueryPerformanceCounter(&start);
  if (!CreateProcessW(subject.exe.c_str(), commandLine.data(), nullptr, nullptr, FALSE, 0, nullptr,
                      subject.folder.c_str(), &startup, &info)) {
    std::fwprintf(stderr, L"cannot start %ls (error %lu)\n", subject.exe.c_str(), GetLastError());
    return -1;
  }
  CloseHandle(info.hThread);
  double elapsed = -1;
  HWND window = nullptr;
  for (;;) {
    LARGE_INTEGER now;
    QueryPerformanceCounter(&now);
    if (Seconds(start, now) * 1000 > kGiveUpMs || WaitForSingleObject(info.hProcess, 0) == WAIT_OBJECT_0) break;
    if (window == nullptr) {
      FindData find{info.dwProcessId, subject.className, nullptr};
      EnumWindows(FindVisible, reinterpret_cast<LPARAM>(&find));
      window = find.found;
    }
    // Shown is not painted: the window's thread must have come back to its message loop (a
    // message round trip) and the pixels must be there.
    DWORD_PTR ignored = 0;
    if (window != nullptr && SendMessageTimeoutW(window, WM_NULL, 0, 0, SMTO_NORMAL, 1000, &ignored) != 0 &&
        subject.painted(window, false)) {
      QueryPerformanceCounter(&now);
      elapsed = Seconds(start, now) * 1000;
      break;
    }
    Sleep(1);
  }
  if (elapsed < 0) {
    if (window == nullptr) std::fprintf(stderr, "no visible window\n");
    if (window != nullptr) subject.painted(window, true);
  }
  if (window != nullptr) PostMessageW(window, WM_CLOSE, 0, 0);
  if (WaitForSingleObject(info.hProcess, 10000) != WAIT_OBJECT_0) {
    TerminateProcess(info.hProcess, 1);
    WaitForSingleObject(info.hProcess, 10000);
  }
  CloseHandle(info.hProcess);
  return elapsed;
}

double Median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  const size_t n = values.size();
  return n % 2 == 1 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
  if (argc != 5) {
    std::fprintf(stderr, "usage: bench_startup RUNS LAUNCHER_EXE LAUNCHER_FOLDER BARE_EXE\n");
    return 2;
  }
  const int runs = std::max(1, _wtoi(argv[1]));
  std::wstring bareFolder = argv[4];
  bareFolder.erase(bareFolder.find_last_of(L"\\/") + 1);
  Subject subjects[] = {{L"launcher", argv[2], argv[3], kLanceWindowClass, LauncherPainted},
                        {L"bare", argv[4], bareFolder, L"BareWindow", BarePainted}};
  std::vector<double> times[2];
  // Start 0 of each is not counted: it brings the files into the cache.
  for (int run = 0; run <= runs; ++run) {
    for (int which = 0; which < 2; ++which) {
      const double ms = TimeOneStart(subjects[which]);
      if (ms < 0) {
        std::fwprintf(stderr, L"%ls: no painted window\n", subjects[which].name);
        return 1;
      }
      std::fwprintf(stderr, L"%ls run %d: %.1f ms%ls\n", subjects[which].name, run, ms, run == 0 ? L" (warm-up)" : L"");
      if (run > 0) times[which].push_back(ms);
    }
  }
  const double launcher = Median(times[0]);
  const double bare = Median(times[1]);
  std::printf("runs=%d launcher_ms=%.1f bare_ms=%.1f ratio=%.2f\n", runs, launcher, bare, launcher / bare);
  return 0;
}
