#pragma once
// Control identifiers of the launcher window, shared by the window and the test driver that
// finds the controls of the running window (search all descendants: some sit in the group box).
enum ControlId : int {
  kIdListBox1 = 101,
  kIdFL = 102,
  kIdGroupBox1 = 103,
  kIdComboBoxModel = 104,
  kIdLabel1 = 105,
  kIdComboBoxVersion = 106,
  kIdLabel2 = 107,
  kIdButtonLancer = 108,
  kIdImage1 = 109,
};
// Window class of the launcher's main window.
inline constexpr wchar_t kLanceWindowClass[] = L"TLance";
