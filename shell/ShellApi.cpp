#include "ShellApi.h"

#include <shellapi.h>

namespace shell {

const ShellApi& WindowsShellApi() {
  static const ShellApi api{
      .CoInitialize = ::CoInitialize,
      .CoUninitialize = ::CoUninitialize,
      .CoCreateInstance = ::CoCreateInstance,
      .SHGetSpecialFolderLocation = ::SHGetSpecialFolderLocation,
      .SHGetPathFromIDListA = ::SHGetPathFromIDListA,
      .CoTaskMemFree = ::CoTaskMemFree,
      .MultiByteToWideChar = ::MultiByteToWideChar,
      .ShellExecuteA = ::ShellExecuteA,
      .ShellAboutA = ::ShellAboutA,
  };
  return api;
}

ShellApi& Api() {
  static ShellApi api = WindowsShellApi();
  return api;
}

}  // namespace shell
