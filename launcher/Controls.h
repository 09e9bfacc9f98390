#pragma once
#include <cstdint>
#include <string>

// The small control layer the handlers are written against. Two backends: Win32 (the real
// window) and in-memory (tests). Changing a selection from code raises no change event in
// either backend, as CB_SETCURSEL does not.

class ComboBoxControl {
 public:
  virtual ~ComboBoxControl() = default;
  virtual void Clear() = 0;
  virtual void Add(const std::u16string& item) = 0;
  virtual int Count() const = 0;
  virtual std::u16string Item(int index) const = 0;
  virtual int SelectedIndex() const = 0;  // -1 when nothing is selected
  virtual void SetSelectedIndex(int index) = 0;
  virtual std::u16string Text() const = 0;  // the selected item, or ""
  // Gives the list the keyboard focus.
  virtual void Focus() = 0;
};

class ListBoxControl {
 public:
  virtual ~ListBoxControl() = default;
  virtual void Clear() = 0;
  virtual void Add(const std::u16string& line) = 0;
  virtual int Count() const = 0;
  virtual std::u16string Item(int index) const = 0;
};

class ButtonControl {
 public:
  virtual ~ButtonControl() = default;
  // Disabling the button that has the keyboard focus leaves the window without one, as
  // EnableWindow does: callers move the focus first.
  virtual void SetEnabled(bool enabled) = 0;
  virtual bool IsEnabled() const = 0;
  virtual bool HasFocus() const = 0;
};

class CaptionControl {
 public:
  virtual ~CaptionControl() = default;
  virtual void SetCaption(const std::u16string& caption) = 0;
  virtual std::u16string Caption() const = 0;
};

// The mouse pointer over the window. The search runs on the window's thread, which answers
// nothing meanwhile: the wait cursor says it is working.
enum class CursorShape : uint8_t { Arrow, Wait };

class CursorControl {
 public:
  virtual ~CursorControl() = default;
  virtual void Show(CursorShape shape) = 0;
};
