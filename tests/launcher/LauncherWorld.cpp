#include "LauncherWorld.h"

#include <algorithm>
#include <fstream>
#include <stdexcept>

#include "base/Text.h"
#include "launcher/PlatformFolderListing.h"
#include "versioninfo/PlatformVersionSource.h"

namespace fs = std::filesystem;

namespace {

// A folder in `base` whose "panels" has a path of `panelsFolderLength` characters (`base` itself
// when 0), made of names short enough for any file system.
fs::path DeepRoot(const fs::path& base, size_t panelsFolderLength) {
  fs::path root = base;
  if (panelsFolderLength == 0) return root;
  constexpr size_t kSeparatorAndPanels = 7;  // "/panels"
  size_t length = root.u16string().size() + kSeparatorAndPanels;
  if (panelsFolderLength < length + 2) throw std::logic_error("the temporary folder is deeper than asked");
  while (length < panelsFolderLength) {
    const size_t room = panelsFolderLength - length - 1;  // after a separator
    // Never leave a single character for the last folder: a separator and a name take two.
    const size_t name = room > 200 ? std::min<size_t>(100, room - 2) : room;
    root /= std::string(name, 'd');
    length += name + 1;
  }
  fs::create_directories(LauncherWorld::Creatable(root));
  return root;
}

}  // namespace

LauncherWorld::LauncherWorld(size_t panelsFolderLength)
    : folder("launcher-world"),
      root(DeepRoot(folder.Path(), panelsFolderLength)),
      listing(std::make_unique<PlatformFolderListing>()),
      counting(std::make_unique<CountingListing>(*listing)),
      host(std::make_unique<RecordingHost>(FromPath(root) + static_cast<char16_t>(fs::path::preferred_separator))),
      launcher(std::make_unique<TLance>(
          LauncherControls{models, versions, list, run, caption, *counting, starter, cursor}, *host, versionSource)),
      lance(*launcher) {
  fs::create_directories(Creatable(root / "panels"));
}

// The folder goes last (declared first), with everything the launcher left in it.
#ifdef _WIN32
LauncherWorld::~LauncherWorld() {
  // Files named COM1.exe or of a long path are removed only through "\\?\"; the current folder
  // (a listing makes the panels folder current) cannot be removed at all.
  std::error_code ignored;
  fs::current_path(folder.Path().parent_path(), ignored);
  fs::remove_all(Creatable(folder.Path()), ignored);
}
#else
LauncherWorld::~LauncherWorld() = default;
#endif

fs::path LauncherWorld::Creatable(const fs::path& path) {
#ifdef _WIN32
  return fs::path(L"\\\\?\\" + fs::absolute(path).make_preferred().wstring());
#else
  return path;
#endif
}

void LauncherWorld::WriteCatalogue(const std::string& text) {
  std::ofstream out(Creatable(root / "Panel.ini"), std::ios::binary | std::ios::trunc);
  out << text;
}

void LauncherWorld::AddPanelFile(const std::string& name, const std::string& fixture) {
  const fs::path target = Creatable(root / "panels" / name);
  if (fixture == "/") {
    fs::create_directories(target);
  } else if (fixture == "#text") {
    std::ofstream(target, std::ios::binary) << "not a program\r\n";
  } else {
    fs::copy_file(FixturePath(fixture), target, fs::copy_options::overwrite_existing);
  }
}

void LauncherWorld::RemovePanelsFolder() { fs::remove_all(Creatable(root / "panels")); }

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
