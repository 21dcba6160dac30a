#include "ShellApi.h"

#include <shellapi.h>

#include <cstring>

namespace shell {

namespace {

// shell32 and ole32 are loaded when the first shell command runs, not with the program, whose
// start they would lengthen while most runs never use them. Loaded from the system folder only.
HMODULE LoadSystemLibrary(const char* name) {
  char path[MAX_PATH] = {};
  const UINT length = GetSystemDirectoryA(path, MAX_PATH);
  const std::size_t nameLength = std::strlen(name);
  if (length == 0 || length + 1 + nameLength >= MAX_PATH) return nullptr;
  path[length] = '\\';
  std::memcpy(path + length + 1, name, nameLength + 1);
  return LoadLibraryA(path);
}

// `function` of `module` as a pointer of the type of `slot`, or `fallback` when either is missing.
template <class Function>
void Resolve(Function& slot, HMODULE module, const char* function, Function fallback) {
  const FARPROC found = module ? GetProcAddress(module, function) : nullptr;
  slot = found ? reinterpret_cast<Function>(reinterpret_cast<void*>(found)) : fallback;
}

// What stands in for a function that cannot be had: the failure its caller already handles.
HRESULT WINAPI NoCoInitialize(LPVOID) { return E_FAIL; }
void WINAPI NoCoUninitialize() {}
HRESULT WINAPI NoCoCreateInstance(REFCLSID, LPUNKNOWN, DWORD, REFIID, LPVOID* object) {
  if (object) *object = nullptr;
  return E_FAIL;
}
HRESULT WINAPI NoSHGetSpecialFolderLocation(HWND, int, PIDLIST_ABSOLUTE* list) {
  if (list) *list = nullptr;
  return E_FAIL;
}
BOOL WINAPI NoSHGetPathFromIDListA(PCIDLIST_ABSOLUTE, LPSTR) { return FALSE; }
void WINAPI NoCoTaskMemFree(LPVOID) {}
HINSTANCE WINAPI NoShellExecuteA(HWND, LPCSTR, LPCSTR, LPCSTR, LPCSTR, INT) {
  return reinterpret_cast<HINSTANCE>(static_cast<INT_PTR>(SE_ERR_DLLNOTFOUND));
}
int WINAPI NoShellAboutA(HWND, LPCSTR, LPCSTR, HICON) { return FALSE; }

}  // namespace

const ShellApi& WindowsShellApi() {
  static const ShellApi api = [] {
    const HMODULE ole32 = LoadSystemLibrary("ole32.dll");
    const HMODULE shell32 = LoadSystemLibrary("shell32.dll");
    ShellApi table{};
    Resolve(table.CoInitialize, ole32, "CoInitialize", &NoCoInitialize);
    Resolve(table.CoUninitialize, ole32, "CoUninitialize", &NoCoUninitialize);
    Resolve(table.CoCreateInstance, ole32, "CoCreateInstance", &NoCoCreateInstance);
    Resolve(table.SHGetSpecialFolderLocation, shell32, "SHGetSpecialFolderLocation", &NoSHGetSpecialFolderLocation);
    Resolve(table.SHGetPathFromIDListA, shell32, "SHGetPathFromIDListA", &NoSHGetPathFromIDListA);
    Resolve(table.CoTaskMemFree, ole32, "CoTaskMemFree", &NoCoTaskMemFree);
    table.MultiByteToWideChar = ::MultiByteToWideChar;
    Resolve(table.ShellExecuteA, shell32, "ShellExecuteA", &NoShellExecuteA);
    Resolve(table.ShellAboutA, shell32, "ShellAboutA", &NoShellAboutA);
    return table;
  }();
  return api;
}

ShellApi& Api() {
  static ShellApi api = WindowsShellApi();
  return api;
}

}  // namespace shell
