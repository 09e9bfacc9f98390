#include "launcher/win32/WindowPicture.h"

#include <limits>

WindowPicture::WindowPicture(HINSTANCE instance, int resourceId) noexcept {
  HRSRC resource = FindResourceW(instance, MAKEINTRESOURCEW(resourceId), MAKEINTRESOURCEW(10) /* RT_RCDATA */);
  if (resource == nullptr) return;
  HGLOBAL loaded = LoadResource(instance, resource);
  if (loaded == nullptr) return;
  data_ = static_cast<const BYTE*>(LockResource(loaded));
  size_ = data_ != nullptr ? SizeofResource(instance, resource) : 0;
}

HRESULT WindowPicture::Scale(int width, int height, void* bits) noexcept {
  if (!factory_) {
    HRESULT hr = CoCreateInstance(CLSID_WICImagingFactory, nullptr, CLSCTX_INPROC_SERVER, IID_IWICImagingFactory,
                                  reinterpret_cast<void**>(factory_.Put()));
    if (FAILED(hr)) return hr;
  }
  ComPtr<IWICStream> stream;
  HRESULT hr = factory_.Get()->CreateStream(stream.Put());
  // WIC takes a non-const pointer but only reads from it.
  if (SUCCEEDED(hr)) hr = stream.Get()->InitializeFromMemory(const_cast<BYTE*>(data_), size_);
  ComPtr<IWICBitmapDecoder> decoder;
  if (SUCCEEDED(hr)) {
    hr = factory_.Get()->CreateDecoderFromStream(stream.Get(), nullptr, WICDecodeMetadataCacheOnDemand, decoder.Put());
  }
  ComPtr<IWICBitmapFrameDecode> frame;
  if (SUCCEEDED(hr)) hr = decoder.Get()->GetFrame(0, frame.Put());
  // Premultiply before scaling: filtering straight alpha would bleed dark fringes into
  // transparent edges.
  ComPtr<IWICFormatConverter> converter;
  if (SUCCEEDED(hr)) hr = factory_.Get()->CreateFormatConverter(converter.Put());
  if (SUCCEEDED(hr)) {
    hr = converter.Get()->Initialize(frame.Get(), GUID_WICPixelFormat32bppPBGRA, WICBitmapDitherTypeNone, nullptr, 0.0,
                                     WICBitmapPaletteTypeCustom);
  }
  ComPtr<IWICBitmapScaler> scaler;
  if (SUCCEEDED(hr)) hr = factory_.Get()->CreateBitmapScaler(scaler.Put());
  if (SUCCEEDED(hr)) {
    hr = scaler.Get()->Initialize(converter.Get(), static_cast<UINT>(width), static_cast<UINT>(height),
                                  WICBitmapInterpolationModeFant);
  }
  if (SUCCEEDED(hr)) {
    const UINT stride = static_cast<UINT>(width) * 4;
    hr = scaler.Get()->CopyPixels(nullptr, stride, stride * static_cast<UINT>(height), static_cast<BYTE*>(bits));
  }
  return hr;
}

bool WindowPicture::Render(int width, int height) noexcept {
  bitmap_.Reset();
  width_ = height_ = 0;
  if (data_ == nullptr || width <= 0 || height <= 0) return false;
  if (width > std::numeric_limits<int>::max() / 4 / height) return false;

  BITMAPINFO info{};
  info.bmiHeader.biSize = sizeof(info.bmiHeader);
  info.bmiHeader.biWidth = width;
  info.bmiHeader.biHeight = -height;  // top-down, as WIC writes rows
  info.bmiHeader.biPlanes = 1;
  info.bmiHeader.biBitCount = 32;
  info.bmiHeader.biCompression = BI_RGB;
  void* bits = nullptr;
  UniqueBitmap bitmap(CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &bits, nullptr, 0));
  if (!bitmap || bits == nullptr) return false;
  if (FAILED(Scale(width, height, bits))) return false;
  GdiFlush();
  bitmap_ = std::move(bitmap);
  width_ = width;
  height_ = height;
  return true;
}

void WindowPicture::Draw(HDC dc, const RECT& rect) const noexcept {
  FillRect(dc, &rect, GetSysColorBrush(COLOR_BTNFACE));
  if (!bitmap_) return;
  UniqueMemoryDc memory(CreateCompatibleDC(dc));
  if (!memory) return;
  SelectedObject selected(memory.Get(), bitmap_.Get());
  const BLENDFUNCTION blend{AC_SRC_OVER, 0, 255, AC_SRC_ALPHA};
  AlphaBlend(dc, rect.left, rect.top, rect.right - rect.left, rect.bottom - rect.top, memory.Get(), 0, 0, width_,
             height_, blend);
}
