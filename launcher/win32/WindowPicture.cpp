/*
 * Keeps one premultiplied 32-bit bitmap of the requested size and blends it over the button-face
 * colour. Render first tries a BMP resource picked by dpi and, if that yields nothing, decodes the
 * full asset through WIC and scales it. Both paths end in Adopt, which sets the shared bitmap and
 * its size together, so Draw finds a complete picture or none. The WIC factory is created on the
 * first decode and kept until the destructor.
 */
#include "launcher/win32/WindowPicture.h"

#include <objbase.h>

#include <cstring>
#include <limits>

#include "base/SystemLibraryWin32.h"
#include "launcher/AreaScaling.h"

namespace {

// COM, for WIC, is loaded only when the asset has to be decoded: ole32 is not needed otherwise.
using CoInitializeExFn = HRESULT(WINAPI*)(LPVOID, DWORD);
using CoCreateInstanceFn = HRESULT(WINAPI*)(REFCLSID, LPUNKNOWN, DWORD, REFIID, LPVOID*);
using CoUninitializeFn = void(WINAPI*)();
template <typename Function>
Function Ole32(const char* name) noexcept {
  return SystemFunction<Function>(L"ole32.dll", name);
}

// The bytes of an RCDATA resource, which live as long as the module; nullptr when absent.
const BYTE* ResourceBytes(HINSTANCE instance, int id, DWORD& size) noexcept {
  // Cleared first, so a null return always comes with a size of 0.
  size = 0;
  HRSRC resource = FindResourceW(instance, MAKEINTRESOURCEW(id), MAKEINTRESOURCEW(10) /* RT_RCDATA */);
  if (resource == nullptr) return nullptr;
  HGLOBAL loaded = LoadResource(instance, resource);
  const auto* bytes = loaded != nullptr ? static_cast<const BYTE*>(LockResource(loaded)) : nullptr;
  if (bytes != nullptr) size = SizeofResource(instance, resource);
  return bytes;
}

// Built byte by byte because BMP fields are not aligned in the file. The bytes 36 00 00 00 (hex)
// give 54. The casts keep the shift by 24 out of the sign bit of an int.
std::uint32_t Le32(const BYTE* at) noexcept {
  return static_cast<std::uint32_t>(at[0]) | static_cast<std::uint32_t>(at[1]) << 8 |
         static_cast<std::uint32_t>(at[2]) << 16 | static_cast<std::uint32_t>(at[3]) << 24;
}

// The pixels of a BMP file as the build writes it (32-bit, top-down, uncompressed) when it is
// width x height; nullptr for anything else.
const BYTE* PrescaledPixels(const BYTE* file, DWORD size, int width, int height) noexcept {
  constexpr DWORD kHeaders = 14 + 40;  // BITMAPFILEHEADER, BITMAPINFOHEADER
  if (file == nullptr || size < kHeaders || file[0] != 'B' || file[1] != 'M') return nullptr;
  const BYTE* info = file + 14;
  const std::uint32_t pixelsAt = Le32(file + 10);
  const auto fileWidth = static_cast<std::int32_t>(Le32(info + 4));
  const auto fileHeight = static_cast<std::int32_t>(Le32(info + 8));
  const unsigned planes = info[12] | info[13] << 8;
  const unsigned bitCount = info[14] | info[15] << 8;
  // A negative height marks top-down rows: a picture 200 high must be stored as -200. Adopt copies
  // the rows in that order.
  if (Le32(info) != 40 || fileWidth != width || fileHeight != -height || planes != 1 || bitCount != 32 ||
      Le32(info + 16) != BI_RGB || pixelsAt < kHeaders) {
    return nullptr;
  }
  // The product is 64-bit so it cannot wrap at 32 bits, and the offset is compared first so that
  // size - pixelsAt cannot go below zero. A 100 x 50 picture at offset 54 needs a file of at least
  // 20054 bytes.
  const std::uint64_t bytes = static_cast<std::uint64_t>(width) * static_cast<std::uint64_t>(height) * 4;
  if (pixelsAt > size || bytes > size - pixelsAt) return nullptr;
  return file + pixelsAt;
}

}  // namespace

