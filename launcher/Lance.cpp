#include "launcher/Lance.h"

#include "base/PlatformError.h"
#include "launcher/ProgramSearch.h"
#include "versioninfo/VersionReading.h"

std::unique_ptr<TIni> Ini;

// The handlers run on the window's thread. A failure they do not expect goes up to the window
// procedure, the one edge that lets nothing through to the system's code; FormCreate runs before
// the message loop, so it stops its own.

TLance::TLance(LauncherControls controls, CatalogueHost& host, VersionSource& versionInfo)
    : c_(controls), host_(host), versionInfo_(versionInfo), listings_(controls.FL) {}

std::u16string TLance::PanelsFolder() { return host_.ExecutableFolder() + kPanelsFolder; }

namespace {

// The wait cursor for as long as the search runs, the arrow again however it ends.
class WaitCursor {
 public:
  explicit WaitCursor(CursorControl& cursor) : cursor_(cursor) { cursor_.Show(CursorShape::Wait); }
  ~WaitCursor() { cursor_.Show(CursorShape::Arrow); }
  WaitCursor(const WaitCursor&) = delete;
  WaitCursor& operator=(const WaitCursor&) = delete;

 private:
  CursorControl& cursor_;
};

}  // namespace

// A search can start while "Run" has the focus (the mouse wheel over "Vers." after Tab reached
// "Run"). Disabled with the focus, it would leave the window without a focused control, and Enter
// and the arrows would do nothing; so, as a dialog does, the focus goes to the version list first.
void TLance::DisableRun() {
  if (c_.Button_lancer.HasFocus()) c_.ComboBoxVersion.Focus();
  c_.Button_lancer.SetEnabled(false);
}

void TLance::FormCreate() {
  try {
    Ini = std::make_unique<TIni>(CataloguePath(host_), host_, versionInfo_);
    Ini->GetSys();
    for (const auto& model : Ini->Panel.Model) c_.ComboBoxModel.Add(model);
  } catch (...) {
    // The reader reports catalogue problems itself; anything else leaves an empty model list.
  }
  // Said once, at start: every search of such a folder finds nothing.
  if (const std::u16string folder = PanelsFolder(); PanelsFolderTooLong(folder)) {
    host_.ShowMessage(PanelsFolderTooLongMessage(folder));
  }
}

void TLance::ComboBoxModelChange(ComboBoxControl& Sender) {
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
}

std::u16string TLance::FileVersion(const std::u16string& FileName) {
  return ::FileVersion(versionInfo_, FileName, u'v');
}

TEXEVersionData TLance::GetEXEVersionData(const std::u16string& FileName) {
  return ::GetEXEVersionData(versionInfo_, FileName);
}

std::optional<std::vector<std::u16string>> TLance::ListPanels(const std::u16string& folder) {
  // Windows cannot make a longer panels folder the current folder, so it cannot be searched.
  if (PanelsFolderTooLong(folder)) return std::nullopt;
  try {
    return listings_.ListExecutables(folder);
  } catch (const PlatformError&) {
    return std::nullopt;
  }
}

void TLance::ComboBoxVersionChange(ComboBoxControl& Sender) {
  const WaitCursor wait(c_.Cursor);
  DisableRun();
  c_.ListBox1.Clear();
  const std::u16string LocalPath = PanelsFolder();
  // Listed before the choice is looked at: the listing kept is that of the first search, whatever
  // was chosen then.
  const auto names = ListPanels(LocalPath);
  const int idx = Sender.SelectedIndex();
  if (!names || !Ini || idx < 0) {
    c_.Caption.SetCaption(kCaptionNotFound);
    return;
  }
  const auto pair = PairAt(Ini->Panel, static_cast<size_t>(idx));
  if (!pair.Complete()) return;  // lists of different lengths end the search without a word

  const SearchOutcome outcome = SearchProgram(versionInfo_, LocalPath, *names, *pair.softwName, *pair.verFile, false);
  if (!outcome.examined.empty()) ExePrg = outcome.examined.back().path;
  if (!outcome.hit) {
    c_.Caption.SetCaption(kCaptionNotFound);
    return;
  }
  c_.ListBox1.Add(ExePrg);
  c_.Button_lancer.SetEnabled(true);
  // A failed search before must not leave its verdict over a found program.
  c_.Caption.SetCaption(kCaption);
}

void TLance::Button_lancerClick() {
  if (ExePrg.empty()) return;
  // The working folder is given rather than inherited: the program must find its files whatever
  // folder the launcher happens to be in. A long path goes relative to it (the current folder).
  c_.Starter.OpenAndExit(ReachablePath(PanelsFolder(), ExePrg), PanelsFolder());
}
