// The quick encoding's vector kernels for x86-64 (QuickEncodeVector.h). Two blocks of 32 bytes at
// a time (each one AVX2 register, or two SSE2 ones) are classified with byte compares into bit
// masks of 64 bits, one bit a byte: ASCII, leads of two-byte characters (C2-DF) and of three-byte ones (E0-EF),
// continuation bytes (80-BF), LF and CR, and from them the bytes that stop the block (the zero
// byte, the other leads, a continuation without its lead, a lead without its continuations or
// with an overlong form, and in lines a CR without its LF). For every byte the vector code also
// works out the code point of the character of two or three bytes starting there, the
// index of what its byte adds to the token (Additions), and the step from its token to the next
// one's. One plan of 64 bits gives the characters before the first stop, which are then written
// in one loop over the set bits of their starts, each through two table look-ups and one store
// of eight bytes, without a branch on its kind. A line ending is one more character, whose entry
// writes it, and the token before it steps one byte less, leaving out its blank. Pairs of blocks
// follow one another 64 bytes apart; a character that ends after a pair (a CR LF too) is written
// with the pair it starts in.
#include "QuickEncodeVector.h"

#if QUILLAMOR_VECTOR_KERNELS

#include <immintrin.h>

#include <atomic>
#include <cstring>

namespace convert {

namespace {

inline constexpr unsigned kBlock = 32;
inline constexpr std::uint64_t kBlockBits = (std::uint64_t{1} << kBlock) - 1;

// The index into Additions of a half-width katakana's lead (U+FF61-U+FF9F, EF BD A1 - EF BE 9F),
// a byte that starts no character otherwise: their tokens are of two digits, those of the other
// characters of two and three bytes foretold to be of four.
inline constexpr unsigned char kHalfWidthKey = 0x81;

// The steps foretold: from a token to the next one, of four digits and a blank, or two digits
// and a blank; and from a line ending to what follows it.
inline constexpr unsigned kFourStep = 5, kTwoStep = 3, kLfStep = 1, kCrLfStep = 2;

// What a character adds to the token that sjis_tokens gives for its code point (0 for ASCII and
// the line endings), eight bytes as they are stored, by its key: its byte, or kHalfWidthKey.
// Bytes 0-3 hold the token of ASCII (two upper-case digits and a blank) or a line ending ("\n",
// "\r\n"); byte 4 the blank after a token of four digits. Byte 3 is 0x7F for every character
// whose token is foretold to be short (all but the three-byte characters that are not half-width
// katakana), as no later store must find 0 there: a character of two or three bytes whose token
// is missing or short has a zero fourth byte, which tells the block to be left to the scalar code. The bytes
// past a character's step are overwritten by the next character, or lie beyond the output.
// With `kLines` false, LF and CR are characters like the others, with tokens of their own.
template <bool kLines>
struct Additions {
  std::uint64_t entry[256];
  constexpr Additions() : entry() {
    constexpr char kDigits[] = "0123456789ABCDEF";
    constexpr std::uint64_t kShort = std::uint64_t{0x7F} << 24;
    for (unsigned b = 0; b < 128; ++b) {
      entry[b] = static_cast<unsigned char>(kDigits[b >> 4]) |
                 static_cast<std::uint64_t>(static_cast<unsigned char>(kDigits[b & 15])) << 8 |
                 std::uint64_t{' '} << 16 | kShort;
    }
    for (unsigned b = 0xC2; b <= 0xEF; ++b) entry[b] = std::uint64_t{' '} << 32;
    entry[kHalfWidthKey] = kShort;
    if (kLines) {
      entry[unsigned{'\n'}] = std::uint64_t{'\n'} | kShort;
      entry[unsigned{'\r'}] = std::uint64_t{'\r'} | std::uint64_t{'\n'} << 8 | kShort;
    }
  }
};
template <bool kLines>
inline constexpr Additions<kLines> kAdditions{};

// The masks of two blocks, 64 bytes, bit i for byte i, and of the four bytes after them
// (`*_after`, bits 0-3).
struct Block {
  std::uint64_t ascii;     // 00-7F
  std::uint64_t cont;      // 80-BF
  std::uint64_t lead2;     // C2-DF
  std::uint64_t lead3;     // E0-EF
  std::uint64_t overlong;  // E0 before 80-9F: a code point below U+0800
  std::uint64_t zero;      // the zero byte
  std::uint64_t lf;
  std::uint64_t cr;
  std::uint64_t cont_after;
  std::uint64_t lf_after;
  std::uint64_t cr_after;
};

// Two blocks' bytes, as the characters are written from them: the code point of the character of
// two or three bytes that starts at each byte, 0 where none starts; each byte's key into Additions; and
// the step from the character starting there to the next one.
struct Slots {
  std::uint16_t points[64];
  unsigned char keys[64];
  std::int8_t steps[64];
};

// Writes the character at byte `i` of two blocks at `q`, eight bytes, and moves `q` on by its
// step. A token shorter than foretold, or none, sets the top bit of `bad` (Additions).
__attribute__((always_inline)) inline void PutCharacter(const Slots& slots, unsigned i, const std::uint32_t* tokens,
                                                        const std::uint64_t* additions, char*& q, std::uint32_t& bad) {
  const std::uint64_t word = tokens[slots.points[i]] | additions[slots.keys[i]];
  std::memcpy(q, &word, 8);
  bad |= static_cast<std::uint32_t>(word) - (std::uint32_t{1} << 24);
  q += slots.steps[i];
}

// The steps are foretold only for tables whose half-width katakana have tokens of two digits:
// found once for each table, which never changes while in use (QuickTables.h), the last one kept.
bool HalfWidthTokensAreShort(const std::uint32_t* tokens) {
  static std::atomic<const std::uint32_t*> checked{nullptr};
  if (checked.load(std::memory_order_relaxed) == tokens) return true;
  for (unsigned cp = 0xFF61; cp <= 0xFF9F; ++cp) {
    if (tokens[cp] == 0 || tokens[cp] >> 24 != 0) return false;
  }
  checked.store(tokens, std::memory_order_relaxed);
  return true;
}

// The bits of the bytes `k` (1-3) on from each byte of two blocks, those after them from `after`.
__attribute__((always_inline)) inline std::uint64_t Ahead(std::uint64_t mask, std::uint64_t after, unsigned k) {
  return mask >> k | after << (64 - k);
}

// What two blocks hold, from their masks and `carry`, the rest (bits 0-1) of a character that the
// blocks before took: the bits before the first byte that stops them (all for none), the starts
// of the characters there and of the line endings among them, the bytes that their characters
// take after them (bits 0-1), and the characters that a line ending follows.
struct Plan {
  std::uint64_t before;
  std::uint64_t starts;
  std::uint64_t ends;
  std::uint64_t carry;
  std::uint64_t ends_follow;
};

template <bool kLines>
__attribute__((always_inline)) inline Plan PlanBlocks(const Block& m, std::uint64_t carry) {
  // A lead whose continuations follow it (in the bytes after the blocks, for a lead in their last
  // two), and the bytes that the characters starting before them take.
  const std::uint64_t next = Ahead(m.cont, m.cont_after, 1);
  const std::uint64_t whole2 = m.lead2 & next;
  const std::uint64_t whole = m.lead3 & ~m.overlong & next & Ahead(m.cont, m.cont_after, 2);
  std::uint64_t taken = whole2 << 1 | whole << 1 | whole << 2 | carry;
  std::uint64_t taken_after = whole2 >> 63 | whole >> 63 | whole >> 62;
  std::uint64_t stops = m.zero | ~(m.ascii | m.cont | m.lead2 | m.lead3)  // other leads
                        | (m.lead2 & ~whole2) | (m.lead3 & ~whole);         // cut short, or overlong
  std::uint64_t starts = m.ascii | whole2 | whole;
  std::uint64_t ends = 0;
  std::uint64_t ends_follow = 0;
  if constexpr (kLines) {
    // CR LF (its LF maybe the first byte after the blocks), a CR alone (left to the scalar code),
    // and LF alone: the endings start at the CR of CR LF and at a lone LF.
    const std::uint64_t crlf = m.cr & Ahead(m.lf, m.lf_after, 1);
    taken |= crlf << 1;
    taken_after |= crlf >> 63;
    ends = crlf | (m.lf & ~taken);
    stops |= m.cr & ~crlf;
    const std::uint64_t plain = m.ascii & ~(m.lf | m.cr);
    starts = plain | whole2 | whole | ends;
    // The characters that an ending follows: an ASCII one right before it, a two-byte one two
    // bytes before, a three-byte one three (the ending then maybe in the bytes after the blocks).
    const std::uint64_t ending_at = m.lf | crlf;
    const std::uint64_t ending_after = m.lf_after | (m.cr_after & m.lf_after >> 1);
    ends_follow = (plain & Ahead(ending_at, ending_after, 1)) | (whole2 & Ahead(ending_at, ending_after, 2)) |
                  (whole & Ahead(ending_at, ending_after, 3));
  }
  stops |= m.cont & ~taken;  // a stray continuation
  // All bits below the lowest stop; all bits for none.
  const std::uint64_t before = (stops & (0 - stops)) - 1;
  return {before, starts & before, ends & before, taken_after, ends_follow & before};
}

// What WriteBlocks returns once the characters of `plan` are written up to `q`, `bad` when a
// token was missing or shorter than foretold: see there.
template <bool kLines>
__attribute__((always_inline)) inline bool EndBlocks(const unsigned char*& p, const Plan& plan, std::uint64_t& carry,
                                                     bool bad, char* q, char*& o, std::size_t& lines) {
  if (bad) {
    p += __builtin_popcountll(carry);
    return false;
  }
  o = q;
  if constexpr (kLines) lines += static_cast<std::size_t>(__builtin_popcountll(plan.ends));
  if (~plan.before != 0) {
    p += __builtin_ctzll(~plan.before);
    return false;
  }
  carry = plan.carry;
  p += 2 * kBlock;
  return true;
}

// Writes the characters that `plan` gives of two blocks at `p` at `o`, counts their line endings
// into `lines`, and returns true when both blocks are taken whole, with `carry` set for the next
// ones. Otherwise returns false with `p` where the scalar code is to go on: at the first byte that
// stops them, with `o` past the characters before it; or, when a token is missing or shorter than
// foretold, at the first character, with `o` and `lines` as they were.
template <bool kLines>
__attribute__((always_inline)) inline bool WriteBlocks(const unsigned char*& p, const Slots& slots, const Plan& plan,
                                                       std::uint64_t& carry, const std::uint32_t* tokens, char*& o,
                                                       std::size_t& lines) {
  const std::uint64_t* const additions = kAdditions<kLines>.entry;
  std::uint64_t starts = plan.starts;
  char* q = o;
  std::uint32_t bad = 0;
  while (starts) {
    const unsigned i = static_cast<unsigned>(__builtin_ctzll(starts));
    starts &= starts - 1;
    PutCharacter(slots, i, tokens, additions, q, bad);
  }
  return EndBlocks<kLines>(p, plan, carry, (bad >> 31) != 0, q, o, lines);
}

// Where the blocks stop at a line ending (the bytes left too few for another block, or a block
// that is left whole to the scalar code), the character before it, written by a block, left out
// its blank: the blank is put back, for the scalar code to take the ending as it takes any.
template <bool kLines>
__attribute__((always_inline)) inline const unsigned char* Finish(const unsigned char* start, const unsigned char* p,
                                                                  const unsigned char* end, char*& o) {
  if constexpr (kLines) {
    if (p != start && end - p >= 2 && p[-1] != '\n' && (p[0] == '\n' || (p[0] == '\r' && p[1] == '\n'))) {
      *o++ = ' ';
    }
  }
  return p;
}

// The bit masks of the bytes' high bits.
__attribute__((target("sse2"), always_inline)) inline std::uint64_t Mask(__m128i x) {
  return static_cast<unsigned>(_mm_movemask_epi8(x));
}
__attribute__((target("avx2,bmi"), always_inline)) inline std::uint64_t Mask(__m256i x) {
  return static_cast<unsigned>(_mm256_movemask_epi8(x));
}

// The two bytes of the code point of a character at each byte, from the byte and the two after
// it, where `leads2` (two bytes) or `leads` (three) is set, 0 elsewhere, and the half-width
// katakana's leads. Of three bytes, `high` holds the lead's low four bits and the upper four of
// the first continuation's six, `low` the rest; of two, `high` the lead's upper three of five.
__attribute__((target("sse2"), always_inline)) inline void CodePoints(__m128i b0, __m128i b1, __m128i b2,
                                                                     __m128i leads2, __m128i leads, __m128i& high,
                                                                     __m128i& low, __m128i& half_width) {
  const __m128i six = _mm_set1_epi8(0x3F);
  const __m128i top2 = _mm_set1_epi8(static_cast<char>(0xC0));
  high = _mm_or_si128(
      _mm_and_si128(_mm_or_si128(_mm_and_si128(_mm_slli_epi16(b0, 4), _mm_set1_epi8(static_cast<char>(0xF0))),
                                 _mm_and_si128(_mm_srli_epi16(b1, 2), _mm_set1_epi8(0x0F))),
                    leads),
      _mm_and_si128(_mm_and_si128(_mm_srli_epi16(b0, 2), _mm_set1_epi8(0x07)), leads2));
  low = _mm_or_si128(
      _mm_and_si128(_mm_or_si128(_mm_and_si128(_mm_slli_epi16(b1, 6), top2), _mm_and_si128(b2, six)), leads),
      _mm_and_si128(_mm_or_si128(_mm_and_si128(_mm_slli_epi16(b0, 6), top2), _mm_and_si128(b1, six)), leads2));
  // FF61-FF9F: the high byte FF and the low one 61-9F.
  const __m128i in_range = _mm_cmpeq_epi8(
      _mm_min_epu8(_mm_sub_epi8(low, _mm_set1_epi8(0x61)), _mm_set1_epi8(0x9F - 0x61)), _mm_sub_epi8(low, _mm_set1_epi8(0x61)));
  half_width = _mm_and_si128(_mm_and_si128(_mm_cmpeq_epi8(high, _mm_set1_epi8(static_cast<char>(0xFF))), in_range), leads);
}
__attribute__((target("avx2,bmi"), always_inline)) inline void CodePoints(__m256i b0, __m256i b1, __m256i b2,
                                                                     __m256i leads2, __m256i leads, __m256i& high,
                                                                     __m256i& low, __m256i& half_width) {
  const __m256i six = _mm256_set1_epi8(0x3F);
  const __m256i top2 = _mm256_set1_epi8(static_cast<char>(0xC0));
  high = _mm256_or_si256(
      _mm256_and_si256(
          _mm256_or_si256(_mm256_and_si256(_mm256_slli_epi16(b0, 4), _mm256_set1_epi8(static_cast<char>(0xF0))),
                          _mm256_and_si256(_mm256_srli_epi16(b1, 2), _mm256_set1_epi8(0x0F))),
          leads),
      _mm256_and_si256(_mm256_and_si256(_mm256_srli_epi16(b0, 2), _mm256_set1_epi8(0x07)), leads2));
  low = _mm256_or_si256(
      _mm256_and_si256(_mm256_or_si256(_mm256_and_si256(_mm256_slli_epi16(b1, 6), top2), _mm256_and_si256(b2, six)),
                       leads),
      _mm256_and_si256(_mm256_or_si256(_mm256_and_si256(_mm256_slli_epi16(b0, 6), top2), _mm256_and_si256(b1, six)),
                       leads2));
  const __m256i from_first = _mm256_sub_epi8(low, _mm256_set1_epi8(0x61));
  const __m256i in_range = _mm256_cmpeq_epi8(_mm256_min_epu8(from_first, _mm256_set1_epi8(0x9F - 0x61)), from_first);
  half_width = _mm256_and_si256(
      _mm256_and_si256(_mm256_cmpeq_epi8(high, _mm256_set1_epi8(static_cast<char>(0xFF))), in_range), leads);
}

// The steps of the characters at each byte but for the line endings' tokens before them: four
// digits and a blank for the characters of two and three bytes but the half-width katakana, two
// digits and a blank for those and ASCII; with `kLines`, the endings' own lengths (LF; CR, of
// CR LF). `leads` are those of both lengths.
template <bool kLines>
__attribute__((target("sse2"), always_inline)) inline __m128i Steps(__m128i leads, __m128i half_width, __m128i lf,
                                                                   __m128i cr) {
  __m128i steps = _mm_add_epi8(_mm_set1_epi8(kTwoStep),
                               _mm_and_si128(_mm_andnot_si128(half_width, leads), _mm_set1_epi8(kFourStep - kTwoStep)));
  if constexpr (kLines) {
    steps = _mm_sub_epi8(steps, _mm_and_si128(lf, _mm_set1_epi8(kTwoStep - kLfStep)));
    steps = _mm_sub_epi8(steps, _mm_and_si128(cr, _mm_set1_epi8(kTwoStep - kCrLfStep)));
  }
  return steps;
}
template <bool kLines>
__attribute__((target("avx2,bmi"), always_inline)) inline __m256i Steps(__m256i leads, __m256i half_width, __m256i lf,
                                                                   __m256i cr) {
  __m256i steps = _mm256_add_epi8(
      _mm256_set1_epi8(kTwoStep),
      _mm256_and_si256(_mm256_andnot_si256(half_width, leads), _mm256_set1_epi8(kFourStep - kTwoStep)));
  if constexpr (kLines) {
    steps = _mm256_sub_epi8(steps, _mm256_and_si256(lf, _mm256_set1_epi8(kTwoStep - kLfStep)));
    steps = _mm256_sub_epi8(steps, _mm256_and_si256(cr, _mm256_set1_epi8(kTwoStep - kCrLfStep)));
  }
  return steps;
}

// 0xFF at each byte whose bit is set in `bits` (byte i, bit i), 0 elsewhere: 16 bytes, 32 bytes.
__attribute__((target("sse2"), always_inline)) inline __m128i ByteMask16(unsigned bits) {
  const __m128i each = _mm_set1_epi64x(static_cast<long long>(0x8040201008040201ull));
  const __m128i spread = _mm_set_epi64x(static_cast<long long>((bits >> 8 & 0xFF) * 0x0101010101010101ull),
                                        static_cast<long long>((bits & 0xFF) * 0x0101010101010101ull));
  return _mm_cmpeq_epi8(_mm_and_si128(spread, each), each);
}
__attribute__((target("avx2,bmi"), always_inline)) inline __m256i ByteMask32(unsigned bits) {
  const __m256i each = _mm256_set1_epi64x(static_cast<long long>(0x8040201008040201ull));
  const __m256i spread = _mm256_shuffle_epi8(
      _mm256_set1_epi32(static_cast<int>(bits)),
      _mm256_setr_epi8(0, 0, 0, 0, 0, 0, 0, 0, 1, 1, 1, 1, 1, 1, 1, 1, 2, 2, 2, 2, 2, 2, 2, 2, 3, 3, 3, 3, 3, 3, 3, 3));
  return _mm256_cmpeq_epi8(_mm256_and_si256(spread, each), each);
}

// Classifies the 16 bytes at `p`, the part of two blocks from byte `at` on: their masks into `m`,
// their code points and keys into `slots`; returns their steps but for the line endings' tokens.
template <bool kLines>
__attribute__((target("sse2"), always_inline)) inline __m128i ClassifySse2(const unsigned char* p, unsigned at,
                                                                           Block& m, Slots& slots) {
  const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
  const __m128i v1 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + 1));
  m.ascii |= (~Mask(v) & 0xFFFF) << at;
  // Signed, 80-BF are the bytes below C0 among the negative ones.
  m.cont |= Mask(_mm_cmplt_epi8(v, _mm_set1_epi8(static_cast<char>(0xC0)))) << at;
  const __m128i lead3 = _mm_cmpeq_epi8(_mm_and_si128(v, _mm_set1_epi8(static_cast<char>(0xF0))),
                                       _mm_set1_epi8(static_cast<char>(0xE0)));
  m.lead3 |= Mask(lead3) << at;
  // C0-DF but C0 and C1, which start overlong forms.
  const __m128i lead2 = _mm_andnot_si128(
      _mm_cmpeq_epi8(_mm_and_si128(v, _mm_set1_epi8(static_cast<char>(0xFE))), _mm_set1_epi8(static_cast<char>(0xC0))),
      _mm_cmpeq_epi8(_mm_and_si128(v, _mm_set1_epi8(static_cast<char>(0xE0))), _mm_set1_epi8(static_cast<char>(0xC0))));
  m.lead2 |= Mask(lead2) << at;
  m.overlong |= Mask(_mm_and_si128(_mm_cmpeq_epi8(v, _mm_set1_epi8(static_cast<char>(0xE0))),
                                   _mm_cmpeq_epi8(_mm_min_epu8(v1, _mm_set1_epi8(static_cast<char>(0x9F))), v1)))
                << at;
  m.zero |= Mask(_mm_cmpeq_epi8(v, _mm_setzero_si128())) << at;
  const __m128i lf = _mm_cmpeq_epi8(v, _mm_set1_epi8('\n'));
  const __m128i cr = _mm_cmpeq_epi8(v, _mm_set1_epi8('\r'));
  m.lf |= Mask(lf) << at;
  m.cr |= Mask(cr) << at;
  __m128i high, low, half_width;
  CodePoints(v, v1, _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + 2)), lead2, lead3, high, low, half_width);
  _mm_storeu_si128(reinterpret_cast<__m128i*>(slots.points + at), _mm_unpacklo_epi8(low, high));
  _mm_storeu_si128(reinterpret_cast<__m128i*>(slots.points + at + 8), _mm_unpackhi_epi8(low, high));
  const __m128i keys = _mm_or_si128(_mm_andnot_si128(half_width, v),
                                    _mm_and_si128(half_width, _mm_set1_epi8(static_cast<char>(kHalfWidthKey))));
  _mm_storeu_si128(reinterpret_cast<__m128i*>(slots.keys + at), keys);
  return Steps<kLines>(_mm_or_si128(lead2, lead3), half_width, lf, cr);
}

