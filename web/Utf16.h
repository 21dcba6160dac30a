// UTF-16, the form of the page's strings.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "Utf8.h"

namespace web {

// Writes the UTF-16 of a UTF-8 text at `out`, which has room for in.size() units (never more
// units than bytes), and returns the number of units; a broken byte becomes U+FFFD. Two- and
// three-byte characters (Japanese text) are read inline, the rest by vcl::Utf8CodePointAt.
inline std::size_t Utf8ToUtf16(std::string_view in, char16_t* out) {
  const auto* b = reinterpret_cast<const unsigned char*>(in.data());
  const std::size_t n = in.size();
  char16_t* p = out;
  for (std::size_t i = 0; i < n;) {
    const unsigned c = b[i];
    if (c < 0x80) {
      *p++ = static_cast<char16_t>(c);
      ++i;
      continue;
    }
    if (c >= 0xE0 && c <= 0xEF && i + 2 < n && (b[i + 1] & 0xC0) == 0x80 && (b[i + 2] & 0xC0) == 0x80) {
      const unsigned cp = (c & 0x0Fu) << 12 | (b[i + 1] & 0x3Fu) << 6 | (b[i + 2] & 0x3Fu);
      if (cp >= 0x800 && (cp < 0xD800 || cp > 0xDFFF)) {
        *p++ = static_cast<char16_t>(cp);
        i += 3;
        continue;
      }
    } else if (c >= 0xC2 && c <= 0xDF && i + 1 < n && (b[i + 1] & 0xC0) == 0x80) {
      *p++ = static_cast<char16_t>((c & 0x1Fu) << 6 | (b[i + 1] & 0x3Fu));
      i += 2;
      continue;
    }
    std::size_t length = 1;
    long cp = vcl::Utf8CodePointAt(in, i, length);
    if (cp < 0) cp = 0xFFFD;
    if (cp > 0xFFFF) {
      *p++ = static_cast<char16_t>(0xD800 + ((cp - 0x10000) >> 10));
      *p++ = static_cast<char16_t>(0xDC00 + ((cp - 0x10000) & 0x3FF));
    } else {
      *p++ = static_cast<char16_t>(cp);
    }
    i += length;
  }
  return static_cast<std::size_t>(p - out);
}

// The same into a string of its own.
inline std::u16string Utf8ToUtf16(std::string_view in) {
  std::u16string out(in.size(), u'\0');
  out.resize(Utf8ToUtf16(in, out.data()));
  return out;
}

// The number of UTF-16 units of a UTF-8 text (a broken byte counts as one).
inline std::size_t Utf16Length(std::string_view in) {
  std::size_t units = 0;
  for (std::size_t i = 0; i < in.size();) {
    std::size_t length = 1;
    const long cp = static_cast<unsigned char>(in[i]) < 0x80 ? in[i] : vcl::Utf8CodePointAt(in, i, length);
    units += cp > 0xFFFF ? 2 : 1;
    i += length;
  }
  return units;
}

}  // namespace web
