#pragma once
#include <string>
#include <vector>

#include "catalogue/CatalogueHost.h"
#include "catalogue/ProfileFile.h"
#include "catalogue/VersionPairing.h"
#include "versioninfo/VersionSource.h"

inline constexpr int MAX_MODEL = 100;
inline constexpr char16_t FILE_INI[] = u"Panel.ini";

// The catalogue the launcher reads: FILE_INI beside its executable.
std::u16string CataloguePath(CatalogueHost& host);

// The entries of the model chosen last.
struct TPanelini {
  std::vector<std::u16string> Model;
  std::vector<std::u16string> FirmVer;
  std::vector<std::u16string> SoftwName;
  std::vector<std::u16string> VerFile;
};

// The software name and file version paired with version label `index` (see VersionPairing.h).
inline VersionPair<std::u16string> PairAt(const TPanelini& panel, size_t index) {
  return PairAt(panel.FirmVer, panel.SoftwName, panel.VerFile, index);
}

class TIni {
 public:
  // create: shows ".Ini File not found!!" when `filename` does not exist; the object exists anyway.
  TIni(const std::u16string& filename, CatalogueHost& host, VersionSource& versionInfo);
  ~TIni();  // destroit
  TIni(const TIni&) = delete;
  TIni& operator=(const TIni&) = delete;

  // Each read operation parses "Panel.ini" in the executable's folder once.
  int GetSys();
  // Returns the number of version labels of the model found (0 when none).
  int Update(const std::u16string& SysSelect);
  std::u16string SearchPanel(const std::u16string& Panel);
  std::u16string FileVersion(const std::u16string& FileName);
  // Throw PlatformError("Unable to write to <file>") when the platform refuses the write.
  bool WriteString(const std::u16string& sec, const std::u16string& ident, const std::u16string& value);
  bool WriteInteger(const std::u16string& sec, const std::u16string& ident, int value);

  // Later reads (GetSys, SearchPanel, Update) answer from `profile` instead of loading the file
  // each time: a checker that asks about every model reads one state of the file, once. The
  // launcher never calls this. `profile` must outlive the reads.
  void ReadFrom(const ProfileFile& profile) { given_ = &profile; }

  std::u16string IniFilePath;
  TPanelini Panel;

 private:
  void FillStruct(const std::u16string& PAN);
  std::u16string SearchPanel(const ProfileFile& profile, const std::u16string& Panel);
  void FillStruct(const ProfileFile& profile, const std::u16string& PAN);
  // The catalogue's profile; empty when it is no file. Throws when it exists and cannot be read.
  ProfileFile LoadCatalogue() const;
  // The profile given to ReadFrom, or the file loaded into `loaded` now.
  const ProfileFile& Catalogue(ProfileFile& loaded) const;
  const ProfileFile* given_ = nullptr;
  CatalogueHost& host_;
  VersionSource& versionInfo_;
};
