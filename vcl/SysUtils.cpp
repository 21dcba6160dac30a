/*
 * Holds the table of two-digit pairs, built at compile time, and the hex conversion, which raises
 * EConvertError with a message that quotes the text.
 */
#include "SysUtils.h"

namespace vcl {

namespace detail {

namespace {
constexpr HexPairTable MakeHexPairs() {
  HexPairTable table{};
  for (unsigned first = 0; first < 256; ++first) {
    for (unsigned second = 0; second < 256; ++second) {
      const int high = HexDigitValue(static_cast<char>(first));
      const int low = HexDigitValue(static_cast<char>(second));
      // The first byte fills the low eight bits of the index, in the same order HexPairValue uses
      // when it builds its look-up index.
      table.value[first | second << 8] = static_cast<std::int16_t>(high < 0 || low < 0 ? -1 : high * 16 + low);
    }
  }
  return table;
}
}  // namespace

constinit const HexPairTable kHexPairs = MakeHexPairs();

}  // namespace detail

AnsiString NotAnIntegerMessage(std::string_view text) {
  AnsiString message = "'";
  message.append(text);
  // "' は整数ではありません" in code page 932, spelled out so that the message does not depend on
  // the compiler's execution character set.
  message.append("'\x20\x82\xCD\x90\xAE\x90\x94\x82\xC5\x82\xCD\x82\xA0\x82\xE8\x82\xDC\x82\xB9\x82\xF1");
  return message;
}

[[noreturn]] static void ThrowNotAHexInteger(std::string_view piece) {
  AnsiString text = "0x";
  text.append(piece);
  throw EConvertError(NotAnIntegerMessage(text), text);
}

int HexToInt(std::string_view piece) {
  // The length is checked first, so the shift below never loses bits. Eight digits such as
  // "FFFFFFFF" fill all 32 bits and cast to -1.
  if (piece.empty() || piece.size() > 8) ThrowNotAHexInteger(piece);
  unsigned value = 0;
  for (char c : piece) {
    const int digit = HexDigitValue(c);
    if (digit < 0) ThrowNotAHexInteger(piece);
    value = (value << 4) | static_cast<unsigned>(digit);
  }
  return static_cast<int>(value);
}

}  // namespace vcl
