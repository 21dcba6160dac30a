// The application object: the program's own top-level window (taskbar button, title, icon), the
// creation of forms, the message loop and the error box.
#pragma once

#include <windows.h>

#include <cstring>
#include <new>
#include <string_view>

#include "Classes.h"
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

  // Creates a form owned by the application: `*reference` points at the object before its
  // construction runs (and is reset to nullptr if the creation fails). The first form created
  // becomes the main form.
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
  bool IsDialogKey(const MSG& message);
  static LRESULT CALLBACK WindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

  AnsiString title_;
  mutable AnsiString exeName_;
  mutable bool exeNameRead_ = false;
  HWND handle_ = nullptr;
  HICON icon_ = nullptr;
  TForm* mainForm_ = nullptr;
  bool terminated_ = false;
};

extern TApplication* Application;

template <class T>
void TApplication::CreateForm(T** reference) {
  void* memory = ::operator new(sizeof(T));
  std::memset(memory, 0, sizeof(T));  // every field starts zeroed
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
