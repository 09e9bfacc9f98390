#pragma once
// Win32 backends of the control layer: thin translations to CB_*, LB_* and window calls. The
// window owns the controls; these only borrow their handles. Selecting from code (CB_SETCURSEL)
// sends no CBN_SELCHANGE, so no change event follows.
#include <windows.h>

#include "launcher/Controls.h"

class Win32ComboBox final : public ComboBoxControl {
 public:
  explicit Win32ComboBox(HWND combo = nullptr) noexcept : combo_(combo) {}
  void Clear() override;
  void Add(const std::u16string& item) override;
  int Count() const override;
  std::u16string Item(int index) const override;
  int SelectedIndex() const override;
  void SetSelectedIndex(int index) override;
  std::u16string Text() const override;
  void Focus() override;

 private:
  HWND combo_;
};

class Win32ListBox final : public ListBoxControl {
 public:
  explicit Win32ListBox(HWND list = nullptr) noexcept : list_(list) {}
  void Clear() override;
  void Add(const std::u16string& line) override;
  int Count() const override;
  std::u16string Item(int index) const override;

 private:
  HWND list_;
};

class Win32Button final : public ButtonControl {
 public:
  explicit Win32Button(HWND button = nullptr) noexcept : button_(button) {}
  void SetEnabled(bool enabled) override;
  bool IsEnabled() const override;
  bool HasFocus() const override;

 private:
  HWND button_;
};

class Win32Caption final : public CaptionControl {
 public:
  explicit Win32Caption(HWND window = nullptr) noexcept : window_(window) {}
  void SetCaption(const std::u16string& caption) override;
  std::u16string Caption() const override;

 private:
  HWND window_;
};
