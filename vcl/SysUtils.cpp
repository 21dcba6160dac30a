#include "SysUtils.h"

namespace vcl {

AnsiString NotAnIntegerMessage(std::string_view text) {
  AnsiString message = "'";
  message.append(text);
  message.append("' は整数ではありません");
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