// Classifies the 32 bytes at `p`, the first or the second block (`at` 0 or 32), as ClassifySse2.
template <bool kLines>
__attribute__((target("avx2,bmi"), always_inline)) inline __m256i ClassifyAvx2(const unsigned char* p, unsigned at,
                                                                           Block& m, Slots& slots) {
  const __m256i v = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p));
  const __m256i v1 = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p + 1));
  m.ascii |= (~Mask(v) & kBlockBits) << at;
  m.cont |= Mask(_mm256_cmpgt_epi8(_mm256_set1_epi8(static_cast<char>(0xC0)), v)) << at;
  const __m256i lead3 = _mm256_cmpeq_epi8(_mm256_and_si256(v, _mm256_set1_epi8(static_cast<char>(0xF0))),
                                          _mm256_set1_epi8(static_cast<char>(0xE0)));
  m.lead3 |= Mask(lead3) << at;
  // C0-DF but C0 and C1, which start overlong forms.
  const __m256i lead2 = _mm256_andnot_si256(
      _mm256_cmpeq_epi8(_mm256_and_si256(v, _mm256_set1_epi8(static_cast<char>(0xFE))),
                        _mm256_set1_epi8(static_cast<char>(0xC0))),
      _mm256_cmpeq_epi8(_mm256_and_si256(v, _mm256_set1_epi8(static_cast<char>(0xE0))),
                        _mm256_set1_epi8(static_cast<char>(0xC0))));
  m.lead2 |= Mask(lead2) << at;
  m.overlong |= Mask(_mm256_and_si256(_mm256_cmpeq_epi8(v, _mm256_set1_epi8(static_cast<char>(0xE0))),
                                      _mm256_cmpeq_epi8(_mm256_min_epu8(v1, _mm256_set1_epi8(static_cast<char>(0x9F))), v1)))
                << at;
  m.zero |= Mask(_mm256_cmpeq_epi8(v, _mm256_setzero_si256())) << at;
  const __m256i lf = _mm256_cmpeq_epi8(v, _mm256_set1_epi8('\n'));
  const __m256i cr = _mm256_cmpeq_epi8(v, _mm256_set1_epi8('\r'));
  m.lf |= Mask(lf) << at;
  m.cr |= Mask(cr) << at;
  __m256i high, low, half_width;
  CodePoints(v, v1, _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p + 2)), lead2, lead3, high, low,
             half_width);
  // The byte pairs in order: unpacking works within each half of 16 bytes.
  high = _mm256_permute4x64_epi64(high, 0xD8);
  low = _mm256_permute4x64_epi64(low, 0xD8);
  _mm256_storeu_si256(reinterpret_cast<__m256i*>(slots.points + at), _mm256_unpacklo_epi8(low, high));
  _mm256_storeu_si256(reinterpret_cast<__m256i*>(slots.points + at + 16), _mm256_unpackhi_epi8(low, high));
  _mm256_storeu_si256(reinterpret_cast<__m256i*>(slots.keys + at),
                      _mm256_blendv_epi8(v, _mm256_set1_epi8(static_cast<char>(kHalfWidthKey)), half_width));
  return Steps<kLines>(_mm256_or_si256(lead2, lead3), half_width, lf, cr);
}

