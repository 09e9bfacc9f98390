#pragma once
// A catalogue host for tests: the launcher's folder is a test's folder; messages are recorded,
// not shown.
#include <string>
#include <utility>
#include <vector>

#include "catalogue/CatalogueHost.h"

class RecordingHost final : public CatalogueHost {
 public:
  explicit RecordingHost(std::u16string folder) : folder_(std::move(folder)) {}
  std::u16string ExecutableFolder() override { return folder_; }
  void ShowMessage(const std::u16string& text) override { messages.push_back(text); }

  std::vector<std::u16string> messages;

 private:
  std::u16string folder_;
};
