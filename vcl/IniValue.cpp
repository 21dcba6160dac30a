/*
 * Reads a settings value by hand in one pass from left to right: first the blanks, then the sign,
 * then the prefix. Any byte the grammar does not allow returns the default instead of a partial
 * number.
 */
#include "IniValue.h"

#include "SysUtils.h"

namespace vcl {

std::int32_t IniTextToInt(std::string_view text, std::int32_t defaultValue) {
  std::size_t i = 0;
  while (i < text.size() && text[i] == ' ') ++i;

  bool negative = false;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';

  // Hexadecimal: the sign in front is accepted and has no effect.
  std::size_t digits = 0;
  if (i < text.size() && (text[i] == '$' || text[i] == 'x' || text[i] == 'X')) {
    digits = i + 1;
  } else if (i + 1 < text.size() && text[i] == '0' && (text[i + 1] == 'x' || text[i + 1] == 'X')) {
    digits = i + 2;
  }
  if (digits) {
    if (digits == text.size()) return defaultValue;
    std::uint32_t value = 0;
    int significant = 0;
    for (std::size_t k = digits; k < text.size(); ++k) {
      const int digit = HexDigitValue(text[k]);
      if (digit < 0) return defaultValue;
      // Leading zeros are skipped before the count starts, so "0x000000001" has one significant
      // digit and gives 1.
      if (significant > 0 || digit != 0) {
        if (++significant > 8) return defaultValue;
        value = (value << 4) | static_cast<std::uint32_t>(digit);
      }
    }
    return static_cast<std::int32_t>(value);
  }

  // Decimal.
  if (i == text.size()) return defaultValue;
  // The negative limit is one larger, so "-2147483648" passes the check. It is negated in 64 bits
  // before narrowing and gives the lowest int32 value.
  const std::uint64_t limit = negative ? 2147483648u : 2147483647u;
  std::uint64_t value = 0;
  for (std::size_t k = i; k < text.size(); ++k) {
    const char c = text[k];
    if (c < '0' || c > '9') return defaultValue;
    value = value * 10 + static_cast<std::uint64_t>(c - '0');
    // The check runs after every digit, so the first digit that crosses the limit returns the
    // default.
    if (value > limit) return defaultValue;
  }
  return negative ? static_cast<std::int32_t>(-static_cast<std::int64_t>(value)) : static_cast<std::int32_t>(value);
}

}  // namespace vcl