// The masks of the four bytes after two blocks, from the 16 or 32 bytes that end with them.
__attribute__((target("sse2"), always_inline)) inline void AfterSse2(const unsigned char* p, Block& m) {
  const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + 2 * kBlock + 4 - 16));
  m.cont_after = Mask(_mm_cmplt_epi8(v, _mm_set1_epi8(static_cast<char>(0xC0)))) >> 12;
  m.lf_after = Mask(_mm_cmpeq_epi8(v, _mm_set1_epi8('\n'))) >> 12;
  m.cr_after = Mask(_mm_cmpeq_epi8(v, _mm_set1_epi8('\r'))) >> 12;
}
__attribute__((target("avx2,bmi"), always_inline)) inline void AfterAvx2(const unsigned char* p, Block& m) {
  const __m256i v = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p + 2 * kBlock + 4 - 32));
  m.cont_after = Mask(_mm256_cmpgt_epi8(_mm256_set1_epi8(static_cast<char>(0xC0)), v)) >> 28;
  m.lf_after = Mask(_mm256_cmpeq_epi8(v, _mm256_set1_epi8('\n'))) >> 28;
  m.cr_after = Mask(_mm256_cmpeq_epi8(v, _mm256_set1_epi8('\r'))) >> 28;
}

// One step of the blocks in SSE2 or AVX2: two blocks classified into slots, then their
// characters written by one loop (WriteBlocks).
template <class Isa>
struct SlotBlocks {
  template <bool kLines>
  __attribute__((always_inline)) static bool Step(const unsigned char*& p, std::uint64_t& carry,
                                                  const std::uint32_t* tokens, char*& o, std::size_t& lines) {
    Slots slots;
    const Plan plan = Isa::template Classify<kLines>(p, carry, slots);
    return WriteBlocks<kLines>(p, slots, plan, carry, tokens, o, lines);
  }
};

