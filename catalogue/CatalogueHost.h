#pragma once
#include <string>

// What the catalogue reader needs from its surroundings: where the launcher lives and how the
// user is told about the catalogue. The window build shows modal message boxes; tests record.
class CatalogueHost {
 public:
  virtual ~CatalogueHost() = default;
  // The launcher executable's folder, with its trailing path separator.
  virtual std::u16string ExecutableFolder() = 0;
  // ".Ini File not found!!" and "Ini file damaged!!": modal, one OK button.
  virtual void ShowMessage(const std::u16string& text) = 0;
};
