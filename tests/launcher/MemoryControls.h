#pragma once
#include <functional>
#include <string>
#include <vector>

#include "launcher/Controls.h"
#include "launcher/FolderListing.h"
#include "launcher/Lance.h"
#include "launcher/ProgramStarter.h"
#include "tests/support/RecordingHost.h"
#include "versioninfo/VersionSource.h"

// In-memory backends of the control layer. Like CB_SETCURSEL, nothing here raises an event: a test
// calls the handler itself, as the window procedure would for the user's choice.

// Which control of the window has the keyboard focus (nullptr: none), shared by its controls.
struct MemoryFocus {
  const void* owner = nullptr;
};

class MemoryComboBox : public ComboBoxControl {
 public:
  explicit MemoryComboBox(MemoryFocus& focus) : focus_(focus) {}
  void Clear() override {
    items.clear();
    selected = -1;
  }
  void Add(const std::u16string& item) override { items.push_back(item); }
  int Count() const override { return static_cast<int>(items.size()); }
  std::u16string Item(int index) const override {
    return index >= 0 && index < Count() ? items[static_cast<size_t>(index)] : std::u16string();
  }
  int SelectedIndex() const override { return selected; }
  // An index outside the items selects nothing, as CB_SETCURSEL does.
  void SetSelectedIndex(int index) override { selected = index >= 0 && index < Count() ? index : -1; }
  std::u16string Text() const override { return Item(selected); }
  void Focus() override { focus_.owner = this; }

  std::vector<std::u16string> items;
  int selected = -1;

 private:
  MemoryFocus& focus_;
};

class MemoryListBox : public ListBoxControl {
 public:
  void Clear() override { lines.clear(); }
  void Add(const std::u16string& line) override { lines.push_back(line); }
  int Count() const override { return static_cast<int>(lines.size()); }
  std::u16string Item(int index) const override {
    return index >= 0 && index < Count() ? lines[static_cast<size_t>(index)] : std::u16string();
  }

  std::vector<std::u16string> lines;
};

class MemoryButton : public ButtonControl {
 public:
  explicit MemoryButton(MemoryFocus& focus) : focus_(focus) {}
  void SetEnabled(bool value) override {
    enabled = value;
    // As EnableWindow: a disabled control loses the focus, and nothing else gets it.
    if (!enabled && HasFocus()) focus_.owner = nullptr;
  }
  bool IsEnabled() const override { return enabled; }
  bool HasFocus() const override { return focus_.owner == this; }

  bool enabled = false;  // "Run" starts disabled

 private:
  MemoryFocus& focus_;
};

class MemoryCaption : public CaptionControl {
 public:
  void SetCaption(const std::u16string& value) override { caption = value; }
  std::u16string Caption() const override { return caption; }

  std::u16string caption = kCaption;
};

// Remembers every cursor it was asked to show, the last one being the cursor shown now, and
// passes each on to `alsoOn` when a test gives a real backend.
class MemoryCursor : public CursorControl {
 public:
  void Show(CursorShape shape) override {
    shown.push_back(shape);
    if (alsoOn != nullptr) alsoOn->Show(shape);
  }
  CursorShape Current() const { return shown.empty() ? CursorShape::Arrow : shown.back(); }

  std::vector<CursorShape> shown;
  CursorControl* alsoOn = nullptr;
};

// Records the programs it is asked to start instead of ending the process.
class RecordingStarter : public ProgramStarter {
 public:
  struct Start {
    std::u16string file;
    std::u16string workingFolder;
  };
  void OpenAndExit(const std::u16string& file, const std::u16string& workingFolder) override {
    starts.push_back({file, workingFolder});
  }

  std::vector<Start> starts;
};

// The platform's version blocks, with a look at each read before it is made.
class WatchedVersionSource : public VersionSource {
 public:
  explicit WatchedVersionSource(VersionSource& inner) : inner_(inner) {}
  VersionBlockRead ReadVersionBlock(const std::u16string& file) override {
    if (beforeRead) beforeRead(file);
    return inner_.ReadVersionBlock(file);
  }

  std::function<void(const std::u16string&)> beforeRead;

 private:
  VersionSource& inner_;
};

// Counts how often the folder is really listed.
class CountingListing : public FolderListing {
 public:
  explicit CountingListing(FolderListing& inner) : inner_(inner) {}
  std::vector<std::u16string> ListExecutables(const std::u16string& folder) override {
    ++calls;
    return inner_.ListExecutables(folder);
  }

  int calls = 0;

 private:
  FolderListing& inner_;
};
