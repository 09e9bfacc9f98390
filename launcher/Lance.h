#pragma once
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "catalogue/CatalogueHost.h"
#include "catalogue/Ini.h"
#include "launcher/Controls.h"
#include "launcher/FolderListing.h"
#include "launcher/ListingCache.h"
#include "launcher/ProgramStarter.h"
#include "versioninfo/VersionData.h"
#include "versioninfo/VersionSource.h"

inline constexpr char16_t kCaption[] = u"Korvel Ostrane Software";
inline constexpr char16_t kCaptionNotFound[] = u"Korvel Software (File not found)";

// The controls and services the handlers act on: the real window's, or in-memory ones in tests.
struct LauncherControls {
  ComboBoxControl& ComboBoxModel;
  ComboBoxControl& ComboBoxVersion;
  ListBoxControl& ListBox1;
  ButtonControl& Button_lancer;
  CaptionControl& Caption;
  FolderListing& FL;
  ProgramStarter& Starter;
  CursorControl& Cursor;
};

// The launcher window's state and handlers. The window procedure only translates messages into
// these calls.
class TLance {
 public:
  TLance(LauncherControls controls, CatalogueHost& host, VersionSource& versionInfo);

  void FormCreate();
  void ComboBoxModelChange(ComboBoxControl& Sender);
  std::u16string FileVersion(const std::u16string& FileName);
  TEXEVersionData GetEXEVersionData(const std::u16string& FileName);
  void ComboBoxVersionChange(ComboBoxControl& Sender);
  void Button_lancerClick();

  std::u16string ExePrg;  // the program last examined; "Run" starts it

 private:
  std::u16string PanelsFolder();
  void DisableRun();
  // The programs of the panels folder; nothing when it cannot be listed (it is missing, say).
  std::optional<std::vector<std::u16string>> ListPanels(const std::u16string& folder);

  LauncherControls c_;
  CatalogueHost& host_;
  VersionSource& versionInfo_;
  ListingCache listings_;  // what the hidden file list remembers between searches
};

// Program-wide state, one each for the life of the process.
extern std::unique_ptr<TIni> Ini;
