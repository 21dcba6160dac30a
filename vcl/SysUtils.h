// The exception classes of our class library and the number conversions that raise them.
#pragma once

#include <cstdint>
#include <exception>

#include "AnsiString.h"

namespace vcl {

// Base class of every error the program raises. The message is code page 932 text; the
// application's error box shows it.
class Exception : public std::exception {
 public:
  explicit Exception(AnsiString message) : message_(std::move(message)) {}
  const AnsiString& Message() const noexcept { return message_; }
  const char* what() const noexcept override { return message_.c_str(); }

 private:
  AnsiString message_;
};

// A text that is not a number.
class EConvertError : public Exception {
 public:
  explicit EConvertError(AnsiString message, AnsiString text = {})
      : Exception(std::move(message)), text_(std::move(text)) {}
  // The text that is no number, as the message quotes it; empty where the message names none.
  const AnsiString& Text() const noexcept { return text_; }

 private:
  AnsiString text_;
};

// A settings file that cannot be written.
class EIniFileException : public Exception {
 public:
  using Exception::Exception;
};

// The message of a failed integer conversion of `text` (the whole text handed to it).
AnsiString NotAnIntegerMessage(std::string_view text);

// The value of "0x" followed by `piece`, read as a hexadecimal integer. The piece must be one to
// eight hexadecimal digits (either case) and nothing else; anything else raises EConvertError
// whose message names the whole text, "0x" included.
int HexToInt(std::string_view piece);

namespace detail {
constexpr int HexDigitValueSlow(unsigned c) {
  if (c >= '0' && c <= '9') return static_cast<int>(c - '0');
  if (c >= 'A' && c <= 'F') return static_cast<int>(c - 'A' + 10);
  if (c >= 'a' && c <= 'f') return static_cast<int>(c - 'a' + 10);
  return -1;
}
struct HexTable {
  signed char value[256];
  constexpr HexTable() : value() {
    for (unsigned c = 0; c < 256; ++c) value[c] = static_cast<signed char>(HexDigitValueSlow(c));
  }
};
inline constexpr HexTable kHexTable{};
// The value of every pair of bytes read as two digits, indexed by the first byte plus 256 times
// the second (the pair as it lies in memory); -1 where either byte is no digit. Made at compile
// time, in SysUtils.cpp alone.
struct HexPairTable {
  std::int16_t value[0x10000];
};
extern const HexPairTable kHexPairs;
}  // namespace detail

// The value of one hexadecimal digit, or -1 for any other byte.
constexpr int HexDigitValue(char c) { return detail::kHexTable.value[static_cast<unsigned char>(c)]; }

// The value of exactly two hexadecimal digits at `p` (0-9, A-F, a-f), or -1 when either byte is
// no digit, in one look-up: the one reader of digit pairs, for the full conversion and the fast
// path alike. HexToInt gives the error.
inline int HexPairValue(const char* p) {
  return detail::kHexPairs.value[static_cast<unsigned char>(p[0]) | static_cast<unsigned char>(p[1]) << 8];
}

}  // namespace vcl