WindowPicture::WindowPicture(HINSTANCE instance, int assetId, int prescaledIdBase) noexcept
    : instance_(instance), prescaledIdBase_(prescaledIdBase) {
  data_ = ResourceBytes(instance, assetId, size_);
}

WindowPicture::~WindowPicture() {
  // Released by hand because members are destroyed only after this body, when COM would already be
  // shut down.
  factory_.Reset();
  if (comInitialised_) {
    const auto uninitialise = Ole32<CoUninitializeFn>("CoUninitialize");
    if (uninitialise != nullptr) uninitialise();
  }
}

bool WindowPicture::Render(int width, int height, int dpi) noexcept {
  return RenderPrescaled(width, height, dpi) || RenderFromAsset(width, height);
}

bool WindowPicture::RenderPrescaled(int width, int height, int dpi) noexcept {
  // Keeps the sum below from overflowing. With a base of 1000, 96 dpi looks up resource 1096.
  if (dpi <= 0 || dpi > std::numeric_limits<int>::max() - prescaledIdBase_) return false;
  DWORD size = 0;
  const BYTE* file = ResourceBytes(instance_, prescaledIdBase_ + dpi, size);
  const BYTE* pixels = PrescaledPixels(file, size, width, height);
  return pixels != nullptr && Adopt(width, height, pixels);
}

HRESULT WindowPicture::Decode(std::vector<std::uint8_t>& pixels, UINT& width, UINT& height) noexcept {
  // WIC is a COM object; this thread (the window's) is its apartment, entered only when needed.
  if (!comInitialised_) {
    const auto initialise = Ole32<CoInitializeExFn>("CoInitializeEx");
    if (initialise == nullptr) return E_NOTIMPL;
    const HRESULT hr = initialise(nullptr, COINIT_APARTMENTTHREADED | COINIT_DISABLE_OLE1DDE);
    // RPC_E_CHANGED_MODE means the thread already runs COM in another mode. COM is usable then,
    // but this object did not enter it, so the flag stays false and the destructor makes no
    // unmatched CoUninitialize call.
    if (FAILED(hr) && hr != RPC_E_CHANGED_MODE) return hr;
    comInitialised_ = SUCCEEDED(hr);
  }
  if (!factory_) {
    const auto createInstance = Ole32<CoCreateInstanceFn>("CoCreateInstance");
    if (createInstance == nullptr) return E_NOTIMPL;
    const HRESULT hr = createInstance(CLSID_WICImagingFactory, nullptr, CLSCTX_INPROC_SERVER, IID_IWICImagingFactory,
                                      reinterpret_cast<void**>(factory_.Put()));
    if (FAILED(hr)) return hr;
  }
  UniqueCom<IWICStream> stream;
  // From here hr carries the first failure to the end: each later step runs only while it still
  // holds success.
  HRESULT hr = factory_->CreateStream(stream.Put());
  // WIC takes a non-const pointer but only reads from it.
  if (SUCCEEDED(hr)) hr = stream->InitializeFromMemory(const_cast<BYTE*>(data_), size_);
  UniqueCom<IWICBitmapDecoder> decoder;
  if (SUCCEEDED(hr)) {
    hr = factory_->CreateDecoderFromStream(stream.Get(), nullptr, WICDecodeMetadataCacheOnDemand, decoder.Put());
  }
  UniqueCom<IWICBitmapFrameDecode> frame;
  if (SUCCEEDED(hr)) hr = decoder->GetFrame(0, frame.Put());
  // Straight alpha: the scaler premultiplies, exactly as the build's scaler does.
  UniqueCom<IWICFormatConverter> converter;
  if (SUCCEEDED(hr)) hr = factory_->CreateFormatConverter(converter.Put());
  if (SUCCEEDED(hr)) {
    hr = converter->Initialize(frame.Get(), GUID_WICPixelFormat32bppBGRA, WICBitmapDitherTypeNone, nullptr, 0.0,
                               WICBitmapPaletteTypeCustom);
  }
  if (SUCCEEDED(hr)) hr = converter->GetSize(&width, &height);
  // 0x4000 is 16384, so the largest image takes 16384 x 16384 x 4 bytes, or 1 GiB, which fits the
  // UINT arithmetic below.
  if (SUCCEEDED(hr) && (width == 0 || height == 0 || width > 0x4000 || height > 0x4000)) hr = E_FAIL;
  if (SUCCEEDED(hr)) {
    const UINT stride = width * 4;
    try {
      pixels.resize(static_cast<std::size_t>(stride) * height);
    } catch (...) {
      return E_OUTOFMEMORY;
    }
    hr = converter->CopyPixels(nullptr, stride, static_cast<UINT>(pixels.size()), pixels.data());
  }
  return hr;
}

