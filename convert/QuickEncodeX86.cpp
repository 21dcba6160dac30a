// The quick encoding's vector kernels for x86-64 (QuickEncodeVector.h). Each block of 32 bytes
// (one AVX2 register, or two SSE2 ones) is classified with byte compares into bit masks, one bit
// a byte: ASCII, leads of three-byte characters (E0-EF), continuation bytes (80-BF), and the bytes
// that stop the block (the zero byte, LF, CR, the other leads, a continuation without its lead, a
// lead without its two). The code points of the three-byte characters are worked out for every
// byte with vector shifts. The characters before the first stop are then written in a loop over
// the set bits of their starts, each through one table look-up without a branch on its kind, and
// each token's place known before the look-up (the lengths of the tokens foretold, and checked
// after), so that a text mixing kanji, kana and ASCII costs no mispredicted branch per
// character. Blocks follow one another 32 bytes apart; a character that ends in the next block
// is written with the block it starts in.
#include "QuickEncodeVector.h"

#if QUILLAMOR_VECTOR_KERNELS

#include <immintrin.h>

#include <atomic>
#include <cstring>

namespace convert {

namespace {

// The token of every ASCII byte as it lies in memory: two upper-case digits, a blank, and 0 in
// the fourth byte, which tells a token of two digits from one of four, as in sjis_tokens; 0 for
// the bytes above ASCII.
struct AsciiTokens {
  std::uint32_t token[256];
  constexpr AsciiTokens() : token() {
    constexpr char kDigits[] = "0123456789ABCDEF";
    for (unsigned b = 0; b < 128; ++b) {
      token[b] = static_cast<unsigned char>(kDigits[b >> 4]) | static_cast<unsigned char>(kDigits[b & 15]) << 8 |
                 static_cast<std::uint32_t>(' ') << 16;
    }
  }
};
constexpr AsciiTokens kAsciiTokens{};

// One block of 32 bytes: the masks of its bytes, bit i for byte i (`cont` also has bits 32 and
// 33, for the two bytes after the block); the code point of the three-byte character that starts
// at each byte, 0 where none starts; and the step from each character's token to the next one's,
// foretold from its bytes: five for the three-byte characters (four digits and a blank) but the
// half-width katakana, U+FF61-U+FF9F, whose tokens are single bytes, three for those and ASCII.
struct Block {
  std::uint64_t ascii;   // 00-7F
  std::uint64_t cont;    // 80-BF
  std::uint64_t lead3;   // E0-EF
  std::uint64_t breaks;  // the zero byte, LF and CR
  std::uint16_t points[32];
  std::uint8_t steps[32];
};

inline constexpr unsigned kBlock = 32;
inline constexpr std::uint64_t kBlockBits = (std::uint64_t{1} << kBlock) - 1;

// Writes the token of the character at byte `i` of the block at `p` (ASCII, or three bytes with
// a whole form) and a blank at `q`, and moves `q` on by the step foretold, so that no character's
// place waits for the look-up before it. One of the two look-ups gives 0 (sjis_tokens has none
// below U+0800, the ASCII tokens none above ASCII), so the token is their union, without a branch
// on the character's kind. A character without a token (0), or with one shorter than foretold,
// leaves a zero byte in what it writes before the next token.
__attribute__((always_inline)) inline void PutCharacter(const unsigned char* p, const Block& block, unsigned i,
                                                        const std::uint32_t* tokens, char*& q) {
  const std::uint32_t token = tokens[block.points[i]] | kAsciiTokens.token[p[i]];
  std::memcpy(q, &token, 4);
  q[4] = ' ';
  q += block.steps[i];
}

// True when a byte of [from, to) is 0. Reads in steps of 16 bytes: up to 15 bytes past `to`.
__attribute__((always_inline)) inline bool HasZeroByte(const char* from, const char* const to) {
  for (; from < to; from += 16) {
    auto zeros = static_cast<unsigned>(
        _mm_movemask_epi8(_mm_cmpeq_epi8(_mm_loadu_si128(reinterpret_cast<const __m128i*>(from)), _mm_setzero_si128())));
    if (to - from < 16) zeros &= (1u << (to - from)) - 1;
    if (zeros) return true;
  }
  return false;
}

// The steps are foretold only for tables whose half-width katakana have single-byte tokens (a
// longer one would leave no zero byte behind): found once for each table, which never changes
// while in use (QuickTables.h), the last one kept.
bool HalfWidthTokensAreSingleBytes(const std::uint32_t* tokens) {
  static std::atomic<const std::uint32_t*> checked{nullptr};
  if (checked.load(std::memory_order_relaxed) == tokens) return true;
  for (unsigned cp = 0xFF61; cp <= 0xFF9F; ++cp) {
    if (tokens[cp] >> 24 != 0) return false;
  }
  checked.store(tokens, std::memory_order_relaxed);
  return true;
}

// The block of 32 bytes at `p`, whose first bytes may be the continuations (`carry`, bits 0-1)
// of a character that the block before took. Writes its characters at `o` and returns true
// when the whole block is taken, with `carry` set for the next one. Otherwise returns false with
// `p` where the scalar code is to go on: at the first byte that stops the block, with `o` past the
// characters before it; or, when the block holds a character without a token (or with a token of
// a length not foretold), at its first character, with `o` as it was.
__attribute__((always_inline)) inline bool EncodeBlock(const unsigned char*& p, const Block& m,
                                                       std::uint64_t& carry, const std::uint32_t* tokens, char*& o) {
  // A lead whose two continuations follow it (in the two bytes after the block, for a lead in its
  // last two), and the continuations that the leads take.
  const std::uint64_t whole = m.lead3 & (m.cont >> 1) & (m.cont >> 2);
  const std::uint64_t taken = whole << 1 | whole << 2 | carry;
  const std::uint64_t stops = m.breaks | (~(m.ascii | m.cont | m.lead3) & kBlockBits)  // other leads
                              | (m.lead3 & ~whole)                                    // a lead cut short
                              | (m.cont & ~taken & kBlockBits);                       // a stray continuation
  const unsigned limit = static_cast<unsigned>(__builtin_ctzll(stops | std::uint64_t{1} << kBlock));
  std::uint64_t starts = (m.ascii | whole) & ((std::uint64_t{1} << limit) - 1);
  char* q = o;
  while (starts) {
    const unsigned i = static_cast<unsigned>(__builtin_ctzll(starts));
    starts &= starts - 1;
    PutCharacter(p, m, i, tokens, q);
  }
  if (HasZeroByte(o, q)) {
    p += __builtin_popcountll(carry);
    return false;
  }
  o = q;
  if (limit < kBlock) {
    p += limit;
    return false;
  }
  carry = taken >> kBlock;
  p += kBlock;
  return true;
}

// The continuation bytes among the two after the block, as bits 32 and 33.
__attribute__((always_inline)) inline std::uint64_t ContinuationsAfter(const unsigned char* p) {
  return static_cast<std::uint64_t>((p[kBlock] & 0xC0) == 0x80) << kBlock |
         static_cast<std::uint64_t>((p[kBlock + 1] & 0xC0) == 0x80) << (kBlock + 1);
}

// The bit masks of the bytes' high bits.
__attribute__((target("sse2"), always_inline)) inline std::uint64_t Mask(__m128i x) {
  return static_cast<unsigned>(_mm_movemask_epi8(x));
}
__attribute__((target("avx2"), always_inline)) inline std::uint64_t Mask(__m256i x) {
  return static_cast<unsigned>(_mm256_movemask_epi8(x));
}

// The code points of the three-byte characters at each 16-bit lane, from the lane's byte and the
// two after it; 0 where `leads` is 0.
__attribute__((target("sse2"), always_inline)) inline __m128i CodePoints(__m128i b0, __m128i b1, __m128i b2,
                                                                        __m128i leads) {
  const __m128i low6 = _mm_set1_epi16(0x3F);
  const __m128i point = _mm_or_si128(_mm_or_si128(_mm_slli_epi16(b0, 12), _mm_slli_epi16(_mm_and_si128(b1, low6), 6)),
                                     _mm_and_si128(b2, low6));
  return _mm_and_si128(point, leads);
}
__attribute__((target("avx2"), always_inline)) inline __m256i CodePoints(__m256i b0, __m256i b1, __m256i b2,
                                                                        __m256i leads) {
  const __m256i low6 = _mm256_set1_epi16(0x3F);
  const __m256i point = _mm256_or_si256(
      _mm256_or_si256(_mm256_slli_epi16(b0, 12), _mm256_slli_epi16(_mm256_and_si256(b1, low6), 6)),
      _mm256_and_si256(b2, low6));
  return _mm256_and_si256(point, leads);
}

// The steps of 16 bytes (Block::steps) from their leads (0xFF for a lead of three bytes) and
// the code points of the characters they start, eight in each of `low` and `high`.
__attribute__((target("sse2"), always_inline)) inline __m128i Steps(__m128i leads, __m128i low, __m128i high) {
  const auto half_width = [](__m128i points) __attribute__((always_inline)) {
    const __m128i from_first = _mm_sub_epi16(points, _mm_set1_epi16(static_cast<short>(0xFF61)));
    return _mm_cmpeq_epi16(_mm_subs_epu16(from_first, _mm_set1_epi16(0xFF9F - 0xFF61)), _mm_setzero_si128());
  };
  const __m128i four_digits = _mm_andnot_si128(_mm_packs_epi16(half_width(low), half_width(high)), leads);
  return _mm_add_epi8(_mm_set1_epi8(3), _mm_and_si128(four_digits, _mm_set1_epi8(2)));
}

}  // namespace

__attribute__((target("sse2"))) const unsigned char* EncodeBlocksSse2(const unsigned char* p,
                                                                      const unsigned char* const end,
                                                                      const std::uint32_t* const tokens, char*& out) {
  if (!HalfWidthTokensAreSingleBytes(tokens)) return p;
  std::uint64_t carry = 0;
  while (end - p >= kEncodeBlockReach<Kernel::Sse2>) {
    // Two halves of 16 bytes, their masks joined into those of one block.
    Block m;
    m.ascii = m.lead3 = m.breaks = 0;
    m.cont = ContinuationsAfter(p);
    for (unsigned half = 0; half < kBlock; half += 16) {
      const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + half));
      m.ascii |= (~Mask(v) & 0xFFFF) << half;
      // Signed, 80-BF are the bytes below C0 among the negative ones.
      m.cont |= Mask(_mm_cmplt_epi8(v, _mm_set1_epi8(static_cast<char>(0xC0)))) << half;
      const __m128i lead3 = _mm_cmpeq_epi8(_mm_and_si128(v, _mm_set1_epi8(static_cast<char>(0xF0))),
                                           _mm_set1_epi8(static_cast<char>(0xE0)));
      m.lead3 |= Mask(lead3) << half;
      m.breaks |= Mask(_mm_or_si128(_mm_or_si128(_mm_cmpeq_epi8(v, _mm_setzero_si128()),
                                                 _mm_cmpeq_epi8(v, _mm_set1_epi8('\n'))),
                                    _mm_cmpeq_epi8(v, _mm_set1_epi8('\r')))) << half;
      const __m128i v1 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + half + 1));
      const __m128i v2 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + half + 2));
      const __m128i zero = _mm_setzero_si128();
      const __m128i low = CodePoints(_mm_unpacklo_epi8(v, zero), _mm_unpacklo_epi8(v1, zero),
                                     _mm_unpacklo_epi8(v2, zero), _mm_unpacklo_epi8(lead3, lead3));
      const __m128i high = CodePoints(_mm_unpackhi_epi8(v, zero), _mm_unpackhi_epi8(v1, zero),
                                      _mm_unpackhi_epi8(v2, zero), _mm_unpackhi_epi8(lead3, lead3));
      _mm_storeu_si128(reinterpret_cast<__m128i*>(m.points + half), low);
      _mm_storeu_si128(reinterpret_cast<__m128i*>(m.points + half + 8), high);
      _mm_storeu_si128(reinterpret_cast<__m128i*>(m.steps + half), Steps(lead3, low, high));
    }
    if (!EncodeBlock(p, m, carry, tokens, out)) return p;
  }
  return p + __builtin_popcountll(carry);
}

