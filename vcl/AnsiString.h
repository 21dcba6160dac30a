// Byte strings of code page 932 text and the few operations the program needs on them.
//
// An AnsiString is a plain std::string of bytes; nothing here decodes or re-encodes text.
// Positions are counted in bytes from 1, as the rest of the program counts them.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "Cp932Bytes.h"

namespace vcl {

using AnsiString = std::string;

// True for the bytes Trim removes: 0x00 to 0x20. No byte of a code page 932 double-byte
// character lies in that range, so trimming byte by byte never cuts a character.
constexpr bool IsTrimmable(char c) { return static_cast<unsigned char>(c) <= 0x20; }

std::string_view TrimView(std::string_view s);
std::string_view TrimLeftView(std::string_view s);
std::string_view TrimRightView(std::string_view s);
inline AnsiString Trim(std::string_view s) { return AnsiString(TrimView(s)); }
inline AnsiString TrimLeft(std::string_view s) { return AnsiString(TrimLeftView(s)); }
inline AnsiString TrimRight(std::string_view s) { return AnsiString(TrimRightView(s)); }

// The bytes from 1-based position `pos`, at most `count` of them. A start beyond the end gives
// the empty text and a run past the end is cut there; never an error.
std::string_view SubStringView(std::string_view s, std::size_t pos, std::size_t count);
inline AnsiString SubString(std::string_view s, std::size_t pos, std::size_t count) {
  return AnsiString(SubStringView(s, pos, count));
}

// Appends `value` as exactly two upper-case hexadecimal digits.
void AppendHex2(AnsiString& out, unsigned char value);
AnsiString IntToHex2(unsigned char value);

// The text up to its first zero byte: what a Win32 call that takes zero-terminated text receives.
constexpr std::string_view UpToFirstZero(std::string_view s) { return s.substr(0, s.find('\0')); }

}  // namespace vcl
