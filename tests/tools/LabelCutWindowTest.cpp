// The widths panelcheck measures labels with, against the real launcher window in this process:
// the font of its lists, and the text its drawing code writes into a closed list, recorded in a
// metafile as the list paints itself (nothing is read back from the screen).
#include <windows.h>

#include <gtest/gtest.h>

#include <cstring>
#include <iterator>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "base/Text.h"
#include "base/TextWin32.h"
#include "launcher/ControlIds.h"
#include "launcher/win32/GdiHandles.h"
#include "launcher/win32/LanceWindow.h"
#include "tools/panelcheck/LabelCut.h"

namespace {

struct MetafileTraits {
  using Type = HENHMETAFILE;
  static Type Invalid() noexcept { return nullptr; }
  static void Close(Type handle) noexcept { DeleteEnhMetaFile(handle); }
};
using UniqueMetafile = UniqueHandle<MetafileTraits>;

// What the launcher drew for the selected item of a closed list.
struct Drawn {
  RECT area{};  // the rectangle its text is drawn in (and clipped to)
  std::wstring text;
};

// Paints the closed list into a metafile (WM_PRINTCLIENT: the list draws its field as on the
// screen, and the launcher draws the item) and reads the text drawn back from its records.
std::optional<Drawn> DrawnSelection(HWND list) {
  HDC dc = CreateEnhMetaFileW(nullptr, nullptr, nullptr, nullptr);
  if (dc == nullptr) return std::nullopt;
  SendMessageW(list, WM_PRINTCLIENT, reinterpret_cast<WPARAM>(dc), PRF_CLIENT);
  const UniqueMetafile file(CloseEnhMetaFile(dc));
  const UINT size = GetEnhMetaFileBits(file.Get(), 0, nullptr);
  std::vector<BYTE> bytes(size);
  if (size == 0 || GetEnhMetaFileBits(file.Get(), size, bytes.data()) != size) return std::nullopt;
  std::optional<Drawn> drawn;
  for (size_t at = 0; at + sizeof(EMR) <= bytes.size();) {
    EMR header{};
    std::memcpy(&header, bytes.data() + at, sizeof(header));
    if (header.nSize < sizeof(EMR) || header.nSize > bytes.size() - at) break;
    if (header.iType == EMR_EXTTEXTOUTW && header.nSize >= sizeof(EMREXTTEXTOUTW)) {
      EMREXTTEXTOUTW record{};
      std::memcpy(&record, bytes.data() + at, sizeof(record));
      const EMRTEXT& text = record.emrtext;
      if (text.nChars > 0 && text.offString <= header.nSize &&
          text.nChars <= (header.nSize - text.offString) / sizeof(wchar_t)) {
        Drawn found;
        found.area = {text.rcl.left, text.rcl.top, text.rcl.right, text.rcl.bottom};
        found.text.resize(text.nChars);
        std::memcpy(found.text.data(), bytes.data() + at + text.offString, text.nChars * sizeof(wchar_t));
        drawn = std::move(found);
      }
    }
    at += header.nSize;
  }
  return drawn;
}

int Extent(HDC dc, const std::wstring& text) {
  SIZE size{};
  GetTextExtentPoint32W(dc, text.c_str(), static_cast<int>(text.size()), &size);
  return size.cx;
}

// DT_END_ELLIPSIS, measured by the system: the longest start that fits with "..." after it.
std::wstring CutBySystem(HDC dc, const std::wstring& text, int width) {
  if (Extent(dc, text) <= width) return text;
  for (size_t length = text.size(); length > 0; --length) {
    std::wstring cut = text.substr(0, length - 1) + L"...";
    if (Extent(dc, cut) <= width) return cut;
  }
  return L"...";
}

// Labels for the version list (48 pixels of text) and the model list (112): whole, close to the
// end, cut, and every kind of character the table holds.
const std::u16string kVersionLabels[] = {
    u"V1.0",
    u"V2.1",
    u"V7.4",
    u"V3.0 US",
    u"V7.6 SP1",
    u"V3.0 (EU)",
    u"Rev. A",
    u"1.0 beta",
    u"Fa\u00E7ade",
    u"\u00C0\u00C9\u00CE\u00D5\u00DC",
    u"A & B",
    u"x\u00B7y z",
    u"\u20AC 5",
    u"\u201CQ\u201D",
    u"\u00B1\u00D7\u00F7\u00B5\u00B0",
    u"V10.12.3 build",
    u"Version 3.0",
    u"Release 2024",
    u"MMMMMM",
    u"WWWWW",
    u"V7.6\u00A0SP1\u00A0EU",
    u"Gr\u00FC\u00DFe aus K\u00F6ln",
    u"\u0141\u00D3D\u0179 \u015A\u0106\u0143",
    u"\u00D8re \u00C6bler",
    u"   lead spaces",
    u"trail      .",
    u"...........",
    u"iiiiiiiiiiiiiiiiiiiiii",
    u"llllllllllllllllllll",
    u"V3.0 (EU) beta",
    u"0123456789",
    u"ABCDEFGHIJ",
    u"\u00BFQu\u00E9? \u00A1S\u00ED! \u00B6\u00A7",
    u"\u0152uvre \u2030",
    u"\u0160\u00E1rka \u017Dena",
    u"\u00FF\u00FD\u00FE\u00F0\u00DF\u00E6",
    u"V2.1 \u2013 fix",
    u"V7.6 SP1 (EU)",
};
const std::u16string kModelLabels[] = {
    u"TouchLine 7",
    u"KP-300",
    u"KP-500",
    u"TouchLine Designer 7 Professional",
    u"Maschinenbausteuerung Serie 9000",
    u"Ostrane Panel Series 9000",
    u"WWWWWWWWWWWW",
    u"Panel Pro 12\u00BD \u201CEU\u201D",
};

class LauncherLists : public testing::Test {
 protected:
  void SetUp() override {
    lance_.Create();
    // A list paints its field only while it can be seen.
    ShowWindow(lance_.Handle(), SW_SHOWNOACTIVATE);
  }
  void TearDown() override {
    DestroyWindow(lance_.Handle());
    // Destroying the window posted the quit message of the launcher's loop; this thread has none.
    MSG quit;
    while (PeekMessageW(&quit, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE)) {
    }
  }

