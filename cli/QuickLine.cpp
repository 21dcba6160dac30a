#include "QuickLine.h"

#include <cstring>

#include "Encode.h"
#include "SysUtils.h"

namespace quill {

using convert::ListSystem;

namespace {

inline char* Put(char* out, std::uint32_t entry) {
  std::memcpy(out, &entry, 4);  // little-endian: the first byte first; the rest is overwritten
  return out + (entry >> 24 & 0x0F);
}

// The two bytes of one four-digit token as they reach the decoding: a JIS or FANUC token is
// rewritten into its Shift-JIS pair first.
inline void Rewrite(ListSystem system, unsigned& first, unsigned& second) {
  if (system == ListSystem::ShiftJis) return;
  if (system == ListSystem::Fanuc) first = (first - 0x40) & 0xFF;
  const auto [lead, trail] = convert::JisToSjis(static_cast<std::uint8_t>(first), static_cast<std::uint8_t>(second));
  first = lead;
  second = trail;
}

}  // namespace

std::size_t QuickDecode(std::string_view list, ListSystem system, const QuickTables& t, char* const out) {
  // The list as the conversion trims it. A FANUC list keeps its trailing bytes, which then
  // belong to its last token: such a list is left to the full conversion.
  const std::string_view text = system == ListSystem::Fanuc ? vcl::TrimLeftView(list) : vcl::TrimView(list);
  if (text.size() < 2) return kNoQuickPath;
  if (system == ListSystem::Fanuc && static_cast<unsigned char>(text.back()) <= ' ') return kNoQuickPath;
  const char* p = text.data();
  const char* const end = p + text.size();
  char* o = out;
  // Every token is one character or two, never the first half of one that the next token ends:
  // a lead byte has no single entry.
  const auto two_digits = [&](const char* d) {
    const int value = vcl::HexPairValue(d);
    if (value < 0) return false;
    const std::uint32_t entry = t.singles[value];
    if (entry == 0) return false;
    o = Put(o, entry);
    return true;
  };
  const auto four_digits = [&](const char* d) {
    const int high = vcl::HexPairValue(d), low = vcl::HexPairValue(d + 2);
    if ((high | low) < 0) return false;
    unsigned first = static_cast<unsigned>(high), second = static_cast<unsigned>(low);
    Rewrite(system, first, second);
    const std::uint32_t row = t.rows[first];
    if (row >> 24) {
      const std::uint32_t entry = t.entries[(row & 0xFFFFFFu) + second];
      if (entry == 0) return false;
      o = Put(o, entry);
      return true;
    }
    const std::uint32_t a = t.singles[first];
    const std::uint32_t b = t.singles[second];
    if (a == 0 || b == 0) return false;
    o = Put(o, a);
    o = Put(o, b);
    return true;
  };
  // Tokens of two or four digits, each closed by a single blank.
  while (end - p >= 5) {
    if (p[2] == ' ') {
      if (!two_digits(p)) return kNoQuickPath;
      p += 3;
    } else if (p[4] == ' ') {
      if (!four_digits(p)) return kNoQuickPath;
      p += 5;
    } else {
      return kNoQuickPath;
    }
  }
  // The last token, which the trimmed list ends with.
  const std::ptrdiff_t rest = end - p;
  if (rest == 2) {
    if (!two_digits(p)) return kNoQuickPath;
  } else if (rest == 4) {
    if (!four_digits(p)) return kNoQuickPath;  // a blank inside is no digit
  } else {
    return kNoQuickPath;
  }
  return static_cast<std::size_t>(o - out);
}

namespace {

// The two upper-case hexadecimal digits of every byte, as they lie in memory.
struct HexPairs {
  std::uint16_t of[256];
  constexpr HexPairs() : of() {
    constexpr char kDigits[] = "0123456789ABCDEF";
    for (unsigned b = 0; b < 256; ++b) {
      of[b] = static_cast<std::uint16_t>(static_cast<unsigned char>(kDigits[b >> 4]) |
                                         static_cast<unsigned char>(kDigits[b & 0x0F]) << 8);
    }
  }
};
constexpr HexPairs kHexPairs{};

inline char* PutHex(char* out, unsigned value) {
  std::memcpy(out, &kHexPairs.of[value & 0xFF], 2);
  return out + 2;
}

// True for a code page 932 single byte that is a character: what the encoding writes as a
// two-digit token.
inline bool IsSingleCharacter(unsigned code) {
  return (code >= 0x01 && code <= 0x7F) || (code >= 0xA1 && code <= 0xDF);
}

}  // namespace

std::size_t QuickEncode(std::string_view text, ListSystem system, const QuickTables& t, char* const out) {
  if (text.empty()) return 0;
  const auto* p = reinterpret_cast<const unsigned char*>(text.data());
  const auto* const end = p + text.size();
  char* o = out;
  while (p != end) {
    unsigned code;
    const unsigned b = *p;
    if (b < 0x80) {
      if (b == 0) return kNoQuickPath;
      o = PutHex(o, b);
      *o++ = ' ';
      ++p;
      continue;
    }
    // Two and three bytes of UTF-8: U+0080-U+FFFF, the whole of code page 932's reach.
    if (b >= 0xC2 && b <= 0xDF && end - p >= 2 && (p[1] & 0xC0) == 0x80) {
      code = t.codes[(b & 0x1Fu) << 6 | (p[1] & 0x3Fu)];
      p += 2;
    } else if (b >= 0xE0 && b <= 0xEF && end - p >= 3 && (p[1] & 0xC0) == 0x80 && (p[2] & 0xC0) == 0x80) {
      const unsigned cp = (b & 0x0Fu) << 12 | (p[1] & 0x3Fu) << 6 | (p[2] & 0x3Fu);
      if (cp < 0x800 || (cp >= 0xD800 && cp <= 0xDFFF)) return kNoQuickPath;
      code = t.codes[cp];
      p += 3;
    } else {
      return kNoQuickPath;
    }
    if (code <= 0xFF) {
      if (!IsSingleCharacter(code)) return kNoQuickPath;
      o = PutHex(o, code);
    } else {
      unsigned lead = code >> 8, trail = code & 0xFF;
      if (system != ListSystem::ShiftJis) {
        if (!convert::HasJisX0208Code(static_cast<std::uint8_t>(lead), static_cast<std::uint8_t>(trail))) {
          return kNoQuickPath;
        }
        const auto [first, second] = convert::SjisToJis(static_cast<std::uint8_t>(lead), static_cast<std::uint8_t>(trail));
        lead = system == ListSystem::Fanuc ? first + 0x40u : first;
        trail = second;
      }
      o = PutHex(o, lead);
      o = PutHex(o, trail);
    }
    *o++ = ' ';
  }
  return static_cast<std::size_t>(o - out) - 1;  // no blank after the last token
}

}  // namespace quill
