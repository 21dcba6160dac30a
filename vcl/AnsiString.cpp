/*
 * Trimming and substring work on byte views without copying, and the AnsiString wrappers in the
 * header copy the view they return. Hex output reads each four-bit half of the byte from a table
 * of sixteen digits.
 */
#include "AnsiString.h"

namespace vcl {

std::string_view TrimLeftView(std::string_view s) {
  std::size_t i = 0;
  while (i < s.size() && IsTrimmable(s[i])) ++i;
  return s.substr(i);
}

std::string_view TrimRightView(std::string_view s) {
  std::size_t n = s.size();
  while (n > 0 && IsTrimmable(s[n - 1])) --n;
  return s.substr(0, n);
}

std::string_view TrimView(std::string_view s) { return TrimRightView(TrimLeftView(s)); }

std::string_view SubStringView(std::string_view s, std::size_t pos, std::size_t count) {
  if (pos == 0) pos = 1;  // a start before the text begins at its first byte
  if (pos > s.size()) return {};
  // For position 4 and count 5 of "ABCDE", substr(3, 5) gives "DE", because the run is cut at the
  // end.
  return s.substr(pos - 1, count);
}

void AppendHex2(AnsiString& out, unsigned char value) {
  static constexpr char kDigits[] = "0123456789ABCDEF";
  out.push_back(kDigits[value >> 4]);
  out.push_back(kDigits[value & 0x0F]);
}

AnsiString IntToHex2(unsigned char value) {
  AnsiString s;
  AppendHex2(s, value);
  return s;
}

}  // namespace vcl
