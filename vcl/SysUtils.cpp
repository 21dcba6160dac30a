#include "SysUtils.h"

#include <cstring>
#include <string_view>

namespace vcl {

namespace detail {

HexPairTable kHexPairs;

namespace {
// Fills kHexPairs before any other static object of the program is made (the lowest priority
// number a program may use), so that no reader ever sees it empty. Filled at start rather than
// made at compile time, which would put its 128 KB into the executable's file.
struct HexPairsFilled {
  HexPairsFilled() {
    // -1 everywhere (every byte 0xFF), then the 22 x 22 pairs of digits.
    std::memset(kHexPairs.value, 0xFF, sizeof kHexPairs.value);
    constexpr char kDigits[] = "0123456789ABCDEFabcdef";
    for (const char first : std::string_view(kDigits)) {
      for (const char second : std::string_view(kDigits)) {
        kHexPairs.value[static_cast<unsigned char>(first) | static_cast<unsigned char>(second) << 8] =
            static_cast<std::int16_t>(HexDigitValue(first) * 16 + HexDigitValue(second));
      }
    }
  }
};
__attribute__((init_priority(101))) const HexPairsFilled hex_pairs_filled;
}  // namespace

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
  throw EConvertError(NotAnIntegerMessage(text));
}

int HexToInt(std::string_view piece) {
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
