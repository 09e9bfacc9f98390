#include "launcher/Lance.h"

#include "launcher/ProgramSearch.h"
#include "versioninfo/VersionReading.h"

TLance* Lance = nullptr;
std::unique_ptr<TIni> Ini;
TEXEVersionData TE;
std::optional<FixedFileInfo> PVerValue;

// Every handler runs to completion on the window's thread and nothing may leave it: the window
// procedure is the edge, and a throw there would end the program.

TLance::TLance(LauncherControls controls, CatalogueHost& host, VersionSource& versionInfo)
    : c_(controls), host_(host), versionInfo_(versionInfo), listings_(controls.FL) {}

std::u16string TLance::PanelsFolder() { return host_.ExecutableFolder() + kPanelsFolder; }

// A search can start while "Run" has the focus (the mouse wheel over "Vers." after Tab reached
// "Run"). Disabled with the focus, it would leave the window without a focused control, and Enter
// and the arrows would do nothing; so, as a dialog does, the focus goes to the version list first.
void TLance::DisableRun() {
  if (c_.Button_lancer.HasFocus()) c_.ComboBoxVersion.Focus();
  c_.Button_lancer.SetEnabled(false);
}

void TLance::FormCreate() {
  try {
    INIFILE = host_.ExecutableFolder() + FILE_INI;
    Ini = std::make_unique<TIni>(INIFILE, host_, versionInfo_);
    Ini->GetSys();
    for (const auto& model : Ini->Panel.Model) c_.ComboBoxModel.Add(model);
  } catch (...) {
    // The reader reports catalogue problems itself; anything else leaves an empty model list.
  }
}

void TLance::ComboBoxModelChange(ComboBoxControl& Sender) {
  try {
    c_.ListBox1.Clear();
    const std::u16string SysSelect = Sender.Text();
    if (Ini) Ini->Update(SysSelect);
    c_.ComboBoxVersion.Clear();
    if (Ini) {
      for (const auto& label : Ini->Panel.FirmVer) c_.ComboBoxVersion.Add(label);
    }
    if (c_.ComboBoxVersion.Count() > 0) c_.ComboBoxVersion.SetSelectedIndex(0);
    // Selecting from code raises no change event, so the search is started here.
    ComboBoxVersionChange(c_.ComboBoxVersion);
  } catch (...) {
  }
}

std::u16string TLance::FileVersion(const std::u16string& FileName) {
  return ::FileVersion(versionInfo_, FileName, u'v', &PVerValue);
}

TEXEVersionData TLance::GetEXEVersionData(const std::u16string& FileName) {
  return ::GetEXEVersionData(versionInfo_, FileName);
}

void TLance::ComboBoxVersionChange(ComboBoxControl& Sender) {
  enum class End { Found, NotFound, Silent };
  try {
    DisableRun();
    c_.ListBox1.Clear();
    const std::u16string LocalPath = PanelsFolder();
    const auto search = [&]() -> End {
      // Throws when the panels folder is missing.
      const auto names = listings_.ListExecutables(LocalPath);
      const int idx = Sender.SelectedIndex();
      if (!Ini) return End::NotFound;
      const auto& panel = Ini->Panel;
      // A catalogue whose lists differ in length ends the search without a word.
      if (idx >= static_cast<int>(panel.FirmVer.size())) return End::Silent;
      if (idx >= static_cast<int>(panel.SoftwName.size())) return End::Silent;
      if (idx >= static_cast<int>(panel.VerFile.size())) return End::Silent;
      if (idx < 0) return End::NotFound;

      const auto outcome = SearchProgram(versionInfo_, LocalPath, names, panel.SoftwName[idx],
                                         panel.VerFile[idx], false);
      if (!outcome.examined.empty()) {
        ExePrg = outcome.examined.back().path;
        TE = outcome.examined.back().data;
      }
      return outcome.hit ? End::Found : End::NotFound;
    };
    End end = End::NotFound;
    try {
      end = search();
    } catch (...) {
      end = End::NotFound;
    }
    if (end == End::Found) {
      c_.ListBox1.Add(ExePrg);
      c_.Button_lancer.SetEnabled(true);
      // A failed search before must not leave its verdict over a found program.
      c_.Caption.SetCaption(kCaption);
    } else if (end == End::NotFound) {
      c_.Caption.SetCaption(kCaptionNotFound);
    }
  } catch (...) {
  }
}

void TLance::Button_lancerClick() {
  try {
    if (ExePrg.empty()) return;
    // The working folder is given rather than inherited: the program must find its files
    // whatever folder the launcher happens to be in.
    c_.Starter.OpenAndExit(ExePrg, PanelsFolder());
  } catch (...) {
  }
}
