// What a byte is in code page 932 text: the one definition of its byte classes, for the path
// scanning of this library, the conversion engine and the text codecs alike.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace vcl {

// True for a lead byte of a code page 932 double-byte character (0x81-0x9F, 0xE0-0xFC).
constexpr bool IsCp932LeadByte(char c) {
  const auto b = static_cast<unsigned char>(c);
  return (b >= 0x81 && b <= 0x9F) || (b >= 0xE0 && b <= 0xFC);
}

// True for a byte that can follow a lead byte in a code page 932 double-byte character.
constexpr bool IsCp932TrailByte(std::uint8_t b) { return b >= 0x40 && b <= 0xFC && b != 0x7F; }

// True for a byte that is a single-byte character of code page 932: 0x01-0x7F and the half-width
// katakana 0xA1-0xDF (not the zero byte, 0x80, 0xA0, 0xFD-0xFF or a lead byte).
constexpr bool IsCp932SingleByte(std::uint8_t b) { return (b >= 0x01 && b <= 0x7F) || (b >= 0xA1 && b <= 0xDF); }

// The length of the code page 932 character at the start of `text`: 1, 2, or 0 when it is no
// character (the zero byte, 0x80, 0xA0, 0xFD-0xFF, or a lead byte without a trail byte).
constexpr std::size_t Cp932CharLength(std::string_view text) {
  if (text.empty()) return 0;
  if (IsCp932LeadByte(text[0])) {
    return text.size() >= 2 && IsCp932TrailByte(static_cast<std::uint8_t>(text[1])) ? 2 : 0;
  }
  return IsCp932SingleByte(static_cast<std::uint8_t>(text[0])) ? 1 : 0;
}

// The number of characters of a code page 932 text, a byte that is no character counting as one.
constexpr std::size_t CountCp932Chars(std::string_view text) {
  std::size_t count = 0;
  for (std::size_t i = 0; i < text.size(); ++count) {
    const std::size_t length = Cp932CharLength(text.substr(i));
    i += length == 0 ? 1 : length;
  }
  return count;
}

}  // namespace vcl
