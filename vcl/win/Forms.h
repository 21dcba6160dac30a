// Forms and the application object.
//
// A form is built from its window description (FormDescription.h) after the C++ object is
// constructed; then OnCreate runs, with the window still hidden. TApplication::Run shows the main
// form (OnShow first, then the window becomes visible) and runs the message loop until the main
// form is closed. An exception that leaves an event handler run from a window message is caught
// in the window procedure and shown in the error box; the program goes on.
#pragma once

#include <windows.h>

#include <cstring>
#include <new>
#include <string_view>
#include <utility>
#include <vector>

#include "Classes.h"
#include "Controls.h"
#include "FormDescription.h"
#include "Menus.h"
#include "SysUtils.h"

namespace vcl {

class TApplication;

class TForm : public TComponent {
 public:
  TForm(TComponent* owner, const FormEntry& description);
  ~TForm() override;

  HWND Handle() const { return handle_; }
  static TForm* FromHandle(HWND handle);

  AnsiString Caption() const;
  void SetCaption(std::string_view caption);

  // The outer window's top-left corner in screen pixels (while minimised: where it was before).
  int Left() const;
  void SetLeft(int left);
  int Top() const;
  void SetTop(int top);
  // The resolution the description was scaled to.
  int PixelsPerInch() const { return dpi_; }

  bool Visible() const;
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

  void CreateFromDescription();
  void CreateComponent(const ComponentEntry& entry, int id);
  void SetClientSize(int width, int height);
  std::vector<TControl*> TabList() const;
  void SelectNext(TControl* current, bool forward);
  void RestoreFocus();
  HFONT FontFor(const TFontEntry* entry);
  bool DialogKey(const MSG& message);

  static LRESULT CALLBACK WindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
  LRESULT HandleMessage(UINT message, WPARAM wParam, LPARAM lParam);

  const FormEntry& description_;
  HWND handle_ = nullptr;
  int dpi_ = kDefaultDpi;
  HBRUSH brush_ = nullptr;
  bool ownsBrush_ = false;
  std::vector<std::pair<const TFontEntry*, HFONT>> fonts_;
  TColor fontColor_ = clWindowText;
  TMainMenu* menu_ = nullptr;
  HWND savedFocus_ = nullptr;
  bool shown_ = false;
  int left_ = 0, top_ = 0;  // the last position while not minimised

  static constexpr int kDefaultDpi = 96;
};

class TApplication : public TComponent {
 public:
  TApplication();
  ~TApplication() override;

  // Creates the application's own top-level window and loads the icon "MAINICON". The window
  // has no size; once the loop runs it is shown and carries the program's taskbar button, with
  // the title as its text, and it owns the forms (which therefore have no button of their own).
  void Initialize();

  const AnsiString& Title() const { return title_; }
  // The text of the application's window and the caption of the error box.
  void SetTitle(std::string_view title);

  HWND Handle() const { return handle_; }
  HICON Icon() const { return icon_; }
  TForm* MainForm() const { return mainForm_; }

  // The running executable's full path, as GetModuleFileNameA reports it for the process's own
  // module into a buffer of 261 bytes (up to the first zero byte). Read once, on the first call;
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
  void FinishFormCreation(TForm* form);
  bool IsDialogKey(const MSG& message);
  friend class TForm;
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
