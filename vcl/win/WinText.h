// Window texts, window states and window classes, the way every window of the library uses them.
#pragma once

#include <windows.h>

#include <string_view>

#include "AnsiString.h"

namespace vcl {

// The window's text (GetWindowTextA), code page 932 bytes.
AnsiString WindowText(HWND window);
// Sets the window's text; a Win32 window takes zero-terminated text, so `text` ends at its first
// zero byte.
void SetWindowTextBytes(HWND window, std::string_view text);

// True when an edit control certainly hands back exactly `text` once it holds it: no control
// bytes (which a single-line box may treat otherwise), and every character turns into a UTF-16
// character and back into the same bytes in the ANSI code page, the conversion a Unicode control
// makes on the way in and on the way out. A control that keeps the ANSI bytes themselves hands
// such a text back unchanged as well. False says only that the control may show it otherwise.
bool IsShownAsItIs(std::string_view text);

// True when the window and every window it is a child of are visible (WS_VISIBLE) and the window
// takes input (not disabled); false for a null handle or one that names no window.
bool IsVisibleAndEnabled(HWND window);

// Registers a window class of this module unless a class of that name is registered already;
// throws when the registration fails. Without `smallIcon` the system makes the class's small
// icon from `icon`.
void RegisterWindowClass(const char* name, WNDPROC procedure, HICON icon, UINT style = 0, HICON smallIcon = nullptr);

}  // namespace vcl
