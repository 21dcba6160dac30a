// UTF-16, the form of the page's strings.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "Utf8.h"

namespace web {

// The UTF-16 of a UTF-8 text; a broken byte becomes U+FFFD.
inline std::u16string Utf8ToUtf16(std::string_view in) {
  std::u16string out(in.size(), u'\0');  // never more units than bytes
  char16_t* p = out.data();
  for (std::size_t i = 0; i < in.size();) {
    const auto b = static_cast<unsigned char>(in[i]);
    if (b < 0x80) {
      *p++ = b;
      ++i;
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
  out.resize(static_cast<std::size_t>(p - out.data()));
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
