#pragma once
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "MemoryControls.h"
#include "launcher/Lance.h"
#include "tests/support/TempFolder.h"

// A launcher on an in-memory window, living in a fresh temporary folder laid out as beside the
// real executable: <folder>/Panel.ini and <folder>/panels/ holding copies of fixture programs.
class LauncherWorld {
 public:
  LauncherWorld();
  ~LauncherWorld();
  LauncherWorld(const LauncherWorld&) = delete;
  LauncherWorld& operator=(const LauncherWorld&) = delete;

  void WriteCatalogue(const std::string& text);
  // `fixture` names a program of the fixture folder; "#text" makes a file that is no program,
  // "/" a folder.
  void AddPanelFile(const std::string& name, const std::string& fixture);
  void RemovePanelsFolder();

  void Start() { lance.FormCreate(); }
  void ChooseModel(const std::u16string& model);
  void ChooseVersion(int index);

  std::u16string PanelsFolder() const;  // without trailing separator
  std::u16string PanelPath(const std::string& name) const;
  static std::filesystem::path FixturePath(const std::string& fixture);

  TempFolder folder;
  std::filesystem::path root;
  MemoryFocus focus;
  MemoryComboBox models{focus};
  MemoryComboBox versions{focus};
  MemoryListBox list;
  MemoryButton run{focus};
  MemoryCaption caption;
  RecordingStarter starter;
  std::unique_ptr<FolderListing> listing;
  std::unique_ptr<CountingListing> counting;
  std::unique_ptr<RecordingHost> host;
  std::unique_ptr<TLance> launcher;
  TLance& lance;
};
