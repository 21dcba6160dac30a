// Hexadecimal digits both ways, for every reader and writer of tokens in the engine: the digits
// of a byte (upper case, the high one first) and the value of a pair of digits, in tables made at
// compile time from the one digit rule of vcl::HexDigitValue (0-9, A-F, a-f).
#pragma once

#include <cstdint>
#include <cstring>

#include "SysUtils.h"

namespace convert {

// The two upper-case digits of every byte, the high one first.
struct HexDigitsOfBytes {
  char digits[256][2];
  constexpr HexDigitsOfBytes() : digits() {
    constexpr char kDigits[] = "0123456789ABCDEF";
    for (unsigned b = 0; b < 256; ++b) {
      digits[b][0] = kDigits[b >> 4];
      digits[b][1] = kDigits[b & 0x0F];
    }
  }
};
inline constexpr HexDigitsOfBytes kHexDigitsOfBytes{};

// The value of every pair of bytes read as two digits, indexed by the first byte plus 256 times
// the second (the pair as it lies in memory); -1 where either byte is no digit. One look-up for
// two digits, for the fast path (a table of 128 KB: the full conversion reads digits one by one).
struct HexPairValues {
  std::int16_t value[0x10000];
  constexpr HexPairValues() : value() {
    for (unsigned first = 0; first < 256; ++first) {
      for (unsigned second = 0; second < 256; ++second) {
        const int high = vcl::HexDigitValue(static_cast<char>(first));
        const int low = vcl::HexDigitValue(static_cast<char>(second));
        value[first | second << 8] = static_cast<std::int16_t>(high < 0 || low < 0 ? -1 : high * 16 + low);
      }
    }
  }
};
inline constexpr HexPairValues kHexPairValues{};

// Writes the two digits of the byte `value` (its low eight bits) at `out`; returns the end.
inline char* PutHex2(char* out, unsigned value) {
  std::memcpy(out, kHexDigitsOfBytes.digits[value & 0xFF], 2);
  return out + 2;
}

// The value of the two digits at `p`, or -1 when either is no digit.
inline int HexPair(const char* p) {
  return kHexPairValues.value[static_cast<unsigned char>(p[0]) | static_cast<unsigned char>(p[1]) << 8];
}

}  // namespace convert
