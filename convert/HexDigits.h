// The hexadecimal digits of a byte for every writer of tokens in the engine (upper case, the high
// one first), in a table made at compile time. Digits are read by vcl::HexPairValue.
#pragma once

#include <cstdint>
#include <cstring>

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

// Writes the two digits of the byte `value` (its low eight bits) at `out`; returns the end.
inline char* PutHex2(char* out, unsigned value) {
  std::memcpy(out, kHexDigitsOfBytes.digits[value & 0xFF], 2);
  return out + 2;
}

}  // namespace convert
