// The quick encoding's vector kernels for x86-64 (QuickEncodeVector.h). Each block of 32 bytes
// (one AVX2 register, or two SSE2 ones) is classified with byte compares into bit masks, one bit
// a byte: ASCII, leads of two-byte characters (C2-DF) and of three-byte ones (E0-EF),
// continuation bytes (80-BF), LF and CR, and from them the bytes that stop the block (the zero
// byte, the other leads, a continuation without its lead, a lead without its continuations or
// with an overlong form, and in lines a CR without its LF). For every byte the vector code also
// works out the code point of the character of two or three bytes starting there, the
// index of what its byte adds to the token (Additions), and the step from its token to the next
// one's. The characters before the first stop are then written in a loop over the set bits of
// their starts, two blocks to a loop, each through two table look-ups and one store of eight
// bytes, without a branch on its kind. A line ending is one more character, whose entry writes
// it, and the token before it steps one byte less, leaving out its blank. Blocks follow one
// another 32 bytes apart; a character that ends in the next block (a CR LF too) is written with
// the block it starts in.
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
      entry['\n'] = std::uint64_t{'\n'} | kShort;
      entry['\r'] = std::uint64_t{'\r'} | std::uint64_t{'\n'} << 8 | kShort;
    }
  }
};
template <bool kLines>
inline constexpr Additions<kLines> kAdditions{};

