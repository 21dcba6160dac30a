// Reading UTF-8 text character by character.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string_view>

namespace vcl {

// The UTF-8 character at `offset` of `in` (which it must lie in): its code point, or -1 for a
// sequence that is no character (overlong, a surrogate, beyond U+10FFFF, cut short), and in
// `length` the bytes it takes (1 for a broken one).
long Utf8CodePointAtSlow(std::string_view in, std::size_t offset, std::size_t& length);
inline long Utf8CodePointAt(std::string_view in, std::size_t offset, std::size_t& length) {
  // The common cases of Japanese text first: three bytes, U+0800-U+FFFF without the surrogates,
  // and two, U+0080-U+07FF (Greek, Cyrillic, some symbols).
  const auto b = static_cast<unsigned char>(in[offset]);
  if (b >= 0xE1 && b <= 0xEF && b != 0xED && offset + 2 < in.size()) {
    const auto c1 = static_cast<unsigned char>(in[offset + 1]);
    const auto c2 = static_cast<unsigned char>(in[offset + 2]);
    if ((c1 & 0xC0) == 0x80 && (c2 & 0xC0) == 0x80) {
      length = 3;
      return static_cast<long>((b & 0x0Fu) << 12 | (c1 & 0x3Fu) << 6 | (c2 & 0x3Fu));
    }
  } else if (b >= 0xC2 && b <= 0xDF && offset + 1 < in.size()) {
    const auto c1 = static_cast<unsigned char>(in[offset + 1]);
    if ((c1 & 0xC0) == 0x80) {
      length = 2;
      return static_cast<long>((b & 0x1Fu) << 6 | (c1 & 0x3Fu));
    }
  }
  return Utf8CodePointAtSlow(in, offset, length);
}

// The number of characters of a UTF-8 text, a broken byte counting as one.
std::size_t CountUtf8Chars(std::string_view in);
// The byte offset where character `chars` (0-based, counted as CountUtf8Chars counts) starts;
// the text's size where it has no more than `chars` characters.
std::size_t Utf8OffsetOfChar(std::string_view in, std::size_t chars);

// True when every byte is ASCII (below 0x80).
inline bool IsAscii(std::string_view in) {
  const char* p = in.data();
  std::size_t n = in.size();
  for (; n >= 8; p += 8, n -= 8) {
    std::uint64_t word;
    std::memcpy(&word, p, 8);
    if (word & 0x8080808080808080u) return false;
  }
  for (; n > 0; ++p, --n) {
    if (static_cast<unsigned char>(*p) >= 0x80) return false;
  }
  return true;
}

}  // namespace vcl