  // Fills list `id` with `labels`, draws each in turn and checks it against the table and against
  // the system's own measure in the list's font. Returns how many were cut.
  size_t CheckList(int id, Win32ComboBox& list, std::span<const std::u16string> labels) {
    HWND control = GetDlgItem(lance_.Handle(), id);
    const WindowDc dc(control);
    const SelectedObject font(dc.Get(), reinterpret_cast<HGDIOBJ>(SendMessageW(control, WM_GETFONT, 0, 0)));
    wchar_t face[LF_FACESIZE] = {};
    GetTextFaceW(dc.Get(), LF_FACESIZE, face);
    EXPECT_STREQ(face, L"Tahoma") << "the table is Tahoma's";
    list.Clear();
    for (const auto& label : labels) list.Add(label);
    size_t cut = 0;
    for (size_t i = 0; i < labels.size(); ++i) {
      const std::u16string& label = labels[i];
      const std::wstring wide = ToWide(label);
      SCOPED_TRACE(ToUtf8(label));
      list.SetSelectedIndex(static_cast<int>(i));
      const std::optional<Drawn> drawn = DrawnSelection(control);
      if (!drawn) {
        ADD_FAILURE() << "the launcher drew no text";
        continue;
      }
      const int area = static_cast<int>(drawn->area.right - drawn->area.left);
      EXPECT_EQ(area, ListTextWidth(id)) << "the text area of the closed list";
      const int extent = Extent(dc.Get(), wide);
      EXPECT_EQ(LabelWidth(label), extent);
      const std::u16string shown = ShownLabel(label, area);
      EXPECT_EQ(shown == label, extent <= area) << "fits";
      EXPECT_EQ(ToWide(shown), CutBySystem(dc.Get(), wide, area));
      EXPECT_EQ(ToWide(shown), drawn->text) << "as the launcher draws it";
      cut += shown == label ? 0 : 1;
    }
    return cut;
  }

  LanceWindow lance_{GetModuleHandleW(nullptr)};
};

}  // namespace

TEST_F(LauncherLists, VersionLabelsAreMeasuredAndCutAsTheLauncherDrawsThem) {
  const size_t cut = CheckList(kIdComboBoxVersion, lance_.ComboBoxVersion(), kVersionLabels);
  // Both verdicts are tried on many labels.
  EXPECT_GE(cut, 10u);
  EXPECT_GE(std::size(kVersionLabels) - cut, 10u);
}

TEST_F(LauncherLists, ModelNamesAreMeasuredAndCutAsTheLauncherDrawsThem) {
  const size_t cut = CheckList(kIdComboBoxModel, lance_.ComboBoxModel(), kModelLabels);
  EXPECT_GE(cut, 3u);
  EXPECT_GE(std::size(kModelLabels) - cut, 3u);
}

// Characters the table lacks count at the font's widest width: never narrower than drawn.
TEST_F(LauncherLists, CharactersOutsideTheTableCountWiderThanTheyAre) {
  HWND control = GetDlgItem(lance_.Handle(), kIdComboBoxVersion);
  const WindowDc dc(control);
  const SelectedObject font(dc.Get(), reinterpret_cast<HGDIOBJ>(SendMessageW(control, WM_GETFONT, 0, 0)));
  for (const std::u16string label : {u"V2.1 \u03B2", u"\u041C\u043E\u0434\u0435\u043B\u044C", u"\u578B\u53F7 7",
                                     u"\u2192\u2190", u"\u0130stanbul", u"\U0001F600"}) {
    SCOPED_TRACE(ToUtf8(label));
    EXPECT_GE(LabelWidth(label), Extent(dc.Get(), ToWide(label)));
  }
}

int main(int argc, char** argv) {
  SetProcessDPIAware();
  const std::wstring font = ToWide(FromUtf8(LAUNCHER_WINE_TAHOMA));
  if (AddFontResourceExW(font.c_str(), FR_PRIVATE, nullptr) == 0) {
    std::fprintf(stderr, "cannot load %ls\n", font.c_str());
    return 1;
  }
  testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
