// The application object: the program's own top-level window (taskbar button, title, icon), the
// creation of forms, the message loop and the error box.
#pragma once

#include <windows.h>

#include <new>
#include <string_view>

#include "Classes.h"
#include "Handles.h"
#include "SysUtils.h"

namespace vcl {

class TForm;

class TApplication : public TComponent {
 public:
  TApplication();
  ~TApplication() override;

  // Creates the application's own top-level window and loads the icon "MAINICON". The window
  // has no size; once the loop runs it is shown and carries the program's taskbar button, with
  // the title as its text, and it owns the forms (which therefore have no button of their own).
  void Initialize();

  // The text of the application's window and the caption of the error box.
  void SetTitle(std::string_view title);

  HWND Handle() const { return handle_; }
  HICON Icon() const { return icon_; }
  TForm* MainForm() const { return mainForm_; }

  // The running executable's whole path, as GetModuleFileNameA reports it for the process's own
  // module (read again into a larger buffer while it does not fit). Read once, on the first call;
  // usable before Initialize.
  const AnsiString& ExeName() const;

  // Creates a form owned by the application and builds its window from its description, then
  // runs its OnCreate. `*reference` names the form from before its constructor runs, so that the
  // constructor, the building of the window and OnCreate find the form through it; it is reset to
  // nullptr when any of them throws. The first form created becomes the main form.
  template <class T>
  void CreateForm(T** reference);

  // Shows the main form and dispatches messages until the application is told to terminate.
  void Run();
  void Terminate();

  // Minimising the main form minimises the application: the form is hidden and the taskbar
  // button shows the application minimised; restoring it shows the form again.
  void Minimize();
  void Restore();

  // The error box: the message (with a full stop added, see ErrorBoxText) captioned with the
  // title, stop icon, one OK button, modal to every window of the program. Afterwards the window
  // that was active and the keyboard focus are restored.
  void ShowException(const Exception& e);

 private:
  friend class TForm;
  void FinishFormCreation(TForm* form);
  // Gives a key press to the navigation of the form it was typed into; true when the form took
  // it, and then it goes no further.
  bool HandleDialogKey(const MSG& message);

  // The window procedure of the application's window, and one handler per message it answers.
  // `window` is the application's window, also while CreateWindowExA is still making it.
  static LRESULT CALLBACK WindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
  // The taskbar button's Close: the main form's close request.
  LRESULT WMClose();
  // The taskbar button's Minimise and Restore.
  LRESULT WMSysCommand(HWND window, WPARAM wParam, LPARAM lParam);
  // Activating the application (by its taskbar button) activates the main form, when that is
  // visible and enabled (no modal box is up).
  LRESULT WMActivate(HWND window, WPARAM wParam, LPARAM lParam);

  AnsiString title_;
  mutable AnsiString exeName_;
  mutable bool exeNameRead_ = false;
  HWND handle_ = nullptr;
  HICON icon_ = nullptr;  // shared: the system keeps it
  ScopedIcon smallIcon_;  // the class's small icon, ours
  TForm* mainForm_ = nullptr;
  bool terminated_ = false;
};

extern TApplication* Application;

// Shows the exception being handled in the application's error box; for use in a catch block at
// a Win32 callback boundary, which no C++ exception may cross.
void ShowCurrentException() noexcept;

template <class T>
void TApplication::CreateForm(T** reference) {
  // The storage first, so that `*reference` can name the form before its constructor runs. The
  // storage is not cleared: every field of a form has an initialiser, and none is read before
  // its initialiser has run.
  void* memory = ::operator new(sizeof(T));
  *reference = static_cast<T*>(memory);
  T* form = nullptr;
  try {
    form = ::new (memory) T(this);
  } catch (...) {
    *reference = nullptr;
    ::operator delete(memory);
    throw;
  }
  try {
    FinishFormCreation(form);
  } catch (...) {
    *reference = nullptr;
    delete form;
    throw;
  }
}

}  // namespace vcl
