// The controls a form is built of: each one is a classic (non-themed) Win32 child window of the
// form, created with the ANSI entry points and addressed by its handle.
//
//   TEdit         "Edit" with a sunken edge, no length limit
//   TButton       "Button", BS_PUSHBUTTON
//   TLabel        "Static", left-aligned text
//   TRadioButton  "Button", BS_RADIOBUTTON; the radio buttons of one form are one group
//   TImage        "Static", owner-drawn: an icon resource at its natural size, top-left
#pragma once

#include <windows.h>

#include <string_view>

#include "Classes.h"
#include "FormDescription.h"
#include "Graphics.h"
#include "Handles.h"

namespace vcl {

class TForm;

class TControl : public TComponent {
 public:
  explicit TControl(TComponent* owner) : TComponent(owner) {}
  ~TControl() override;

  HWND Handle() const { return handle_; }

  // Size in screen pixels.
  int Width() const;
  int Height() const;

  AnsiString Caption() const;
  void SetCaption(std::string_view caption);

  int TabOrder() const { return tabOrder_; }
  bool TabStop() const;
  // The control's window exists, is visible and is enabled.
  bool CanFocus() const;
  void SetFocus();

  TColor FontColor() const { return fontColor_; }

  TNotifyEvent OnClick;

 protected:
  friend class TForm;

  void CreateWnd(HWND parent, const char* windowClass, DWORD style, DWORD exStyle, const char* text, const RECT& bounds,
                 int id);
  // Builds the window from its description entry; `bounds` already scaled to `dpi`.
  virtual void CreateFromEntry(HWND parent, const ComponentEntry& entry, const RECT& bounds, int id, int dpi) = 0;
  // A WM_COMMAND notification code from the control.
  virtual void Notify(int /*code*/) {}
  // WM_DRAWITEM for an owner-drawn control; the background is already painted.
  virtual void DrawItem(const DRAWITEMSTRUCT& /*item*/) {}
  // Runs OnClick.
  virtual void Click();
  // Called once the control has its font; `screen` is a device context compatible with the
  // screen to measure text in (null when there is none).
  virtual void FontChanged(HFONT /*font*/, HDC /*screen*/) {}

  HWND handle_ = nullptr;
  int tabOrder_ = kNoTabOrder;
  TColor fontColor_ = clWindowText;
};

class TEdit : public TControl {
 public:
  using TControl::TControl;

  // The box's text. The box hands back exactly the bytes last written into it, also when the
  // control could not show them as they are (a text ending in the first byte of a double-byte
  // character), as long as nobody has changed the text since.
  AnsiString Text() const;
  // Replaces the whole text; the control receives it as zero-terminated text, and nothing is sent
  // when it equals the current text.
  void SetText(std::string_view text);
  // Replaces the whole text even when it equals the current one: the caret goes to the start and
  // the box counts as unmodified, as after any new text.
  void ReplaceText(std::string_view text);
  void Clear() { SetText({}); }
  void SelectAll();
  // The selection onto the clipboard, by the control's own copy operation (WM_COPY); an empty
  // selection puts the empty text there.
  void CopyToClipboard();

 protected:
  void CreateFromEntry(HWND parent, const ComponentEntry& entry, const RECT& bounds, int id, int dpi) override;

 private:
  AnsiString ControlText() const;

  AnsiString written_;  // the bytes of the last SetText, when the control shows them otherwise
  AnsiString shown_;    // what the control gave back right after that SetText
  bool hasWritten_ = false;
};

class TButton : public TControl {
 public:
  using TControl::TControl;
  // Runs OnClick, as the user's click on the button does.
  using TControl::Click;

 protected:
  void CreateFromEntry(HWND parent, const ComponentEntry& entry, const RECT& bounds, int id, int dpi) override;
  void Notify(int code) override;
};

// A label grows, never shrinks, to the width of its caption (trailing blanks left out), so that a
// font wider than the designed one, as on a screen of another resolution, does not cut it.
class TLabel : public TControl {
 public:
  using TControl::TControl;

 protected:
  void CreateFromEntry(HWND parent, const ComponentEntry& entry, const RECT& bounds, int id, int dpi) override;
  void FontChanged(HFONT font, HDC screen) override;
};

// Checking one radio button, by the user or from code, unchecks the other radio buttons of the
// same parent and fires the checked one's OnClick; a click on the checked one fires nothing.
// Only a checked radio button is a tab stop.
class TRadioButton : public TControl {
 public:
  using TControl::TControl;

  bool Checked() const;
  void SetChecked(bool checked);

 protected:
  void CreateFromEntry(HWND parent, const ComponentEntry& entry, const RECT& bounds, int id, int dpi) override;
  void Notify(int code) override;

 private:
  void SetCheckState(bool checked);
};

class TImage : public TControl {
 public:
  using TControl::TControl;

 protected:
  void CreateFromEntry(HWND parent, const ComponentEntry& entry, const RECT& bounds, int id, int dpi) override;
  void DrawItem(const DRAWITEMSTRUCT& item) override;

 private:
  ScopedIcon icon_;
  int iconWidth_ = 0;
  int iconHeight_ = 0;
};

}  // namespace vcl