// The masks of a block of 32 bytes, bit i for byte i (`cont`, `lf` and `cr` also for the bytes
// after the block, up to bit 35).
struct Block {
  std::uint64_t ascii;     // 00-7F
  std::uint64_t cont;      // 80-BF
  std::uint64_t lead2;     // C2-DF
  std::uint64_t lead3;     // E0-EF
  std::uint64_t overlong;  // E0 before 80-9F: a code point below U+0800
  std::uint64_t zero;      // the zero byte
  std::uint64_t lf;
  std::uint64_t cr;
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

// What a block of 32 bytes holds, from its masks and `carry`, the rest (bits 0-2) of a character
// that the block before took: the first byte that stops it (32 for none), the starts of the
// characters before that and of the line endings among them, the bytes that its characters take
// beyond it (above bit 31), and the characters that a line ending follows.
struct Plan {
  unsigned limit;
  std::uint64_t starts;
  std::uint64_t ends;
  std::uint64_t taken;
  std::uint64_t ends_follow;
};

template <bool kLines>
__attribute__((always_inline)) inline Plan PlanBlock(const Block& m, std::uint64_t carry) {
  // A lead whose continuations follow it (in the two bytes after the block, for a lead in its
  // last two), and the bytes that the characters starting before them take.
  const std::uint64_t whole2 = m.lead2 & (m.cont >> 1);
  const std::uint64_t whole = m.lead3 & ~m.overlong & (m.cont >> 1) & (m.cont >> 2);
  std::uint64_t taken = whole2 << 1 | whole << 1 | whole << 2 | carry;
  std::uint64_t stops = m.zero | (~(m.ascii | m.cont | m.lead2 | m.lead3) & kBlockBits)  // other leads
                        | (m.lead2 & ~whole2) | (m.lead3 & ~whole);  // cut short, or overlong
  std::uint64_t starts = m.ascii | whole2 | whole;
  std::uint64_t ends = 0;
  std::uint64_t ends_follow = 0;
  if constexpr (kLines) {
    // CR LF (its LF maybe the block after's first byte), a CR alone (left to the scalar code),
    // and LF alone: the endings start at the CR of CR LF and at a lone LF.
    const std::uint64_t crlf = m.cr & (m.lf >> 1);
    taken |= (crlf & kBlockBits) << 1;
    ends = (crlf | (m.lf & ~taken)) & kBlockBits;
    stops |= m.cr & ~crlf & kBlockBits;
    const std::uint64_t plain = m.ascii & ~(m.lf | m.cr);
    starts = plain | whole2 | whole | ends;
    // The characters that an ending follows: an ASCII one right before it, a two-byte one two
    // bytes before, a three-byte one three (the ending then maybe in the bytes after the block,
    // up to bit 34).
    const std::uint64_t ending_at = m.lf | crlf;
    ends_follow = ((plain & (ending_at >> 1)) | (whole2 & (ending_at >> 2)) | (whole & (ending_at >> 3))) & kBlockBits;
  }
  stops |= m.cont & ~taken & kBlockBits;  // a stray continuation
  const unsigned limit = static_cast<unsigned>(__builtin_ctzll(stops | std::uint64_t{1} << kBlock));
  const std::uint64_t before = (std::uint64_t{1} << limit) - 1;
  return {limit, starts & before, ends & before, taken, ends_follow & before};
}

// Writes the characters that `plans` give of `count` blocks (one or two) at `p` at `o`, those of
// the second only when the first is taken whole, counts their line endings into `lines`, and
// returns true when every block is taken whole, with `carry` set for the next. Otherwise returns
// false with `p` where the scalar code is to go on: at the first byte that stops a block, with `o`
// past the characters before it; or, when a token is missing or shorter than foretold, at the
// first block's first character, with `o` and `lines` as they were.
template <bool kLines>
__attribute__((always_inline)) inline bool WriteBlocks(const unsigned char*& p, const Slots& slots, const Plan* plans,
                                                       unsigned count, std::uint64_t& carry,
                                                       const std::uint32_t* tokens, char*& o, std::size_t& lines) {
  const std::uint64_t* const additions = kAdditions<kLines>.entry;
  const bool both = count == 2 && plans[0].limit == kBlock;
  std::uint64_t starts = plans[0].starts | (both ? plans[1].starts << kBlock : 0);
  char* q = o;
  std::uint32_t bad = 0;
  while (starts) {
    const unsigned i = static_cast<unsigned>(__builtin_ctzll(starts));
    starts &= starts - 1;
    PutCharacter(slots, i, tokens, additions, q, bad);
  }
  if (bad >> 31) {
    p += __builtin_popcountll(carry);
    return false;
  }
  o = q;
  if constexpr (kLines) {
    lines += static_cast<std::size_t>(__builtin_popcountll(plans[0].ends) +
                                      (both ? __builtin_popcountll(plans[1].ends) : 0));
  }
  for (unsigned k = 0; k < count; ++k) {
    if (plans[k].limit < kBlock) {
      p += plans[k].limit;
      return false;
    }
    p += kBlock;
  }
  carry = plans[count - 1].taken >> kBlock;
  return true;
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
__attribute__((target("avx2"), always_inline)) inline std::uint64_t Mask(__m256i x) {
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
__attribute__((target("avx2"), always_inline)) inline void CodePoints(__m256i b0, __m256i b1, __m256i b2,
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
__attribute__((target("avx2"), always_inline)) inline __m256i Steps(__m256i leads, __m256i half_width, __m256i lf,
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
__attribute__((target("avx2"), always_inline)) inline __m256i ByteMask32(unsigned bits) {
  const __m256i each = _mm256_set1_epi64x(static_cast<long long>(0x8040201008040201ull));
  const __m256i spread = _mm256_shuffle_epi8(
      _mm256_set1_epi32(static_cast<int>(bits)),
      _mm256_setr_epi8(0, 0, 0, 0, 0, 0, 0, 0, 1, 1, 1, 1, 1, 1, 1, 1, 2, 2, 2, 2, 2, 2, 2, 2, 3, 3, 3, 3, 3, 3, 3, 3));
  return _mm256_cmpeq_epi8(_mm256_and_si256(spread, each), each);
}

// Classifies the block of 32 bytes at `p`, fills its 32 slots from `at` on and returns its plan,
// with `carry` the rest of a character from the block before.
template <bool kLines>
__attribute__((target("sse2"), always_inline)) inline Plan ClassifySse2(const unsigned char* p, std::uint64_t carry,
                                                                        Slots& slots, unsigned at) {
  Block m;
  m.ascii = m.lead2 = m.lead3 = m.overlong = m.zero = 0;
  // Bytes 20-35, for the masks of the bytes after the block.
  const __m128i after = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + 20));
  m.cont = Mask(_mm_cmplt_epi8(after, _mm_set1_epi8(static_cast<char>(0xC0)))) << 20;
  m.lf = Mask(_mm_cmpeq_epi8(after, _mm_set1_epi8('\n'))) << 20;
  m.cr = Mask(_mm_cmpeq_epi8(after, _mm_set1_epi8('\r'))) << 20;
  __m128i steps[2];
  for (unsigned half = 0; half < kBlock; half += 16) {
    const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + half));
    m.ascii |= (~Mask(v) & 0xFFFF) << half;
    // Signed, 80-BF are the bytes below C0 among the negative ones.
    m.cont |= Mask(_mm_cmplt_epi8(v, _mm_set1_epi8(static_cast<char>(0xC0)))) << half;
    const __m128i lead3 = _mm_cmpeq_epi8(_mm_and_si128(v, _mm_set1_epi8(static_cast<char>(0xF0))),
                                         _mm_set1_epi8(static_cast<char>(0xE0)));
    m.lead3 |= Mask(lead3) << half;
    // C0-DF but C0 and C1, which start overlong forms.
    const __m128i lead2 = _mm_andnot_si128(
        _mm_cmpeq_epi8(_mm_and_si128(v, _mm_set1_epi8(static_cast<char>(0xFE))), _mm_set1_epi8(static_cast<char>(0xC0))),
        _mm_cmpeq_epi8(_mm_and_si128(v, _mm_set1_epi8(static_cast<char>(0xE0))), _mm_set1_epi8(static_cast<char>(0xC0))));
    m.lead2 |= Mask(lead2) << half;
    const __m128i v1 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + half + 1));
    m.overlong |= Mask(_mm_and_si128(_mm_cmpeq_epi8(v, _mm_set1_epi8(static_cast<char>(0xE0))),
                                     _mm_cmpeq_epi8(_mm_min_epu8(v1, _mm_set1_epi8(static_cast<char>(0x9F))), v1)))
                  << half;
    m.zero |= Mask(_mm_cmpeq_epi8(v, _mm_setzero_si128())) << half;
    const __m128i lf = _mm_cmpeq_epi8(v, _mm_set1_epi8('\n'));
    const __m128i cr = _mm_cmpeq_epi8(v, _mm_set1_epi8('\r'));
    m.lf |= Mask(lf) << half;
    m.cr |= Mask(cr) << half;
    __m128i high, low, half_width;
    CodePoints(v, v1, _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + half + 2)), lead2, lead3, high, low,
               half_width);
    _mm_storeu_si128(reinterpret_cast<__m128i*>(slots.points + at + half), _mm_unpacklo_epi8(low, high));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(slots.points + at + half + 8), _mm_unpackhi_epi8(low, high));
    const __m128i keys = _mm_or_si128(_mm_andnot_si128(half_width, v),
                                      _mm_and_si128(half_width, _mm_set1_epi8(static_cast<char>(kHalfWidthKey))));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(slots.keys + at + half), keys);
    steps[half / 16] = Steps<kLines>(_mm_or_si128(lead2, lead3), half_width, lf, cr);
  }
  const Plan plan = PlanBlock<kLines>(m, carry);
  for (unsigned half = 0; half < kBlock; half += 16) {
    __m128i s = steps[half / 16];
    if constexpr (kLines) s = _mm_add_epi8(s, ByteMask16(static_cast<unsigned>(plan.ends_follow >> half) & 0xFFFF));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(slots.steps + at + half), s);
  }
  return plan;
}