bool WindowPicture::RenderFromAsset(int width, int height) noexcept {
  // The old picture goes first, so a failure further down leaves a blank one, not one of the
  // previous size.
  bitmap_.Reset();
  width_ = height_ = 0;
  if (data_ == nullptr || width <= 0 || height <= 0) return false;
  // Dividing tests width x height x 4 against the int limit without computing it. At a height of
  // 1000 the widest picture accepted is 536870.
  if (width > std::numeric_limits<int>::max() / 4 / height) return false;
  std::vector<std::uint8_t> source;
  UINT sourceWidth = 0;
  UINT sourceHeight = 0;
  if (FAILED(Decode(source, sourceWidth, sourceHeight))) return false;
  try {
    std::vector<std::uint8_t> scaled(static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 4);
    const PixelView view{source.data(), static_cast<int>(sourceWidth), static_cast<int>(sourceHeight),
                         static_cast<std::size_t>(sourceWidth) * 4};
    return ScaleByAreaAverage(view, width, height, scaled.data()) && Adopt(width, height, scaled.data());
  } catch (...) {
    return false;  // out of memory: no picture
  }
}

bool WindowPicture::Adopt(int width, int height, const std::uint8_t* pixels) noexcept {
  bitmap_.Reset();
  width_ = height_ = 0;
  // Repeated here because RenderPrescaled passes its sizes on unchecked.
  if (width <= 0 || height <= 0 || width > std::numeric_limits<int>::max() / 4 / height) return false;
  BITMAPINFO info{};
  info.bmiHeader.biSize = sizeof(info.bmiHeader);
  info.bmiHeader.biWidth = width;
  info.bmiHeader.biHeight = -height;  // top-down, as the pixels are
  info.bmiHeader.biPlanes = 1;
  info.bmiHeader.biBitCount = 32;
  info.bmiHeader.biCompression = BI_RGB;
  void* bits = nullptr;
  UniqueBitmap bitmap(CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &bits, nullptr, 0));
  if (!bitmap || bits == nullptr) return false;
  // Rows of 32-bit pixels need no padding, so one copy covers them all. The caller's buffer may go
  // away afterwards.
  std::memcpy(bits, pixels, static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 4);
  GdiFlush();
  // The members change only once nothing can fail any more.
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
  // Declared after the memory DC, so it is destroyed while that DC still exists.
  SelectedObject selected(memory.Get(), bitmap_.Get());
  // The constant 255 leaves opacity to each pixel's alpha, and AC_SRC_ALPHA expects premultiplied
  // colour. White at alpha 128 is stored as 128, and over a background of 240 gives 128 + 240 x
  // 127 / 255, about 248.
  const BLENDFUNCTION blend{AC_SRC_OVER, 0, 255, AC_SRC_ALPHA};
  // GdiAlphaBlend is gdi32's own: msimg32's AlphaBlend only forwards to it, and would be one more
  // DLL to load at start-up.
  GdiAlphaBlend(dc, rect.left, rect.top, rect.right - rect.left, rect.bottom - rect.top, memory.Get(), 0, 0, width_,
                height_, blend);
}
