/*
 * Wraps the ANSI Win32 calls for window text, checks whether a text survives a round trip through
 * the ANSI code page, and registers a window class once per name.
 */
#include "WinText.h"

#include <string>

#include "SysUtils.h"

namespace vcl {

AnsiString WindowText(HWND window) {
  const int length = GetWindowTextLengthA(window);
  if (length <= 0) return {};
  // The extra byte holds the terminating zero that GetWindowTextA writes.
  AnsiString text(static_cast<std::size_t>(length) + 1, '\0');
  const int got = GetWindowTextA(window, text.data(), length + 1);
  // Cut to the characters actually copied, which may be fewer than measured, or to empty when the
  // call fails.
  text.resize(got > 0 ? static_cast<std::size_t>(got) : 0);
  return text;
}

void SetWindowTextBytes(HWND window, std::string_view text) {
  SetWindowTextA(window, AnsiString(UpToFirstZero(text)).c_str());
}

bool IsShownAsItIs(std::string_view text) {
  if (text.empty()) return true;
  for (char c : text)
    if (static_cast<unsigned char>(c) < 0x20) return false;
  const int length = static_cast<int>(text.size());
  std::wstring wide(text.size(), L'\0');
  // The output room is `length` units, so a conversion that needs more fails here and the text
  // counts as not shown as it is.
  const int characters = MultiByteToWideChar(CP_ACP, MB_ERR_INVALID_CHARS, text.data(), length, wide.data(), length);
  if (characters <= 0) return false;
  AnsiString back(text.size(), '\0');
  BOOL defaulted = FALSE;
  const int bytes = WideCharToMultiByte(CP_ACP, 0, wide.data(), characters, back.data(), length, nullptr, &defaulted);
  // `defaulted` catches a character with no ANSI form, and the byte comparison catches one that
  // maps back to other bytes.
  return !defaulted && bytes == length && std::string_view(back) == text;
}

bool IsVisibleAndEnabled(HWND window) { return IsWindowVisible(window) && IsWindowEnabled(window); }

void RegisterWindowClass(const char* name, WNDPROC procedure, HICON icon, UINT style, HICON smallIcon) {
  const HINSTANCE instance = GetModuleHandleA(nullptr);
  WNDCLASSEXA wc{};
  wc.cbSize = sizeof wc;
  // A class of that name is already registered, so it is kept; `wc` is then reset because
  // GetClassInfoExA filled it.
  if (GetClassInfoExA(instance, name, &wc)) return;
  wc = WNDCLASSEXA{};
  wc.cbSize = sizeof wc;
  wc.style = style;
  wc.lpfnWndProc = procedure;
  wc.hInstance = instance;
  wc.hIcon = icon;
  wc.hIconSm = smallIcon;
  wc.hCursor = LoadCursorA(nullptr, reinterpret_cast<LPCSTR>(IDC_ARROW));
  wc.lpszClassName = name;
  if (!RegisterClassExA(&wc)) throw Exception(AnsiString("Cannot register the window class ") + name);
}

}  // namespace vcl
