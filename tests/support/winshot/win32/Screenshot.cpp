#include "tests/support/winshot/win32/Screenshot.h"

#include <wincodec.h>

#include "base/HandlesWin32.h"
#include "base/UniqueCom.h"
#include "launcher/win32/GdiHandles.h"

#include <utility>
#include <vector>

namespace {

std::wstring Reason(const wchar_t* what, HRESULT hr) {
  wchar_t code[16];
  wsprintfW(code, L"0x%08X", static_cast<unsigned>(hr));
  return std::wstring(what) + L" failed (" + code + L")";
}

bool Fail(std::wstring& error, const wchar_t* what, HRESULT hr) {
  error = Reason(what, hr);
  return false;
}

}  // namespace

void WaitUntilOnScreen(HWND window) noexcept {
  // Idle means every message so far, paint included, has been handled.
  DWORD owner = 0;
  GetWindowThreadProcessId(window, &owner);
  const UniqueKernelHandle process(OpenProcess(SYNCHRONIZE | PROCESS_QUERY_INFORMATION, FALSE, owner));
  if (process) WaitForInputIdle(process.Get(), 30000);
  DWORD_PTR ignored = 0;
  SendMessageTimeoutW(window, WM_NULL, 0, 0, SMTO_ABORTIFHUNG, 30000, &ignored);
  RedrawWindow(window, nullptr, nullptr, RDW_INVALIDATE | RDW_ALLCHILDREN | RDW_UPDATENOW | RDW_FRAME);
  SendMessageTimeoutW(window, WM_NULL, 0, 0, SMTO_ABORTIFHUNG, 30000, &ignored);
  // Nothing tells when the display server has shown what was painted; the picture is for people
  // to look at and no test result depends on it, so a pause does.
  Sleep(1500);
}

bool SaveWindowPng(HWND window, const std::wstring& path, std::wstring& error) noexcept {
  RECT rect{};
  if (!GetWindowRect(window, &rect)) {
    error = L"the window is gone";
    return false;
  }
  const int width = rect.right - rect.left;
  const int height = rect.bottom - rect.top;
  if (width <= 0 || height <= 0) {
    error = L"the window has no size";
    return false;
  }

  // The screen's pixels: the window shows there as the user sees it, children and all.
  std::vector<BYTE> pixels(static_cast<size_t>(width) * static_cast<size_t>(height) * 4);
  const WindowDc screen(nullptr);
  const UniqueMemoryDc memory(CreateCompatibleDC(screen.Get()));
  BITMAPINFO info{};
  info.bmiHeader.biSize = sizeof(info.bmiHeader);
  info.bmiHeader.biWidth = width;
  info.bmiHeader.biHeight = -height;
  info.bmiHeader.biPlanes = 1;
  info.bmiHeader.biBitCount = 32;
  info.bmiHeader.biCompression = BI_RGB;
  void* bits = nullptr;
  const UniqueBitmap bitmap(CreateDIBSection(screen.Get(), &info, DIB_RGB_COLORS, &bits, nullptr, 0));
  bool copied = false;
  if (memory && bitmap && bits != nullptr) {
    const SelectedObject selected(memory.Get(), bitmap.Get());
    // Reading the screen back can fail for a moment (a display driver restarting under a busy
    // wine); try again, then let the window paint itself into our bitmap instead.
    for (int attempt = 0; attempt < 3 && !copied; ++attempt) {
      if (attempt > 0) Sleep(1000);
      copied =
          BitBlt(memory.Get(), 0, 0, width, height, screen.Get(), rect.left, rect.top, SRCCOPY | CAPTUREBLT) != FALSE;
    }
    if (!copied) copied = PrintWindow(window, memory.Get(), 0) != FALSE;
    GdiFlush();
    if (copied) memcpy(pixels.data(), bits, pixels.size());
  }
  if (!copied) {
    error = L"copying the screen failed";
    return false;
  }
  for (size_t i = 3; i < pixels.size(); i += 4) pixels[i] = 0xFF;  // the screen has no alpha

  UniqueCom<IWICImagingFactory> factory;
  HRESULT hr = CoCreateInstance(CLSID_WICImagingFactory, nullptr, CLSCTX_INPROC_SERVER, IID_IWICImagingFactory,
                                reinterpret_cast<void**>(factory.Put()));
  if (FAILED(hr)) return Fail(error, L"creating the WIC factory", hr);
  UniqueCom<IWICBitmap> source;
  const UINT stride = static_cast<UINT>(width) * 4;
  hr =
      factory->CreateBitmapFromMemory(static_cast<UINT>(width), static_cast<UINT>(height), GUID_WICPixelFormat32bppBGRA,
                                      stride, static_cast<UINT>(pixels.size()), pixels.data(), source.Put());
  if (FAILED(hr)) return Fail(error, L"wrapping the pixels", hr);
  UniqueCom<IWICStream> stream;
  hr = factory->CreateStream(stream.Put());
  if (SUCCEEDED(hr)) hr = stream->InitializeFromFilename(path.c_str(), GENERIC_WRITE);
  if (FAILED(hr)) return Fail(error, L"opening the output file", hr);
  UniqueCom<IWICBitmapEncoder> encoder;
  hr = factory->CreateEncoder(GUID_ContainerFormatPng, nullptr, encoder.Put());
  if (SUCCEEDED(hr)) hr = encoder->Initialize(stream.Get(), WICBitmapEncoderNoCache);
  UniqueCom<IWICBitmapFrameEncode> frame;
  if (SUCCEEDED(hr)) hr = encoder->CreateNewFrame(frame.Put(), nullptr);
  if (SUCCEEDED(hr)) hr = frame->Initialize(nullptr);
  if (SUCCEEDED(hr)) hr = frame->SetSize(static_cast<UINT>(width), static_cast<UINT>(height));
  WICPixelFormatGUID format = GUID_WICPixelFormat32bppBGRA;
  if (SUCCEEDED(hr)) hr = frame->SetPixelFormat(&format);
  // WriteSource converts when the encoder settled on another pixel format.
  if (SUCCEEDED(hr)) hr = frame->WriteSource(source.Get(), nullptr);
  if (SUCCEEDED(hr)) hr = frame->Commit();
  if (SUCCEEDED(hr)) hr = encoder->Commit();
  if (FAILED(hr)) return Fail(error, L"encoding the PNG", hr);
  return true;
}
