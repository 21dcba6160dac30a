// The one seam between the shell commands and Windows: every shell and COM function they call
// goes through this table. The program uses the real functions; a test puts recording or failing
// ones in their place. The methods of the link object are reached through its own interfaces,
// which the table's CoCreateInstance hands out.
#pragma once

#include <windows.h>
#include <shlobj.h>

namespace shell {

struct ShellApi {
  HRESULT(WINAPI* CoInitialize)(LPVOID reserved);
  void(WINAPI* CoUninitialize)();
  HRESULT(WINAPI* CoCreateInstance)(REFCLSID clsid, LPUNKNOWN outer, DWORD context, REFIID iid, LPVOID* object);
  HRESULT(WINAPI* SHGetSpecialFolderLocation)(HWND owner, int folder, PIDLIST_ABSOLUTE* list);
  BOOL(WINAPI* SHGetPathFromIDListA)(PCIDLIST_ABSOLUTE list, LPSTR path);
  // Frees an item-id list the shell handed out.
  void(WINAPI* CoTaskMemFree)(LPVOID memory);
  int(WINAPI* MultiByteToWideChar)(UINT codePage, DWORD flags, LPCCH text, int length, LPWSTR wide, int wideLength);
  HINSTANCE(WINAPI* ShellExecuteA)
  (HWND owner, LPCSTR operation, LPCSTR file, LPCSTR parameters, LPCSTR directory, INT showCommand);
  int(WINAPI* ShellAboutA)(HWND owner, LPCSTR application, LPCSTR otherText, HICON icon);
};

// The table bound to Windows' own functions. The first call loads ole32 and shell32 from the
// system folder; a function that cannot be had is replaced by one that fails as its caller
// expects (E_FAIL, FALSE, SE_ERR_DLLNOTFOUND, or nothing done).
const ShellApi& WindowsShellApi();

// The table the commands use: Windows' own functions unless a test has put others in. Nothing
// is loaded before its first call.
ShellApi& Api();

}  // namespace shell