// Classifying two blocks in each instruction set: their bytes into `slots`, and the plan of
// their characters, whose steps (with kLines, one less before a line ending) go into `slots` too.
struct Sse2Blocks : SlotBlocks<Sse2Blocks> {
  static constexpr Kernel kKernel = Kernel::Sse2;
  template <bool kLines>
  __attribute__((target("sse2"))) static Plan Classify(const unsigned char* p, std::uint64_t carry, Slots& slots) {
    Block m{};
    __m128i steps[4];
    for (unsigned at = 0; at < 2 * kBlock; at += 16) steps[at / 16] = ClassifySse2<kLines>(p + at, at, m, slots);
    AfterSse2(p, m);
    const Plan plan = PlanBlocks<kLines>(m, carry);
    for (unsigned at = 0; at < 2 * kBlock; at += 16) {
      __m128i s = steps[at / 16];
      if constexpr (kLines) s = _mm_add_epi8(s, ByteMask16(static_cast<unsigned>(plan.ends_follow >> at) & 0xFFFF));
      _mm_storeu_si128(reinterpret_cast<__m128i*>(slots.steps + at), s);
    }
    return plan;
  }
};

struct Avx2Blocks : SlotBlocks<Avx2Blocks> {
  static constexpr Kernel kKernel = Kernel::Avx2;
  template <bool kLines>
  __attribute__((target("avx2,bmi"))) static Plan Classify(const unsigned char* p, std::uint64_t carry,
                                                           Slots& slots) {
    Block m{};
    __m256i first = ClassifyAvx2<kLines>(p, 0, m, slots);
    __m256i second = ClassifyAvx2<kLines>(p + kBlock, kBlock, m, slots);
    AfterAvx2(p, m);
    const Plan plan = PlanBlocks<kLines>(m, carry);
    if constexpr (kLines) {
      first = _mm256_add_epi8(first, ByteMask32(static_cast<unsigned>(plan.ends_follow)));
      second = _mm256_add_epi8(second, ByteMask32(static_cast<unsigned>(plan.ends_follow >> kBlock)));
    }
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(slots.steps), first);
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(slots.steps + kBlock), second);
    return plan;
  }
};

