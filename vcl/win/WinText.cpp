#include "WinText.h"

#include "SysUtils.h"

namespace vcl {

AnsiString WindowText(HWND window) {
  const int length = GetWindowTextLengthA(window);
  if (length <= 0) return {};
  AnsiString text(static_cast<std::size_t>(length) + 1, '\0');
  const int got = GetWindowTextA(window, text.data(), length + 1);
  text.resize(got > 0 ? static_cast<std::size_t>(got) : 0);
  return text;
}

void SetWindowTextBytes(HWND window, std::string_view text) {
  SetWindowTextA(window, AnsiString(UpToFirstZero(text)).c_str());
}

void RegisterWindowClass(const char* name, WNDPROC procedure, HICON icon, UINT style) {
  const HINSTANCE instance = GetModuleHandleA(nullptr);
  WNDCLASSEXA wc{};
  wc.cbSize = sizeof wc;
  if (GetClassInfoExA(instance, name, &wc)) return;
  wc = WNDCLASSEXA{};
  wc.cbSize = sizeof wc;
  wc.style = style;
  wc.lpfnWndProc = procedure;
  wc.hInstance = instance;
  wc.hIcon = icon;
  wc.hCursor = LoadCursorA(nullptr, reinterpret_cast<LPCSTR>(IDC_ARROW));
  wc.lpszClassName = name;
  if (!RegisterClassExA(&wc)) throw Exception(AnsiString("Cannot register the window class ") + name);
}

}  // namespace vcl
