#pragma once
// The window picture. The build embeds it already scaled to the control's size at the common
// densities, as 32-bit DIBs with premultiplied alpha, so the window copies it and draws it; at any
// other size it decodes the full asset (a PNG kept as RCDATA) with WIC and scales it by area
// averaging. Either way it is drawn with its alpha over the window colour.
#include <windows.h>

#include <cstdint>
#include <vector>

#include <wincodec.h>

#include "base/UniqueCom.h"
#include "launcher/win32/GdiHandles.h"

class WindowPicture {
 public:
  // `assetId`: the full picture; `prescaledIdBase` + dpi: the picture already scaled for that dpi.
  // The bytes stay in the loaded module; nothing is decoded yet.
  WindowPicture(HINSTANCE instance, int assetId, int prescaledIdBase) noexcept;
  ~WindowPicture();
  WindowPicture(const WindowPicture&) = delete;
  WindowPicture& operator=(const WindowPicture&) = delete;

  // Makes the picture width x height for a window at `dpi`: the embedded one made for that dpi
  // when it has that size, else RenderFromAsset. False (and a blank picture) on failure: a missing
  // picture must not keep the launcher from working.
  bool Render(int width, int height, int dpi) noexcept;
  // Decodes the full asset and scales it to width x height.
  bool RenderFromAsset(int width, int height) noexcept;

  // Fills `rect` with the button-face colour and blends the rendered picture over it.
  void Draw(HDC dc, const RECT& rect) const noexcept;

  int Width() const noexcept { return width_; }
  int Height() const noexcept { return height_; }

 private:
  bool RenderPrescaled(int width, int height, int dpi) noexcept;
  // Premultiplied BGRA pixels of width x height into a new bitmap, which becomes the picture.
  bool Adopt(int width, int height, const std::uint8_t* pixels) noexcept;
  HRESULT Decode(std::vector<std::uint8_t>& pixels, UINT& width, UINT& height) noexcept;

  HINSTANCE instance_;
  int prescaledIdBase_;
  const BYTE* data_ = nullptr;
  DWORD size_ = 0;
  bool comInitialised_ = false;
  UniqueCom<IWICImagingFactory> factory_;
  UniqueBitmap bitmap_;
  int width_ = 0;
  int height_ = 0;
};