// The blocks from `p` on, 64 bytes a step (Isa::Step), while the bytes last. Inlined into each
// kernel, so that it takes the kernel's instructions.
template <class Isa, bool kLines>
__attribute__((always_inline)) inline const unsigned char* Blocks(const unsigned char* p, const unsigned char* const end,
                                                                  const std::uint32_t* const tokens, char*& out,
                                                                  std::size_t& lines) {
  if (!HalfWidthTokensAreShort(tokens)) return p;
  const unsigned char* const start = p;
  char* o = out;
  std::size_t n = 0;
  std::uint64_t carry = 0;
  bool whole = true;
  while (whole && end - p >= kEncodeBlockReach<Isa::kKernel>) {
    whole = Isa::template Step<kLines>(p, carry, tokens, o, n);
  }
  if (whole) p += __builtin_popcountll(carry);
  p = Finish<kLines>(start, p, end, o);
  out = o;
  lines += n;
  return p;
}

}  // namespace

__attribute__((target("sse2"))) const unsigned char* EncodeBlocksSse2(const unsigned char* p, const unsigned char* end,
                                                                      const std::uint32_t* tokens, char*& out) {
  std::size_t lines = 0;
  return Blocks<Sse2Blocks, false>(p, end, tokens, out, lines);
}

__attribute__((target("avx2,bmi"))) const unsigned char* EncodeBlocksAvx2(const unsigned char* p, const unsigned char* end,
                                                                      const std::uint32_t* tokens, char*& out) {
  std::size_t lines = 0;
  return Blocks<Avx2Blocks, false>(p, end, tokens, out, lines);
}

__attribute__((target("sse2"))) const unsigned char* EncodeLineBlocksSse2(const unsigned char* p,
                                                                          const unsigned char* end,
                                                                          const std::uint32_t* tokens, char*& out,
                                                                          std::size_t& lines) {
  return Blocks<Sse2Blocks, true>(p, end, tokens, out, lines);
}

__attribute__((target("avx2,bmi"))) const unsigned char* EncodeLineBlocksAvx2(const unsigned char* p,
                                                                          const unsigned char* end,
                                                                          const std::uint32_t* tokens, char*& out,
                                                                          std::size_t& lines) {
  return Blocks<Avx2Blocks, true>(p, end, tokens, out, lines);
}

}  // namespace convert

#endif
