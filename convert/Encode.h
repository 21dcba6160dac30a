// From text to code lists: the inverse of the rewriting and decoding. Text is code page 932.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>
#include <utility>

#include "Pipeline.h"

namespace convert {

// The JIS X 0208 pair of a Shift-JIS pair: the exact inverse of JisToSjis on every row and cell
// of JIS X 0208 (both bytes 0x21-0x7E). Other pairs give the same arithmetic, modulo 256, and no
// meaning.
std::pair<std::uint8_t, std::uint8_t> SjisToJis(std::uint8_t lead, std::uint8_t trail);

// True for a Shift-JIS pair whose JIS X 0208 code lies in the rows that hold JIS X 0208
// characters (1-8 and 16-84); code page 932's own additions (the NEC row 13, the IBM extensions,
// the user-defined area) lie outside them.
bool HasJisX0208Code(std::uint8_t lead, std::uint8_t trail);

// True for a byte that can follow a lead byte in a code page 932 double-byte character.
constexpr bool IsCp932TrailByte(std::uint8_t b) { return b >= 0x40 && b <= 0xFC && b != 0x7F; }

// True for a byte that is a single-byte character of code page 932: 0x01-0x7F and the half-width
// katakana 0xA1-0xDF (not the zero byte, 0x80, 0xA0, 0xFD-0xFF or a lead byte).
constexpr bool IsCp932SingleByte(std::uint8_t b) { return (b >= 0x01 && b <= 0x7F) || (b >= 0xA1 && b <= 0xDF); }

// The two upper-case hexadecimal digits of every byte, the high one first.
struct HexDigitPairs {
  char digits[256][2];
  constexpr HexDigitPairs() : digits() {
    constexpr char kDigits[] = "0123456789ABCDEF";
    for (unsigned b = 0; b < 256; ++b) {
      digits[b][0] = kDigits[b >> 4];
      digits[b][1] = kDigits[b & 0x0F];
    }
  }
};
inline constexpr HexDigitPairs kHexDigitPairs{};

// The length of the code page 932 character at the start of `text`: 1, 2, or 0 when it is no
// character (the zero byte, 0x80, 0xA0, 0xFD-0xFF, or a lead byte without a trail byte).
std::size_t Cp932CharLength(std::string_view text);

// Encodes code page 932 text into a code list of `system`: upper-case tokens separated by single
// blanks, two digits for a single-byte character, four for a double-byte one (in JIS or FANUC
// codes for those systems; single-byte characters keep their code page 932 byte, which the
// rewriting copies unchanged). Appends to `list` and returns npos on success; otherwise returns
// the 0-based offset of the first character that has no code in `system`, and `list` is left as
// it was. Unassigned double-byte codes are not recognised here: the text must be code page 932
// text.
std::size_t EncodeCodeList(std::string_view text, ListSystem system, AnsiString& list);

inline constexpr std::size_t kEncoded = static_cast<std::size_t>(-1);

}  // namespace convert
