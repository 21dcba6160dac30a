/*
 * Decodes in full the UTF-8 sequences that the inline fast path leaves over, and walks text with
 * that decoder, always advancing at least one byte.
 */
#include "Utf8.h"

namespace vcl {

long Utf8CodePointAtSlow(std::string_view in, std::size_t offset, std::size_t& length) {
  length = 1;
  const auto b = static_cast<unsigned char>(in[offset]);
  if (b < 0x80) return b;
  std::size_t n;
  long cp;
  long min;
  if (b >= 0xC2 && b <= 0xDF) {
    n = 2, cp = b & 0x1F, min = 0x80;
  } else if (b >= 0xE0 && b <= 0xEF) {
    n = 3, cp = b & 0x0F, min = 0x800;
  } else if (b >= 0xF0 && b <= 0xF4) {
    n = 4, cp = b & 0x07, min = 0x10000;
  } else {
    return -1;
  }
  if (offset + n > in.size()) return -1;
  for (std::size_t k = 1; k < n; ++k) {
    const auto c = static_cast<unsigned char>(in[offset + k]);
    if ((c & 0xC0) != 0x80) return -1;
    cp = (cp << 6) | (c & 0x3F);
  }
  // The check on the decoded value also catches overlong forms. E0 80 80 decodes to 0, which is
  // below 0x800, so it returns -1 with length left at 1.
  if (cp < min || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return -1;
  length = n;
  return cp;
}

std::size_t CountUtf8Chars(std::string_view in) {
  std::size_t count = 0;
  for (std::size_t i = 0; i < in.size(); ++count) {
    std::size_t length = 1;
    Utf8CodePointAt(in, i, length);
    i += length;
  }
  return count;
}

std::size_t Utf8OffsetOfChar(std::string_view in, std::size_t chars) {
  std::size_t i = 0;
  // For "aé" (61 C3 A9) with chars 2, the walk ends at offset 3, the text's size.
  for (; i < in.size() && chars > 0; --chars) {
    std::size_t length = 1;
    Utf8CodePointAt(in, i, length);
    i += length;
  }
  return i;
}

}  // namespace vcl