__attribute__((target("avx2"))) const unsigned char* EncodeBlocksAvx2(const unsigned char* p,
                                                                      const unsigned char* const end,
                                                                      const std::uint32_t* const tokens, char*& out) {
  if (!HalfWidthTokensAreSingleBytes(tokens)) return p;
  std::uint64_t carry = 0;
  while (end - p >= kEncodeBlockReach<Kernel::Avx2>) {
    const __m256i v = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p));
    Block m;
    m.ascii = ~Mask(v) & kBlockBits;
    m.cont = Mask(_mm256_cmpgt_epi8(_mm256_set1_epi8(static_cast<char>(0xC0)), v)) | ContinuationsAfter(p);
    const __m256i lead3 = _mm256_cmpeq_epi8(_mm256_and_si256(v, _mm256_set1_epi8(static_cast<char>(0xF0))),
                                            _mm256_set1_epi8(static_cast<char>(0xE0)));
    m.lead3 = Mask(lead3);
    m.breaks = Mask(_mm256_or_si256(_mm256_or_si256(_mm256_cmpeq_epi8(v, _mm256_setzero_si256()),
                                                    _mm256_cmpeq_epi8(v, _mm256_set1_epi8('\n'))),
                                    _mm256_cmpeq_epi8(v, _mm256_set1_epi8('\r'))));
    for (unsigned half = 0; half < kBlock; half += 16) {
      const auto bytes = [p, half](unsigned at) __attribute__((target("avx2"))) {
        return _mm256_cvtepu8_epi16(_mm_loadu_si128(reinterpret_cast<const __m128i*>(p + half + at)));
      };
      const __m128i leads = half == 0 ? _mm256_castsi256_si128(lead3) : _mm256_extracti128_si256(lead3, 1);
      const __m256i points = CodePoints(bytes(0), bytes(1), bytes(2), _mm256_cvtepi8_epi16(leads));
      _mm256_storeu_si256(reinterpret_cast<__m256i*>(m.points + half), points);
      _mm_storeu_si128(reinterpret_cast<__m128i*>(m.steps + half),
                       Steps(leads, _mm256_castsi256_si128(points), _mm256_extracti128_si256(points, 1)));
    }
    if (!EncodeBlock(p, m, carry, tokens, out)) return p;
  }
  return p + __builtin_popcountll(carry);
}

}  // namespace convert

#endif