template <bool kLines>
__attribute__((target("avx2"), always_inline)) inline Plan ClassifyAvx2(const unsigned char* p, std::uint64_t carry,
                                                                        Slots& slots, unsigned at) {
  const __m256i v = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p));
  // Bytes 4-35, for the masks of the bytes after the block.
  const __m256i after = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p + 4));
  const __m256i below_c0 = _mm256_set1_epi8(static_cast<char>(0xC0));
  Block m;
  m.ascii = ~Mask(v) & kBlockBits;
  m.cont = Mask(_mm256_cmpgt_epi8(below_c0, v)) | Mask(_mm256_cmpgt_epi8(below_c0, after)) << 4;
  const __m256i lead3 = _mm256_cmpeq_epi8(_mm256_and_si256(v, _mm256_set1_epi8(static_cast<char>(0xF0))),
                                          _mm256_set1_epi8(static_cast<char>(0xE0)));
  m.lead3 = Mask(lead3);
  // C0-DF but C0 and C1, which start overlong forms.
  const __m256i lead2 = _mm256_andnot_si256(
      _mm256_cmpeq_epi8(_mm256_and_si256(v, _mm256_set1_epi8(static_cast<char>(0xFE))),
                        _mm256_set1_epi8(static_cast<char>(0xC0))),
      _mm256_cmpeq_epi8(_mm256_and_si256(v, _mm256_set1_epi8(static_cast<char>(0xE0))),
                        _mm256_set1_epi8(static_cast<char>(0xC0))));
  m.lead2 = Mask(lead2);
  const __m256i v1 = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p + 1));
  m.overlong = Mask(_mm256_and_si256(_mm256_cmpeq_epi8(v, _mm256_set1_epi8(static_cast<char>(0xE0))),
                                     _mm256_cmpeq_epi8(_mm256_min_epu8(v1, _mm256_set1_epi8(static_cast<char>(0x9F))), v1)));
  m.zero = Mask(_mm256_cmpeq_epi8(v, _mm256_setzero_si256()));
  const __m256i lf = _mm256_cmpeq_epi8(v, _mm256_set1_epi8('\n'));
  const __m256i cr = _mm256_cmpeq_epi8(v, _mm256_set1_epi8('\r'));
  m.lf = Mask(lf) | Mask(_mm256_cmpeq_epi8(after, _mm256_set1_epi8('\n'))) << 4;
  m.cr = Mask(cr) | Mask(_mm256_cmpeq_epi8(after, _mm256_set1_epi8('\r'))) << 4;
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
  __m256i steps = Steps<kLines>(_mm256_or_si256(lead2, lead3), half_width, lf, cr);
  const Plan plan = PlanBlock<kLines>(m, carry);
  if constexpr (kLines) steps = _mm256_add_epi8(steps, ByteMask32(static_cast<unsigned>(plan.ends_follow)));
  _mm256_storeu_si256(reinterpret_cast<__m256i*>(slots.steps + at), steps);
  return plan;
}

