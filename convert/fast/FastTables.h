// The tables that the fast path (FastPath.h) converts with, the packed words they hold, and the
// small writers of its output. The text codecs fill the tables; the engine only reads them.
#pragma once

#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "Conversion.h"

namespace convert {

// The output text of one character in one word: its bytes from the first up in bits 0-23, the
// first lowest, and their number (1 to 3) in bits 24-27; 0 for no character.
struct PackedText {
  static constexpr unsigned kSizeShift = 24;

  static constexpr std::uint32_t Pack(unsigned size, unsigned b0, unsigned b1 = 0, unsigned b2 = 0) {
    return static_cast<std::uint32_t>(size) << kSizeShift | (b0 & 0xFFu) | (b1 & 0xFFu) << 8 | (b2 & 0xFFu) << 16;
  }
  static constexpr unsigned Size(std::uint32_t packed) { return packed >> kSizeShift & 0x0Fu; }
};
static_assert(PackedText::Pack(2, 0xC2, 0xA7) == 0x0200A7C2u && PackedText::Size(0x0200A7C2u) == 2);

// Writes the text of a packed word at `out` and returns its end. The whole word is stored as it
// lies in memory, the text first: room for four bytes is needed, and the byte beyond the text is
// for the next character to overwrite.
inline char* PutPacked(char* out, std::uint32_t packed) {
  static_assert(std::endian::native == std::endian::little, "packed text is stored as it lies in memory");
  std::memcpy(out, &packed, 4);
  return out + PackedText::Size(packed);
}

// Four bytes in the order they lie in memory, the first in the lowest bits.
inline std::uint32_t Load4(const void* p) {
  const auto* b = static_cast<const unsigned char*>(p);
  return b[0] | b[1] << 8 | b[2] << 16 | static_cast<std::uint32_t>(b[3]) << 24;
}

// Writes the line ending at `ending` (LF, or CR LF) at `o` and returns the end of what it wrote.
inline char* PutLineEnding(const char* ending, char* o) {
  if (*ending == '\r') *o++ = '\r';
  *o = '\n';
  return o + 1;
}

// Just after the last LF before `to`, which the bytes before it hold: found from the end, as a
// run's last line (after its last whole one) is short. No text of the tables holds an LF, so in
// a run's output it is the last line ending's.
template <class Byte>
inline Byte* AfterLastLineFeed(Byte* to) {
  while (to[-1] != '\n') --to;
  return to;
}

// Where the row of a byte starts in a table of packed words, and the mask that the byte after it
// is taken through to index the row: 0xFF for a lead byte (a row of 256 words, one for each trail
// byte), 0 for a byte that stands alone (its own word). The start in bits 0-23, the mask above.
struct PackedRow {
  static constexpr std::uint32_t Pack(std::uint32_t start, std::uint32_t mask) { return mask << 24 | start; }
  static constexpr std::uint32_t Start(std::uint32_t row) { return row & 0xFFFFFFu; }
  static constexpr std::uint32_t Mask(std::uint32_t row) { return row >> 24; }
};
static_assert(PackedRow::Start(PackedRow::Pack(60 * 256, 0xFF)) == 60 * 256 &&
              PackedRow::Mask(PackedRow::Pack(5, 0xFF)) == 0xFF);

struct FastTables {
  // The output text of the double-byte characters: the row of a lead byte `b` (PackedRow) is
  // rows[b], in `entries`, indexed by the trail byte. The fast paths read the rows of lead
  // bytes only; the single bytes are in `singles`.
  const std::uint32_t* rows = nullptr;
  const std::uint32_t* entries = nullptr;
  // The text of each single byte, 0 for those a fast decode leaves to the full one: the lead
  // bytes, the zero byte, which decodes to nothing, and the line breaks, which cannot be written
  // into a line. The lead rows give 0 for the line breaks too.
  const std::uint32_t* singles = nullptr;
  // The text of a token by its key: for four digits the pair of bytes (first byte high), with a
  // text where the first is a lead byte, 0 for the other pairs; for two digits its byte, in the
  // row of the first byte 0x00, which is no lead byte: there `singles` once more. A four-digit
  // token whose first byte is 0x00 has no key. Null to look the pairs up through `rows`.
  const std::uint32_t* pair_entries = nullptr;
  // The code page 932 code of every code point up to U+FFFF: a single byte, or a double-byte
  // code; 0 for none. Every ASCII character has its own byte. Null when the text is not UTF-8
  // (no fast encoding then).
  const std::uint16_t* codes = nullptr;
  // The Shift-JIS token of every code point U+0080-U+FFFF as it lies in memory, the first digit
  // lowest: four digits for a double-byte code, two and a blank for a single byte (the fourth
  // byte 0); 0 for none, and for ASCII. Null with `codes`.
  const std::uint32_t* sjis_tokens = nullptr;
  // The same in JIS and in FANUC codes (FillTokenTable, Encode.h): the JIS X 0208 pair of a
  // double-byte code, in FANUC with its first byte plus 0x40, and a single byte as in Shift-JIS;
  // 0 for every code outside the rows of JIS X 0208, which have no token there. Where null,
  // `made_tokens` (when set) makes the table at its first call for that system: a codec makes
  // them only for a conversion that encodes into JIS or FANUC. Where neither gives one, the fast
  // path writes those systems' tokens from `codes`.
  const std::uint32_t* jis_tokens = nullptr;
  const std::uint32_t* fanuc_tokens = nullptr;
  const std::uint32_t* (*made_tokens)(ListSystem system) = nullptr;
  // Whether every half-width katakana (U+FF61-U+FF9F) has a two-digit token in each table of
  // tokens that the tables have (ShortHalfWidthTokens): the vector encoding kernels predict each
  // token's length from the character's bytes alone, which holds only then, and run only for
  // such tables.
  bool short_half_width = false;

  // The table of tokens of `system`, or null. May make the table (made_tokens), and so throw
  // std::bad_alloc, at the first call for a system.
  const std::uint32_t* Tokens(ListSystem system) const {
    const std::uint32_t* given = sjis_tokens;
    switch (system) {
      case ListSystem::Jis: given = jis_tokens; break;
      case ListSystem::Fanuc: given = fanuc_tokens; break;
      case ListSystem::ShiftJis: return sjis_tokens;
    }
    return given || !made_tokens ? given : made_tokens(system);
  }
};

// Whether every half-width katakana has a token of two digits in the table `tokens`.
inline bool ShortHalfWidthTokens(const std::uint32_t* tokens) {
  if (!tokens) return false;
  for (unsigned cp = 0xFF61; cp <= 0xFF9F; ++cp) {
    if (tokens[cp] == 0 || tokens[cp] >> 24 != 0) return false;
  }
  return true;
}

// The same of the tables `t`: true when `sjis_tokens` has them and so has each other table of
// tokens there is (see FastTables::short_half_width, which the codecs fill with it).
inline bool ShortHalfWidthTokens(const FastTables& t) {
  return ShortHalfWidthTokens(t.sjis_tokens) && (!t.jis_tokens || ShortHalfWidthTokens(t.jis_tokens)) &&
         (!t.fanuc_tokens || ShortHalfWidthTokens(t.fanuc_tokens));
}

}  // namespace convert
