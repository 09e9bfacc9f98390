// The window picture of the real launcher, read from its window at this session's density,
// against the same picture scaled from the full asset at run time in this process: the pictures
// the build embeds for the common densities must show what the asset scales to.
#include <windows.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "base/HandlesWin32.h"
#include "base/Text.h"
#include "base/TextWin32.h"
#include "launcher/ControlIds.h"
#include "launcher/win32/GdiHandles.h"
#include "launcher/win32/WindowPicture.h"
#include "resources/ResourceIds.h"
#include "tests/launcher/win32/LauncherProcess.h"
#include "tests/launcher/win32/WindowDriver.h"

namespace {

// Both paths give the same premultiplied pixels (the build's scaler and the launcher's do the
// same arithmetic), blended over the same window colour by AlphaBlend. What may still differ is
// the rounding of that blend, done by the display driver for the window and by GDI for the memory
// bitmap here: one step per channel, two at most. A picture that is misplaced, scaled from the
// wrong size or density, or not premultiplied is off by tens.
constexpr int kTolerance = 2;

std::wstring DemoFolder() { return WindowsPath(ToWide(FromUtf8(LANCE_DEMO_DIR))); }

int SessionDpi() {
  const WindowDc screen(nullptr);
  return GetDeviceCaps(screen.Get(), LOGPIXELSY);
}

// 32-bit pixels (B, G, R, unused), top row first, of a DIB section of its own.
class Pixels {
 public:
  Pixels(int width, int height) : width_(width), dc_(CreateCompatibleDC(nullptr)) {
    BITMAPINFO info{};
    info.bmiHeader = {sizeof(info.bmiHeader), width, -height, 1, 32, BI_RGB, 0, 0, 0, 0, 0};
    bitmap_.Reset(CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &bits_, nullptr, 0));
    if (dc_ && bitmap_) selected_ = SelectObject(dc_.Get(), bitmap_.Get());
  }
  ~Pixels() {
    if (selected_ != nullptr) SelectObject(dc_.Get(), selected_);
  }
  Pixels(const Pixels&) = delete;
  Pixels& operator=(const Pixels&) = delete;

  bool Valid() const { return bits_ != nullptr && selected_ != nullptr; }
  HDC Dc() const { return dc_.Get(); }
  const std::uint8_t* At(int x, int y) const {
    return static_cast<const std::uint8_t*>(bits_) + (static_cast<std::size_t>(y) * width_ + x) * 4;
  }

 private:
  int width_;
  UniqueMemoryDc dc_;
  UniqueBitmap bitmap_;
  void* bits_ = nullptr;
  HGDIOBJ selected_ = nullptr;
};

struct Difference {
  int largest = 0;      // per channel
  int beyond = 0;       // pixels off by more than the tolerance
  POINT first{-1, -1};  // the first of them
};

Difference Compare(const Pixels& shown, const Pixels& expected, int width, int height) {
  Difference difference;
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      int largest = 0;
      for (int c = 0; c < 3; ++c) largest = std::max(largest, std::abs(shown.At(x, y)[c] - expected.At(x, y)[c]));
      difference.largest = std::max(difference.largest, largest);
      if (largest > kTolerance && difference.beyond++ == 0) difference.first = {x, y};
    }
  }
  return difference;
}

}  // namespace

TEST(WindowPicture, EmbeddedPictureShowsWhatTheAssetScalesTo) {
  const int dpi = SessionDpi();
  if (dpi != 96 && dpi != 144) GTEST_SKIP() << "this session runs at " << dpi << " dpi";
  const std::wstring exe = DemoFolder() + L"\\PanelLauncher.exe";

  // The expected picture: the full asset of the same program, scaled here at run time.
  const UniqueModule module(
      LoadLibraryExW(exe.c_str(), nullptr, LOAD_LIBRARY_AS_DATAFILE | LOAD_LIBRARY_AS_IMAGE_RESOURCE));
  ASSERT_TRUE(module) << "cannot open " << Narrow(exe);
  ASSERT_NE(FindResourceW(module.Get(), MAKEINTRESOURCEW(IDR_WINDOW_PICTURE_AT_DPI + dpi), MAKEINTRESOURCEW(10)),
            nullptr)
      << "no picture embedded for " << dpi << " dpi: the window would scale the asset itself";

  LauncherProcess launcher(exe, DemoFolder());
  ASSERT_TRUE(launcher.Started()) << Narrow(exe) << ": error " << launcher.StartError();
  HWND window = launcher.WaitForWindow(kLanceWindowClass, kStartTimeoutMs);
  ASSERT_NE(window, nullptr) << "the launcher's window did not appear";
  HWND image = GetDlgItem(window, kIdImage1);
  ASSERT_NE(image, nullptr);
  RECT rect{};
  GetClientRect(image, &rect);
  MapWindowPoints(image, window, reinterpret_cast<POINT*>(&rect), 2);
  const int width = rect.right - rect.left;
  const int height = rect.bottom - rect.top;
  ASSERT_GT(width, 0);
  ASSERT_GT(height, 0);

  WindowPicture picture(module.Get(), IDR_WINDOW_PICTURE, IDR_WINDOW_PICTURE_AT_DPI);
  ASSERT_TRUE(picture.RenderFromAsset(width, height)) << "the asset could not be decoded and scaled";
  Pixels expected(width, height);
  ASSERT_TRUE(expected.Valid());
  const RECT whole{0, 0, width, height};
  picture.Draw(expected.Dc(), whole);
  GdiFlush();

  // The window paints on its own thread and the display shows it a moment later: read its own
  // pixels until they are the expected picture, or the time is up.
  Pixels shown(width, height);
  ASSERT_TRUE(shown.Valid());
  Difference difference;
  const bool same = WaitUntil([&] {
    Send(window, WM_NULL);
    const WindowDc dc(window);
    if (dc.Get() == nullptr || !BitBlt(shown.Dc(), 0, 0, width, height, dc.Get(), rect.left, rect.top, SRCCOPY)) {
      return false;
    }
    GdiFlush();
    difference = Compare(shown, expected, width, height);
    return difference.beyond == 0;
  });
  std::printf("%dx%d picture at %d dpi: largest difference %d per channel\n", width, height, dpi, difference.largest);
  EXPECT_TRUE(same) << difference.beyond << " pixel(s) differ by more than " << kTolerance
                    << " per channel from the asset scaled at run time, the first at (" << difference.first.x << ","
                    << difference.first.y << "); the largest difference is " << difference.largest;
}
