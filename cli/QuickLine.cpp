#include "QuickLine.h"

#include <cstring>

#include "AnsiString.h"
#include "Encode.h"
#include "SysUtils.h"

namespace quill {

using convert::ListSystem;

namespace {

inline char* Put(char* out, std::uint32_t entry) {
  std::memcpy(out, &entry, 4);  // little-endian: the first byte first; the rest is overwritten
  return out + (entry >> 24 & 0x0F);
}

// The value of every pair of bytes as two hexadecimal digits, or -1: one look-up for two digits.
struct HexPairTable {
  std::int16_t value[0x10000];
  constexpr HexPairTable() : value() {
    for (unsigned first = 0; first < 256; ++first) {
      for (unsigned second = 0; second < 256; ++second) {
        const int high = vcl::HexDigitValue(static_cast<char>(first));
        const int low = vcl::HexDigitValue(static_cast<char>(second));
        value[first | second << 8] = static_cast<std::int16_t>(high < 0 || low < 0 ? -1 : high * 16 + low);
      }
    }
  }
};
constexpr HexPairTable kHexPairValues{};

inline int HexPair(const char* p) {
  return kHexPairValues.value[static_cast<unsigned char>(p[0]) | static_cast<unsigned char>(p[1]) << 8];
}

// Four bytes in the order they lie in memory, the first in the lowest bits.
inline std::uint32_t Load4(const void* p) {
  const auto* b = static_cast<const unsigned char*>(p);
  return b[0] | b[1] << 8 | b[2] << 16 | static_cast<std::uint32_t>(b[3]) << 24;
}

// The two bytes of one four-digit token as they reach the decoding: a JIS or FANUC token is
// rewritten into its Shift-JIS pair first.
template <ListSystem kSystem>
inline void Rewrite(unsigned& first, unsigned& second) {
  if constexpr (kSystem != ListSystem::ShiftJis) {
    if constexpr (kSystem == ListSystem::Fanuc) first = (first - 0x40) & 0xFF;
    const auto [lead, trail] = convert::JisToSjis(static_cast<std::uint8_t>(first), static_cast<std::uint8_t>(second));
    first = lead;
    second = trail;
  }
}

// Every token is one character or two, never the first half of one that the next token ends:
// a lead byte has no single entry.
inline char* TwoDigits(const char* d, const QuickTables& t, char* o) {
  const int value = HexPair(d);
  if (value < 0) return nullptr;
  const std::uint32_t entry = t.singles[value];
  return entry == 0 ? nullptr : Put(o, entry);
}

template <ListSystem kSystem>
inline char* FourDigits(const char* d, const QuickTables& t, char* o) {
  const std::uint32_t digits = Load4(d);
  const int high = kHexPairValues.value[digits & 0xFFFF], low = kHexPairValues.value[digits >> 16];
  if ((high | low) < 0) return nullptr;
  unsigned first = static_cast<unsigned>(high), second = static_cast<unsigned>(low);
  Rewrite<kSystem>(first, second);
  if (t.pair_entries) {
    const std::uint32_t entry = t.pair_entries[first << 8 | second];
    if (entry != 0) return Put(o, entry);
  }
  const std::uint32_t row = t.rows[first];
  if (row >> 24) {
    const std::uint32_t entry = t.entries[(row & 0xFFFFFFu) + second];
    return entry == 0 ? nullptr : Put(o, entry);
  }
  const std::uint32_t a = t.singles[first];
  const std::uint32_t b = t.singles[second];
  if (a == 0 || b == 0) return nullptr;
  return Put(Put(o, a), b);
}

// The tokens of a trimmed list, two or four digits each, closed by single blanks.
template <ListSystem kSystem>
std::size_t DecodeTokens(const char* p, const char* const end, const QuickTables& t, char* const out) {
  char* o = out;
  while (end - p >= 5) {
    if (p[2] == ' ') {
      o = TwoDigits(p, t, o);
      p += 3;
    } else if (p[4] == ' ') {
      o = FourDigits<kSystem>(p, t, o);
      p += 5;
    } else {
      return kNoQuickPath;
    }
    if (!o) return kNoQuickPath;
  }
  // The last token, which the trimmed list ends with (a blank inside four bytes is no digit).
  const std::ptrdiff_t rest = end - p;
  if (rest == 2) {
    o = TwoDigits(p, t, o);
  } else if (rest == 4) {
    o = FourDigits<kSystem>(p, t, o);
  } else {
    return kNoQuickPath;
  }
  return o ? static_cast<std::size_t>(o - out) : kNoQuickPath;
}

}  // namespace

std::size_t QuickDecode(std::string_view list, ListSystem system, const QuickTables& t, char* const out) {
  // The list as the conversion trims it. A FANUC list keeps its trailing bytes, which then
  // belong to its last token: such a list is left to the full conversion.
  const char* p = list.data();
  const char* end = p + list.size();
  while (p != end && vcl::IsTrimmable(*p)) ++p;
  if (system == ListSystem::Fanuc) {
    if (p != end && vcl::IsTrimmable(end[-1])) return kNoQuickPath;
  } else {
    while (p != end && vcl::IsTrimmable(end[-1])) --end;
  }
  if (end - p < 2) return kNoQuickPath;
  switch (system) {
    case ListSystem::Jis:
      return DecodeTokens<ListSystem::Jis>(p, end, t, out);
    case ListSystem::Fanuc:
      return DecodeTokens<ListSystem::Fanuc>(p, end, t, out);
    case ListSystem::ShiftJis:
      break;
  }
  return DecodeTokens<ListSystem::ShiftJis>(p, end, t, out);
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
constexpr bool IsSingleCharacter(unsigned code) {
  return (code >= 0x01 && code <= 0x7F) || (code >= 0xA1 && code <= 0xDF);
}

}  // namespace

namespace {

// The token of one code page 932 code: two digits for a single byte, four for a double-byte
// code (in JIS or FANUC codes for those systems); null when it has none there.
template <ListSystem kSystem>
inline char* PutToken(char* o, unsigned code) {
  if (code <= 0xFF) {
    if (!IsSingleCharacter(code)) return nullptr;
    o = PutHex(o, code);
  } else {
    unsigned lead = code >> 8, trail = code & 0xFF;
    if constexpr (kSystem != ListSystem::ShiftJis) {
      if (!convert::HasJisX0208Code(static_cast<std::uint8_t>(lead), static_cast<std::uint8_t>(trail))) {
        return nullptr;
      }
      const auto [first, second] = convert::SjisToJis(static_cast<std::uint8_t>(lead), static_cast<std::uint8_t>(trail));
      lead = kSystem == ListSystem::Fanuc ? first + 0x40u : first;
      trail = second;
    }
    const std::uint32_t digits = kHexPairs.of[lead] | static_cast<std::uint32_t>(kHexPairs.of[trail]) << 16;
    std::memcpy(o, &digits, 4);
    o += 4;
  }
  *o = ' ';
  return o + 1;
}

// The shape of UTF-8 by its first byte: the number of bytes (0 for a byte no character of
// U+0001-U+FFFF starts with), the bits its continuation bytes must show, and its least code point.
struct Utf8Shapes {
  std::uint8_t length[256];
  constexpr Utf8Shapes() : length() {
    for (unsigned b = 0; b < 256; ++b) {
      length[b] = b >= 0x01 && b <= 0x7F ? 1 : b >= 0xC2 && b <= 0xDF ? 2 : b >= 0xE0 && b <= 0xEF ? 3 : 0;
    }
  }
};
constexpr Utf8Shapes kUtf8Shapes{};
constexpr std::uint32_t kShapeMask[4] = {0, 0, 0xC000, 0xC0C000};
constexpr std::uint32_t kShapeBits[4] = {1, 0, 0x8000, 0x808000};
constexpr std::uint32_t kLeastCodePoint[4] = {0, 1, 0x80, 0x800};

// The single bytes that are characters, as IsSingleCharacter.
struct SingleCharacters {
  bool is[256];
  constexpr SingleCharacters() : is() {
    for (unsigned b = 0; b < 256; ++b) is[b] = IsSingleCharacter(b);
  }
};
constexpr SingleCharacters kSingleCharacters{};

template <ListSystem kSystem>
std::size_t EncodeCharacters(const unsigned char* p, const unsigned char* const end, const QuickTables& t,
                             char* const out) {
  char* o = out;
  while (end - p >= 4) {
    const unsigned b = *p;
    if (b < 0x80) {
      if (b == 0) return kNoQuickPath;
      o = PutHex(o, b);
      *o++ = ' ';
      ++p;
      continue;
    }
    const std::uint32_t w = Load4(p);
    if ((w & 0xC0C0F0u) == 0x8080E0u) {
      const unsigned cp = (w & 0x0Fu) << 12 | (w >> 2 & 0xFC0u) | (w >> 16 & 0x3Fu);
      if (cp < 0x800) return kNoQuickPath;
      p += 3;
      if constexpr (kSystem == ListSystem::ShiftJis) {
        // The token and its blank; two digits for a single byte leave their blank at the third.
        const std::uint32_t token = t.sjis_tokens[cp];
        if (token == 0) return kNoQuickPath;
        std::memcpy(o, &token, 4);
        o[4] = ' ';
        o += (token >> 24) == 0 ? 3 : 5;
      } else {
        o = PutToken<kSystem>(o, t.codes[cp]);
        if (!o) return kNoQuickPath;
      }
      continue;
    }
    break;
  }
  while (p != end) {
    const unsigned b = *p;
    if (b < 0x80) {
      if (b == 0) return kNoQuickPath;
      o = PutHex(o, b);
      *o++ = ' ';
      ++p;
      continue;
    }
    // Three bytes of UTF-8 (U+0800-U+FFFF, the kanji and kana) or two (U+0080-U+07FF): the
    // whole of code page 932's reach.
    unsigned code;
    if (end - p >= 4) {
      // One load for the whole character, and one test for its shape.
      const std::uint32_t w = Load4(p);
      if ((w & 0xC0C0F0u) == 0x8080E0u) {
        const unsigned cp = (w & 0x0Fu) << 12 | (w >> 2 & 0xFC0u) | (w >> 16 & 0x3Fu);
        // Overlong; the surrogates have no code.
        if (cp < 0x800) return kNoQuickPath;
        code = t.codes[cp];
        p += 3;
        o = PutToken<kSystem>(o, code);
        if (!o) return kNoQuickPath;
        continue;
      }
    }
    if ((b & 0xF0) == 0xE0 && end - p >= 3) {
      const unsigned c1 = p[1], c2 = p[2];
      if (((c1 & 0xC0) ^ 0x80) | ((c2 & 0xC0) ^ 0x80)) return kNoQuickPath;
      const unsigned cp = (b & 0x0Fu) << 12 | (c1 & 0x3Fu) << 6 | (c2 & 0x3Fu);
      if (cp < 0x800 || cp - 0xD800u < 0x800u) return kNoQuickPath;  // overlong, or a surrogate
      code = t.codes[cp];
      p += 3;
    } else if (b >= 0xC2 && b <= 0xDF && end - p >= 2 && (p[1] & 0xC0) == 0x80) {
      code = t.codes[(b & 0x1Fu) << 6 | (p[1] & 0x3Fu)];
      p += 2;
    } else {
      return kNoQuickPath;
    }
    o = PutToken<kSystem>(o, code);
    if (!o) return kNoQuickPath;
  }
  return static_cast<std::size_t>(o - out) - 1;  // no blank after the last token
}

}  // namespace

std::size_t QuickEncode(std::string_view text, ListSystem system, const QuickTables& t, char* const out) {
  if (text.empty()) return 0;
  const auto* p = reinterpret_cast<const unsigned char*>(text.data());
  const auto* const end = p + text.size();
  switch (system) {
    case ListSystem::Jis:
      return EncodeCharacters<ListSystem::Jis>(p, end, t, out);
    case ListSystem::Fanuc:
      return EncodeCharacters<ListSystem::Fanuc>(p, end, t, out);
    case ListSystem::ShiftJis:
      break;
  }
  return EncodeCharacters<ListSystem::ShiftJis>(p, end, t, out);
}

}  // namespace quill
