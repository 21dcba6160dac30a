// Forms.
//
// A form is built from its window description (FormDescription.h) after the C++ object is
// constructed; then OnCreate runs, with the window still hidden. TApplication::Run shows the main
// form (OnShow first, then the window becomes visible) and runs the message loop until the main
// form is closed. An exception that leaves an event handler run from a window message is caught
// in the window procedure and shown in the error box; the program goes on.
//
// A form answers only for windows it made itself: its own window and the controls it created.
// A message that names any other window (one of another program, whatever data that window
// carries, or another window of this program) goes to the default window procedure.
#pragma once

#include <windows.h>

#include <string_view>
#include <utility>
#include <vector>

#include "Application.h"
#include "Classes.h"
#include "Controls.h"
#include "FormDescription.h"
#include "Handles.h"
#include "Menus.h"
#include "SysUtils.h"

namespace vcl {

class TForm : public TComponent {
 public:
  TForm(TComponent* owner, const FormEntry& description);
  ~TForm() override;

  HWND Handle() const { return handle_; }
  // The form whose window is `handle`, or nullptr for any window that is not a live form's.
  static TForm* FromHandle(HWND handle);
  // The control of this form whose window is `handle`, or nullptr.
  TControl* FindControl(HWND handle) const;

  AnsiString Caption() const;
  void SetCaption(std::string_view caption);

  // The outer window's top-left corner in screen pixels (while minimised: where it was before,
  // or where SetTopLeft has put it since).
  int Left() const { return Position().x; }
  int Top() const { return Position().y; }
  // Moves the window's top-left corner there, in one move.
  void SetTopLeft(int left, int top) { MoveTo({left, top}); }

  // Runs OnShow the first time, then makes the window visible.
  void Show();
  // A close request: OnCloseQuery, then, when it allows, the close. Closing the application's
  // main form ends the message loop.
  void Close();
  bool CloseQuery();

  // The first control in tab order that can take the focus, or nullptr.
  TControl* FirstTabControl() const;

  TNotifyEvent OnCreate;
  TNotifyEvent OnShow;
  TCloseQueryEvent OnCloseQuery;

 private:
  friend class TApplication;

  // Construction from the description, in this order: the menus and their items in the order of
  // the table, the window (hidden, with its menu bar and its size), its system menu, the other
  // components in the order of the table, the client size checked, the form's own events.
  void CreateFromDescription();
  void CreateComponents(bool menus, HDC screen);
  void CreateFormWindow(int width, int height);
  void SetBackground(TColor color);
  void TrimSystemMenu();
  void FindMenu();
  // The outer size corrected when the client area is not `width` by `height`.
  void MendClientSize(int width, int height);
  void BindFormEvents();
  // One component of the table: made, named, placed (a control) or hung into its menu (a menu
  // item), its OnClick bound, then stored in its field of the form.
  void CreateComponent(const ComponentEntry& entry, int id, HDC screen);
  TComponent* NewComponent(const ComponentEntry& entry);
  void AddMenuItem(TMenuItem& item, const ComponentEntry& entry);
  void PlaceControl(TControl& control, const ComponentEntry& entry, int id, HDC screen);
  void BindNotify(TNotifyEvent& event, NotifyThunk handler);
  HFONT FontFor(const TFontEntry* entry);

  // The position behind Left and Top; MoveTo moves the window there and remembers it.
  POINT Position() const;
  void MoveTo(POINT topLeft);

  // Keyboard navigation as in a dialog box (KeyboardNavigation.cpp).
  std::vector<TControl*> TabList() const;
  void SelectNext(TControl* current, bool forward);
  void SelectNextRadioButton(TRadioButton* current, bool forward);
  void RestoreFocus();
  // A key press in this form: true when it was a navigation key and has been handled.
  bool HandleDialogKey(const MSG& message);

  // The window procedure, and one handler per concern.
  static LRESULT CALLBACK WindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
  LRESULT HandleMessage(UINT message, WPARAM wParam, LPARAM lParam);
  LRESULT DefaultHandler(UINT message, WPARAM wParam, LPARAM lParam);
  // Commands and notifications: menu commands and the notifications of the form's controls.
  LRESULT WMCommand(WPARAM wParam, LPARAM lParam);
  // Colours and painting: the text and background of the controls, owner-drawn controls, the
  // form's background.
  LRESULT WMControlColor(UINT message, WPARAM wParam, LPARAM lParam);
  LRESULT WMDrawItem(WPARAM wParam, LPARAM lParam);
  LRESULT WMEraseBackground(WPARAM wParam);
  // The keyboard focus: kept while the form is inactive, given back when it is active again.
  LRESULT WMActivate(WPARAM wParam);
  LRESULT WMSetFocus();
  // The position, remembered while not minimised.
  LRESULT WMWindowPosChanged(WPARAM wParam, LPARAM lParam);
  // System commands: minimising the main form minimises the application.
  LRESULT WMSysCommand(WPARAM wParam, LPARAM lParam);
  // Close requests and the end of the session.
  LRESULT WMClose();
  LRESULT WMQueryEndSession();
  LRESULT WMEndSession(WPARAM wParam);

  const FormEntry& description_;
  HWND handle_ = nullptr;
  int dpi_ = kDefaultDpi;
  HBRUSH brush_ = nullptr;  // the background: a system colour's brush or ownBrush_
  ScopedBrush ownBrush_;
  std::vector<std::pair<const TFontEntry*, ScopedFont>> fonts_;
  TColor fontColor_ = clWindowText;
  TMainMenu* menu_ = nullptr;
  std::vector<TControl*> controls_;  // the controls this form created, in their order
  HWND savedFocus_ = nullptr;
  bool shown_ = false;
  // What Left and Top report while the window is minimised: its last position while it was not,
  // or where SetTopLeft has put it since.
  int left_ = 0, top_ = 0;

  static constexpr int kDefaultDpi = 96;
};

}  // namespace vcl
