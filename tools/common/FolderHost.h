#pragma once
#include <string>
#include <vector>

#include "catalogue/CatalogueHost.h"

// The catalogue reader looks beside the launcher's executable; for a tool, that is the launcher
// folder it works on. The messages the launcher would show are kept instead.
class FolderHost : public CatalogueHost {
 public:
  // `folder` with or without its trailing separator.
  explicit FolderHost(const std::u16string& folder);
  std::u16string ExecutableFolder() override { return folder_; }
  void ShowMessage(const std::u16string& text) override { messages.push_back(text); }

  std::vector<std::u16string> messages;

 private:
  std::u16string folder_;
};
