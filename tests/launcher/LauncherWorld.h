#pragma once
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "MemoryControls.h"
#include "launcher/Lance.h"
#include "tests/support/TempFolder.h"
#include "versioninfo/PlatformVersionSource.h"

// A launcher on an in-memory window, living in a fresh temporary folder laid out as beside the
// real executable: <folder>/Panel.ini and <folder>/panels/ holding copies of fixture programs.
// Given a length, the launcher's folder lies deeper, so that the panels folder's path has exactly
// that many characters.
class LauncherWorld {
 public:
  explicit LauncherWorld(size_t panelsFolderLength = 0);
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
  // `path` as files are made at it: on Windows through "\\?\", which takes a name such as COM1
  // as a file, and a path of any length.
  static std::filesystem::path Creatable(const std::filesystem::path& path);

  TempFolder folder;
  std::filesystem::path root;
  MemoryFocus focus;
  MemoryComboBox models{focus};
  MemoryComboBox versions{focus};
  MemoryListBox list;
  MemoryButton run{focus};
  MemoryCaption caption;
  RecordingStarter starter;
  MemoryCursor cursor;
  WatchedVersionSource versionSource{PlatformVersionSource()};
  std::unique_ptr<FolderListing> listing;
  std::unique_ptr<CountingListing> counting;
  std::unique_ptr<RecordingHost> host;
  std::unique_ptr<TLance> launcher;
  TLance& lance;
};
