// Path scanning on code page 932 text. A byte that is the second byte of a double-byte character
// is never taken for "\", ":" or ".", so a name holding a character such as ソ (83 5C) is not
// split inside that character.
#pragma once

#include <cstddef>
#include <cstring>
#include <string>
#include <string_view>

#include "AnsiString.h"

namespace vcl {

inline constexpr std::size_t kNoPosition = static_cast<std::size_t>(-1);

// The size of the first buffer the executable's own path is read into (GetModuleFileNameA).
inline constexpr std::size_t kModulePathBuffer = 261;
// Beyond this size the path is taken as it comes: no Windows path is longer.
inline constexpr std::size_t kModulePathLimit = 1 << 16;
// The bytes a read of the path must leave unused for the read to count as whole: its zero byte and
// the two bytes of a double-byte character that a cut may have left out.
inline constexpr std::size_t kModulePathSpare = 3;

// The executable's whole path, read through `read(buffer, size)`, which works as
// GetModuleFileNameA: it writes at most `size` bytes into `buffer` and returns the length of the
// path it wrote, or 0 on failure. A path that does not fit comes back cut, and how depends on where
// the cut falls: Windows returns `size` (the buffer full, with or without a zero byte), but Wine,
// when the buffer ends inside a double-byte character, writes the bytes before that character and
// a zero and returns their length, below `size`, with no error. So a read counts as the whole path
// only when the buffer had room to spare for its zero byte and one more double-byte character;
// otherwise it is read again into a buffer twice as large, until it does. A code page 932 path of
// more than 260 bytes (about 130 double-byte characters) thus comes back whole, wherever its
// characters fall. The result ends at the first zero byte.
template <class Read>
AnsiString ReadModulePath(Read read) {
  std::string buffer;
  for (std::size_t size = kModulePathBuffer;; size *= 2) {
    buffer.assign(size, '\0');
    std::size_t length = read(buffer.data(), size);
    if (length > size) length = size;
    const bool whole = length + kModulePathSpare <= size;
    if (whole || 2 * size > kModulePathLimit) {
      const void* zero = std::memchr(buffer.data(), '\0', length);
      if (zero) length = static_cast<std::size_t>(static_cast<const char*>(zero) - buffer.data());
      buffer.resize(length);
      return buffer;
    }
  }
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
