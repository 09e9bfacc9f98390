#pragma once
// The window picture: a PNG kept as RCDATA, decoded with WIC, scaled with good filtering to the
// control's size and drawn with its alpha over the window colour.
#include <windows.h>

#include <wincodec.h>

#include "launcher/win32/GdiHandles.h"

class WindowPicture {
 public:
  // The bytes stay in the loaded module; nothing is decoded yet.
  WindowPicture(HINSTANCE instance, int resourceId) noexcept;

  // Decodes and scales the picture to width x height. False (and a blank picture) on failure:
  // a missing picture must not keep the launcher from working.
  bool Render(int width, int height) noexcept;

  // Fills `rect` with the button-face colour and blends the rendered picture over it.
  void Draw(HDC dc, const RECT& rect) const noexcept;

  int Width() const noexcept { return width_; }
  int Height() const noexcept { return height_; }

 private:
  HRESULT Scale(int width, int height, void* bits) noexcept;

  const BYTE* data_ = nullptr;
  DWORD size_ = 0;
  ComPtr<IWICImagingFactory> factory_;
  UniqueBitmap bitmap_;
  int width_ = 0;
  int height_ = 0;
};
