// The name of the instance mutex, worked out from the executable's own path. Pure: no Win32.
#pragma once

#include <cstring>
#include <string_view>

#include "AnsiString.h"
#include "PathText.h"

namespace app {

// The size of the buffer the executable's path is read into.
inline constexpr std::size_t kModulePathBuffer = 261;

// The executable's path as GetModuleFileNameA left it in `buffer`, having reported `length`:
// the bytes up to the first zero byte, at most `length` and at most the buffer's size.
inline vcl::AnsiString ModulePath(const char* buffer, std::size_t length) {
  if (length > kModulePathBuffer) length = kModulePathBuffer;
  const void* zero = std::memchr(buffer, '\0', length);
  return vcl::AnsiString(buffer, zero ? static_cast<const char*>(zero) - buffer : length);
}

// The file-name part of the path, extension included: everything after the last "\" or ":",
// the path scanned as code page 932 text. Used unchanged: no prefix, no change of case.
inline vcl::AnsiString InstanceMutexName(std::string_view executablePath) {
  return vcl::ExtractFileName(executablePath);
}

}  // namespace app
