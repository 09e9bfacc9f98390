#pragma once
// Where the launcher lives and how it tells the user about the catalogue, on Windows.
#include <windows.h>

#include "catalogue/CatalogueHost.h"

class Win32CatalogueHost final : public CatalogueHost {
 public:
  // The folder of the running executable, with its trailing separator.
  std::u16string ExecutableFolder() override;
  // A modal box with one OK button, captioned with the application's title, owned by the window
  // once it is on screen.
  void ShowMessage(const std::u16string& text) override;

  void SetOwner(HWND owner) noexcept { owner_ = owner; }

  // The application's title: the executable's name without its extension.
  static std::u16string ApplicationTitle();

 private:
  HWND owner_ = nullptr;
};
