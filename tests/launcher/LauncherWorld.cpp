/*
 * Builds the world the launcher tests run in: a temporary folder with a panels subfolder,
 * in-memory controls, and a TLance wired to them. The helpers change files on disk or imitate a
 * user's choice by setting a selection and then calling the matching handler. Nothing is loaded
 * until a test calls Start, so files can be prepared first.
 */
#include "LauncherWorld.h"

#include <fstream>
#include <stdexcept>

#include "base/Text.h"
#include "launcher/PlatformFolderListing.h"
#include "versioninfo/PlatformVersionSource.h"

namespace fs = std::filesystem;

namespace {}  // namespace

// Members are initialised in the order the header declares them, so what a later one refers to
// must be declared earlier: counting wraps *listing, and the launcher uses the controls, *counting
// and *host.
LauncherWorld::LauncherWorld()
    : folder("launcher-world"),
      root(folder.Path()),
      listing(std::make_unique<PlatformFolderListing>()),
      counting(std::make_unique<CountingListing>(*listing)),
      host(std::make_unique<RecordingHost>(folder.WithSeparator())),
      launcher(std::make_unique<TLance>(LauncherControls{models, versions, list, run, caption, *counting, starter},
                                        *host, PlatformVersionSource())),
      lance(*launcher) {
  fs::create_directories(root / "panels");
}

// The folder goes last (declared first), with everything the launcher left in it.
LauncherWorld::~LauncherWorld() = default;

void LauncherWorld::WriteCatalogue(const std::string& text) {
  // Binary mode keeps the \r\n of the catalogue texts unchanged on Windows, and trunc lets a test
  // replace the catalogue while the launcher runs.
  std::ofstream out(root / "Panel.ini", std::ios::binary | std::ios::trunc);
  out << text;
}

void LauncherWorld::AddPanelFile(const std::string& name, const std::string& fixture) {
  const fs::path target = root / "panels" / name;
  if (fixture == "/") {
    fs::create_directories(target);
  } else if (fixture == "#text") {
    std::ofstream(target, std::ios::binary) << "not a program\r\n";
  } else {
    fs::copy_file(FixturePath(fixture), target, fs::copy_options::overwrite_existing);
  }
}

void LauncherWorld::RemovePanelsFolder() { fs::remove_all(root / "panels"); }

void LauncherWorld::ChooseModel(const std::u16string& model) {
  for (int i = 0; i < models.Count(); ++i) {
    if (models.Item(i) == model) {
      // The selection is set before the handler runs, so the handler sees the new choice.
      models.SetSelectedIndex(i);
      lance.ComboBoxModelChange(models);
      return;
    }
  }
  // Choosing a model that is not listed is a mistake in the test, so it stops there.
  throw std::logic_error("model not offered: " + ToUtf8(model));
}

// An index of -1 stands for no selection, which a test uses with an empty list.
void LauncherWorld::ChooseVersion(int index) {
  versions.SetSelectedIndex(index);
  lance.ComboBoxVersionChange(versions);
}

std::u16string LauncherWorld::PanelsFolder() const { return (root / "panels").u16string(); }

std::u16string LauncherWorld::PanelPath(const std::string& name) const { return (root / "panels" / name).u16string(); }

fs::path LauncherWorld::FixturePath(const std::string& fixture) {
  std::string folder = LAUNCHER_TEST_PANELS_DIR;
#ifdef _WIN32
  // The build folder is a Unix path when the tests run under wine; its drive Z: maps "/".
  if (!folder.empty() && folder.front() == '/') folder = "Z:" + folder;
#endif
  return fs::path(folder) / (fixture + ".exe");
}
