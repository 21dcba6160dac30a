// Path scanning on code page 932 text. A byte that is the second byte of a double-byte character
// is never taken for "\", ":" or ".", so a name holding a character such as ソ (83 5C) is not
// split inside that character.
#pragma once

#include <cstddef>
#include <cstring>
#include <string_view>

#include "AnsiString.h"

namespace vcl {

inline constexpr std::size_t kNoPosition = static_cast<std::size_t>(-1);

// The size of the buffer the executable's own path is read into (GetModuleFileNameA).
inline constexpr std::size_t kModulePathBuffer = 261;

// The executable's path as GetModuleFileNameA left it in `buffer`, having reported `length`:
// the bytes up to the first zero byte, at most `length` and at most the buffer's size.
inline AnsiString ModulePath(const char* buffer, std::size_t length) {
  if (length > kModulePathBuffer) length = kModulePathBuffer;
  const void* zero = std::memchr(buffer, '\0', length);
  return AnsiString(buffer, zero ? static_cast<std::size_t>(static_cast<const char*>(zero) - buffer) : length);
}

// 0-based index of the last byte of `path` that is one of `delimiters` and not the second byte of
// a double-byte character, or kNoPosition.
std::size_t LastDelimiter(std::string_view path, std::string_view delimiters);

// The text after the last "\" or ":" (the whole path when there is none).
AnsiString ExtractFileName(std::string_view path);

// `path` with its extension (the text from the last "." that no "\" or ":" follows) replaced by
// `extension`; a path without extension gets `extension` appended.
AnsiString ChangeFileExt(std::string_view path, std::string_view extension);

}  // namespace vcl
