// The baseline of the start-up measurement: a bare Win32 program that opens one empty window.
// Built a second time as bare_window_shell.exe, which also imports shell32 and ole32, the DLLs of
// the shell services, so that what the loader spends on those two is measured beside the bare
// window.
#include <windows.h>

#include "StartupPhases.h"

#ifdef BARE_WINDOW_IMPORTS_SHELL
#include <objbase.h>
#include <shellapi.h>

// Read, never called: their addresses are enough for the import table to name both DLLs.
void* const volatile shellImports[] = {reinterpret_cast<void*>(&ShellExecuteA), reinterpret_cast<void*>(&CoInitialize)};
#endif

namespace {
LRESULT CALLBACK WindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_DESTROY) {
    PostQuitMessage(0);
    return 0;
  }
  return DefWindowProcA(window, message, wParam, lParam);
}
}  // namespace

int WINAPI WinMain(HINSTANCE instance, HINSTANCE, LPSTR, int) {
  vcl::phases::Mark("WinMain");
#ifdef BARE_WINDOW_IMPORTS_SHELL
  if (!shellImports[0] || !shellImports[1]) return 1;
#endif
  WNDCLASSA wc{};
  wc.lpfnWndProc = WindowProc;
  wc.hInstance = instance;
  wc.hCursor = LoadCursorA(nullptr, reinterpret_cast<LPCSTR>(IDC_ARROW));
  wc.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1);
  wc.lpszClassName = "BareWindow";
  RegisterClassA(&wc);
  HWND window = CreateWindowExA(0, "BareWindow", "Bare", WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX,
                                10, 10, 368, 339, nullptr, nullptr, instance, nullptr);
  vcl::phases::Mark("window");
  ShowWindow(window, SW_SHOWNORMAL);
  vcl::phases::Mark("ShowWindow");
  UpdateWindow(window);
  vcl::phases::Mark("UpdateWindow");
  vcl::phases::Report();
  MSG message;
  while (GetMessageA(&message, nullptr, 0, 0) > 0) {
    TranslateMessage(&message);
    DispatchMessageA(&message);
  }
  return 0;
}