// The blocks from `p` on: two at a time, one loop writing the characters of both, while the
// bytes last; then one more if they are enough for it.
template <bool kLines>
__attribute__((target("sse2"))) inline const unsigned char* BlocksSse2(const unsigned char* p,
                                                                       const unsigned char* const end,
                                                                       const std::uint32_t* const tokens, char*& out,
                                                                       std::size_t& lines) {
  if (!HalfWidthTokensAreShort(tokens)) return p;
  const unsigned char* const start = p;
  char* o = out;
  std::size_t n = 0;
  std::uint64_t carry = 0;
  Slots slots;
  Plan plans[2];
  bool whole = true;
  while (end - p >= kBlock + kEncodeBlockReach<Kernel::Sse2>) {
    plans[0] = ClassifySse2<kLines>(p, carry, slots, 0);
    plans[1] = ClassifySse2<kLines>(p + kBlock, plans[0].taken >> kBlock, slots, kBlock);
    if (!(whole = WriteBlocks<kLines>(p, slots, plans, 2, carry, tokens, o, n))) break;
  }
  if (whole && end - p >= kEncodeBlockReach<Kernel::Sse2>) {
    plans[0] = ClassifySse2<kLines>(p, carry, slots, 0);
    whole = WriteBlocks<kLines>(p, slots, plans, 1, carry, tokens, o, n);
  }
  if (whole) p += __builtin_popcountll(carry);
  p = Finish<kLines>(start, p, end, o);
  out = o;
  lines += n;
  return p;
}

template <bool kLines>
__attribute__((target("avx2"))) inline const unsigned char* BlocksAvx2(const unsigned char* p,
                                                                       const unsigned char* const end,
                                                                       const std::uint32_t* const tokens, char*& out,
                                                                       std::size_t& lines) {
  if (!HalfWidthTokensAreShort(tokens)) return p;
  const unsigned char* const start = p;
  char* o = out;
  std::size_t n = 0;
  std::uint64_t carry = 0;
  Slots slots;
  Plan plans[2];
  bool whole = true;
  while (end - p >= kBlock + kEncodeBlockReach<Kernel::Avx2>) {
    plans[0] = ClassifyAvx2<kLines>(p, carry, slots, 0);
    plans[1] = ClassifyAvx2<kLines>(p + kBlock, plans[0].taken >> kBlock, slots, kBlock);
    if (!(whole = WriteBlocks<kLines>(p, slots, plans, 2, carry, tokens, o, n))) break;
  }
  if (whole && end - p >= kEncodeBlockReach<Kernel::Avx2>) {
    plans[0] = ClassifyAvx2<kLines>(p, carry, slots, 0);
    whole = WriteBlocks<kLines>(p, slots, plans, 1, carry, tokens, o, n);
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
  return BlocksSse2<false>(p, end, tokens, out, lines);
}

__attribute__((target("avx2"))) const unsigned char* EncodeBlocksAvx2(const unsigned char* p, const unsigned char* end,
                                                                      const std::uint32_t* tokens, char*& out) {
  std::size_t lines = 0;
  return BlocksAvx2<false>(p, end, tokens, out, lines);
}

__attribute__((target("sse2"))) const unsigned char* EncodeLineBlocksSse2(const unsigned char* p,
                                                                          const unsigned char* end,
                                                                          const std::uint32_t* tokens, char*& out,
                                                                          std::size_t& lines) {
  return BlocksSse2<true>(p, end, tokens, out, lines);
}

__attribute__((target("avx2"))) const unsigned char* EncodeLineBlocksAvx2(const unsigned char* p,
                                                                          const unsigned char* end,
                                                                          const std::uint32_t* tokens, char*& out,
                                                                          std::size_t& lines) {
  return BlocksAvx2<true>(p, end, tokens, out, lines);
}

}  // namespace convert

#endif
