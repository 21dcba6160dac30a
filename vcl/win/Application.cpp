#include <exception>

#include "ErrorText.h"
#include "Forms.h"
#include "PathText.h"
#include "StartupPhases.h"
#include "WinText.h"

namespace vcl {

namespace {

TApplication theApplication;

constexpr const char* kApplicationClass = "TApplication";

BOOL CALLBACK CollectEnabledWindow(HWND window, LPARAM list) {
  if (IsVisibleAndEnabled(window)) reinterpret_cast<std::vector<HWND>*>(list)->push_back(window);
  return TRUE;
}

}  // namespace

TApplication* Application = &theApplication;

void ShowCurrentException() noexcept {
  try {
    throw;
  } catch (const Exception& e) {
    Application->ShowException(e);
  } catch (const std::exception& e) {
    Application->ShowException(Exception(e.what()));
  } catch (...) {
    Application->ShowException(Exception("Unknown exception"));
  }
}

TApplication::TApplication() : TComponent(nullptr) {}

TApplication::~TApplication() {
  // The forms go first, while the application object is still whole.
  while (!Components().empty()) delete Components().back();
  if (handle_) DestroyWindow(handle_);
}

void TApplication::Initialize() {
  if (handle_) return;
  const HINSTANCE instance = GetModuleHandleA(nullptr);
  icon_ = LoadIconA(instance, "MAINICON");
  // The small icon from the same resource, at the system's small size: the one the system would
  // make for the class from the large icon, pixel for pixel, in a third of the time it takes.
  smallIcon_.reset(static_cast<HICON>(LoadImageA(instance, "MAINICON", IMAGE_ICON, GetSystemMetrics(SM_CXSMICON),
                                                 GetSystemMetrics(SM_CYSMICON), LR_DEFAULTCOLOR)));
  RegisterWindowClass(kApplicationClass, &TApplication::WindowProc, icon_, 0, smallIcon_.get());
  // The application's own top-level window: no size, in the middle of the screen; it carries the
  // title and, once shown, the taskbar button.
  handle_ = CreateWindowExA(
      0, kApplicationClass, title_.c_str(), WS_POPUP | WS_CAPTION | WS_CLIPSIBLINGS | WS_SYSMENU | WS_MINIMIZEBOX,
      GetSystemMetrics(SM_CXSCREEN) / 2, GetSystemMetrics(SM_CYSCREEN) / 2, 0, 0, nullptr, nullptr, instance, nullptr);
  if (!handle_) throw Exception("Cannot create the application window");
}

const AnsiString& TApplication::ExeName() const {
  if (!exeNameRead_) {
    exeName_ = ReadModulePath([](char* buffer, std::size_t size) -> std::size_t {
      return GetModuleFileNameA(nullptr, buffer, static_cast<DWORD>(size));
    });
    exeNameRead_ = true;
  }
  return exeName_;
}

void TApplication::SetTitle(std::string_view title) {
  title_ = UpToFirstZero(title);
  if (handle_) SetWindowTextA(handle_, title_.c_str());
}

void TApplication::FinishFormCreation(TForm* form) {
  form->CreateFromDescription();
  if (form->OnCreate) form->OnCreate(form);
  phases::Mark("OnCreate");
  if (!mainForm_) mainForm_ = form;
}

void TApplication::Run() {
  if (!mainForm_) return;
  mainForm_->Show();                       // an exception here leaves Run
  ShowWindow(handle_, SW_SHOWNOACTIVATE);  // the taskbar button
  phases::Mark("taskbar button");
  phases::Report();
  MSG message{};
  while (!terminated_) {
    const BOOL got = GetMessageA(&message, nullptr, 0, 0);
    if (got == 0 || got == -1) {
      terminated_ = true;
      break;
    }
    if (HandleDialogKey(message)) continue;
    TranslateMessage(&message);
    DispatchMessageA(&message);
  }
}

void TApplication::Minimize() {
  if (IsIconic(handle_)) return;
  if (mainForm_) ShowWindow(mainForm_->Handle(), SW_HIDE);
  ShowWindow(handle_, SW_MINIMIZE);
}

void TApplication::Restore() {
  if (IsIconic(handle_)) ShowWindow(handle_, SW_RESTORE);
  if (mainForm_) {
    ShowWindow(mainForm_->Handle(), SW_SHOW);
    SetActiveWindow(mainForm_->Handle());
  }
}

void TApplication::Terminate() {
  terminated_ = true;
  PostQuitMessage(0);  // wakes GetMessage even when the close came as a message sent from outside
}

bool TApplication::HandleDialogKey(const MSG& message) {
  if (message.message != WM_KEYDOWN || !message.hwnd) return false;
  TForm* form = TForm::FromHandle(GetAncestor(message.hwnd, GA_ROOT));
  if (!form) return false;
  try {
    return form->HandleDialogKey(message);
  } catch (...) {
    ShowCurrentException();
    return true;
  }
}

void TApplication::ShowException(const Exception& e) {
  const AnsiString text = ErrorBoxText(e.Message());
  const HWND active = GetActiveWindow();
  const HWND focus = GetFocus();
  // Modal to the whole program: every window of it is disabled while the box is shown.
  std::vector<HWND> disabled;
  EnumThreadWindows(GetCurrentThreadId(), &CollectEnabledWindow, reinterpret_cast<LPARAM>(&disabled));
  for (HWND window : disabled) EnableWindow(window, FALSE);
  MessageBoxA(active ? active : handle_, text.c_str(), title_.c_str(), MB_ICONSTOP | MB_OK);
  for (HWND window : disabled)
    if (IsWindow(window)) EnableWindow(window, TRUE);
  if (active && IsWindow(active)) SetActiveWindow(active);
  if (focus && IsWindow(focus)) SetFocus(focus);
}

// The window procedure ------------------------------------------------------------------------

LRESULT CALLBACK TApplication::WindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  // No C++ exception leaves a window procedure.
  try {
    switch (message) {
      case WM_CLOSE: return Application->WMClose();
      case WM_SYSCOMMAND: return Application->WMSysCommand(window, wParam, lParam);
      case WM_ACTIVATE: return Application->WMActivate(window, wParam, lParam);
      default: return DefWindowProcA(window, message, wParam, lParam);
    }
  } catch (...) {
    ShowCurrentException();
    return 0;
  }
}

LRESULT TApplication::WMClose() {
  if (mainForm_) mainForm_->Close();
  return 0;
}

LRESULT TApplication::WMSysCommand(HWND window, WPARAM wParam, LPARAM lParam) {
  switch (wParam & 0xFFF0) {
    case SC_MINIMIZE: Minimize(); return 0;
    case SC_RESTORE: Restore(); return 0;
    default: return DefWindowProcA(window, WM_SYSCOMMAND, wParam, lParam);
  }
}

LRESULT TApplication::WMActivate(HWND window, WPARAM wParam, LPARAM lParam) {
  const bool activated = LOWORD(wParam) != WA_INACTIVE && !HIWORD(wParam);
  if (activated && mainForm_ && IsVisibleAndEnabled(mainForm_->Handle())) {
    SetActiveWindow(mainForm_->Handle());
    return 0;
  }
  return DefWindowProcA(window, WM_ACTIVATE, wParam, lParam);
}

}  // namespace vcl
