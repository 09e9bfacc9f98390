#include "catalogue/Ini.h"

#include <exception>

#include "base/PlatformError.h"
#include "base/Text.h"
#include "catalogue/ProfileWriter.h"
#include "versioninfo/VersionReading.h"

// TIni reads through a profile loaded once per operation: GetSys, SearchPanel, Update and
// FillStruct each read "Panel.ini" in one go and answer all their key reads from that one parse
// (lazy: each line is parsed at most once, and only as far as the reads need), instead of one
// GetPrivateProfileStringW call per key, each of which would open the file again; the rules of
// the answers are the same (see ProfileLines.cpp).
//
// "A failure raised while reading" is then a failure to load a catalogue that exists but cannot
// be read (no read access, locked by another program, a read error, too large) or memory running
// out while parsing. A catalogue that is no file, missing or a folder named Panel.ini, is no
// failure: the user was told ".Ini File not found!!" when the reader was created, and every read
// yields empty values, with no second message about the same problem.

namespace {

constexpr char16_t kNotFound[] = u".Ini File not found!!";
constexpr char16_t kDamaged[] = u"Ini file damaged!!";

void AppendIfNotEmpty(std::vector<std::u16string>& list, std::u16string_view value) {
  if (!value.empty()) list.emplace_back(value);
}

// `prefix` and then `n` (0 or more) in decimal, in `out`, whose storage is reused from one key to
// the next.
const std::u16string& Numbered(std::u16string& out, std::u16string_view prefix, int n) {
  out.assign(prefix);
  char16_t digits[12];
  int count = 0;
  do {
    digits[count++] = static_cast<char16_t>(u'0' + n % 10);
    n /= 10;
  } while (n > 0);
  while (count > 0) out += digits[--count];
  return out;
}

}  // namespace

TIni::TIni(const std::u16string& filename, CatalogueHost& host, VersionSource& versionInfo)
    : IniFilePath(filename), host_(host), versionInfo_(versionInfo) {
  if (!ProfileFileExists(filename)) host_.ShowMessage(kNotFound);
}

TIni::~TIni() = default;

std::u16string CataloguePath(CatalogueHost& host) { return host.ExecutableFolder() + FILE_INI; }

ProfileFile TIni::LoadCatalogue() const {
  const std::u16string path = CataloguePath(host_);
  try {
    return LoadProfile(path);
  } catch (const std::exception&) {
    // The test the constructor makes: what is no file reads as missing.
    if (!ProfileFileExists(path)) return ProfileFile{};
    throw;
  }
}

const ProfileFile& TIni::Catalogue(ProfileFile& loaded) const {
  if (given_ != nullptr) return *given_;
  loaded = LoadCatalogue();
  return loaded;
}

int TIni::GetSys() {
  try {
    ProfileFile loaded;
    const ProfileFile& profile = Catalogue(loaded);
    std::u16string key;
    for (int i = 0; i < MAX_MODEL; ++i) {
      AppendIfNotEmpty(Panel.Model, profile.ReadView(u"MODEL", Numbered(key, u"SYS", i)));
    }
  } catch (const std::exception&) {
    // The names appended so far stay.
    host_.ShowMessage(kDamaged);
  }
  return 0;
}

std::u16string TIni::SearchPanel(const std::u16string& model) {
  ProfileFile loaded;
  const ProfileFile* profile = nullptr;
  try {
    profile = &Catalogue(loaded);
  } catch (const std::exception&) {
    return {};
  }
  return SearchPanel(*profile, model);
}

std::u16string TIni::SearchPanel(const ProfileFile& profile, const std::u16string& model) {
  try {
    std::u16string pan;
    for (int k = 0; k < MAX_MODEL; ++k) {
      const std::u16string_view mod = profile.ReadView(Numbered(pan, u"PAN", k), u"MOD");
      // The comparison comes first, so an empty name asked for matches the first section
      // without a MOD.
      if (mod == model) return pan;
      // Sections are numbered without gaps: the first empty MOD ends the search.
      if (mod.empty()) return {};
    }
  } catch (const std::exception&) {
    // Memory ran out while parsing: no section found.
  }
  return {};
}

void TIni::FillStruct(const std::u16string& pan) {
  ProfileFile loaded;
  FillStruct(Catalogue(loaded), pan);
}

void TIni::FillStruct(const ProfileFile& profile, const std::u16string& pan) {
  std::u16string key;
  for (int i = 0; i < MAX_MODEL; ++i) {
    AppendIfNotEmpty(Panel.FirmVer, profile.ReadView(pan, Numbered(key, u"FIRM", i)));
    AppendIfNotEmpty(Panel.SoftwName, profile.ReadView(pan, Numbered(key, u"SOFT", i)));
    AppendIfNotEmpty(Panel.VerFile, profile.ReadView(pan, Numbered(key, u"VERFILE", i)));
  }
}

int TIni::Update(const std::u16string& SysSelect) {
  Panel.Model.clear();
  Panel.FirmVer.clear();
  Panel.SoftwName.clear();
  Panel.VerFile.clear();
  ProfileFile loaded;
  const ProfileFile* profile = nullptr;
  try {
    profile = &Catalogue(loaded);
  } catch (const std::exception&) {
    // A failure during the search: no model found, no message.
    return 0;
  }
  const std::u16string pan = SearchPanel(*profile, SysSelect);
  if (!pan.empty()) FillStruct(*profile, pan);
  return static_cast<int>(Panel.FirmVer.size());
}

std::u16string TIni::FileVersion(const std::u16string& FileName) { return ::FileVersion(versionInfo_, FileName, u'V'); }

bool TIni::WriteString(const std::u16string& sec, const std::u16string& ident, const std::u16string& value) {
  if (!ProfileFileExists(IniFilePath)) return false;
  WriteProfileEntry(IniFilePath, sec, ident, value);
  return true;
}

bool TIni::WriteInteger(const std::u16string& sec, const std::u16string& ident, int value) {
  return WriteString(sec, ident, ToU16(value));
}
