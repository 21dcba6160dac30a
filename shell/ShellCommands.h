// What the main window's Help and Other menus ask of the Windows shell. Nothing here shows a
// message or raises an error: the shell's results are not examined.
#pragma once

#include <windows.h>

#include <string_view>

namespace shell {

// The folder selector of the shortcut command: the current user's desktop directory.
inline constexpr int kDesktopFolder = 1;

// Writes a shell link to `executablePath` into `folder` (kDesktopFolder): named after the
// executable with the extension ".lnk", target and icon (index 0) the executable, working
// directory its folder. `owner` is the owner window of the folder lookup. Writes nothing when
// COM or the link object cannot be had, the folder cannot be found, the link path does not fit
// into MAX_PATH bytes, or `folder` selects no folder.
void CreateShortcut(HWND owner, int folder, std::string_view executablePath);

// Hands `address` to the shell's default handler, unchanged, with the show command SW_HIDE.
void OpenAddress(const char* address);

// The shell's about box, owned by `owner`, until the user closes it.
void ShowAboutBox(HWND owner, const char* applicationText, const char* otherText, HICON icon);

}  // namespace shell
