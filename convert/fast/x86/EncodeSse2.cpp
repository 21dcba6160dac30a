// The SSE2 encoding kernel: two blocks of 32 bytes classified 16 bytes a register, then written
// by the plan (EncodePlan.h).
#include <immintrin.h>

#include "fast/x86/EncodePlan.h"
#include "fast/x86/X86Kernels.h"

namespace convert::x86 {

namespace {

// The bit masks of the bytes' high bits.
__attribute__((target("sse2"), always_inline)) inline std::uint64_t Mask(__m128i x) {
  return static_cast<unsigned>(_mm_movemask_epi8(x));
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
  const __m128i in_range =
      _mm_cmpeq_epi8(_mm_min_epu8(_mm_sub_epi8(low, _mm_set1_epi8(0x61)), _mm_set1_epi8(0x9F - 0x61)),
                     _mm_sub_epi8(low, _mm_set1_epi8(0x61)));
  half_width =
      _mm_and_si128(_mm_and_si128(_mm_cmpeq_epi8(high, _mm_set1_epi8(static_cast<char>(0xFF))), in_range), leads);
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

// 0xFF at each byte whose bit is set in `bits` (byte i, bit i), 0 elsewhere: 16 bytes, 32 bytes.
__attribute__((target("sse2"), always_inline)) inline __m128i ByteMask16(unsigned bits) {
  const __m128i each = _mm_set1_epi64x(static_cast<long long>(0x8040201008040201ull));
  const __m128i spread = _mm_set_epi64x(static_cast<long long>((bits >> 8 & 0xFF) * 0x0101010101010101ull),
                                        static_cast<long long>((bits & 0xFF) * 0x0101010101010101ull));
  return _mm_cmpeq_epi8(_mm_and_si128(spread, each), each);
}

// Classifies the 16 bytes at `p`, the part of two blocks from byte `at` on: their masks into `m`,
// their code points and keys into `slots`; returns their steps but for the line endings' tokens.
template <bool kLines>
__attribute__((target("sse2"), always_inline)) inline __m128i ClassifySse2(const unsigned char* p, unsigned at,
                                                                           ByteClasses& m, Slots& slots) {
  const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
  const __m128i v1 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + 1));
  m.ascii |= (~Mask(v) & 0xFFFF) << at;
  // Signed, 80-BF are the bytes below C0 among the negative ones.
  m.cont |= Mask(_mm_cmplt_epi8(v, _mm_set1_epi8(static_cast<char>(0xC0)))) << at;
  const __m128i lead3 =
      _mm_cmpeq_epi8(_mm_and_si128(v, _mm_set1_epi8(static_cast<char>(0xF0))), _mm_set1_epi8(static_cast<char>(0xE0)));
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

// The masks of the four bytes after two blocks, from the 16 or 32 bytes that end with them.
__attribute__((target("sse2"), always_inline)) inline void AfterSse2(const unsigned char* p, ByteClasses& m) {
  const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + 2 * kBlock + 4 - 16));
  m.cont_after = Mask(_mm_cmplt_epi8(v, _mm_set1_epi8(static_cast<char>(0xC0)))) >> 12;
  m.lf_after = Mask(_mm_cmpeq_epi8(v, _mm_set1_epi8('\n'))) >> 12;
  m.cr_after = Mask(_mm_cmpeq_epi8(v, _mm_set1_epi8('\r'))) >> 12;
}

// Classifying two blocks in each instruction set: their bytes into `slots`, and the plan of
// their characters, whose steps (with kLines, one less before a line ending) go into `slots` too.
struct Sse2Blocks : SlotBlocks<Sse2Blocks> {
  template <bool kLines>
  __attribute__((target("sse2"))) static Plan Classify(const unsigned char* p, std::uint64_t carry, Slots& slots) {
    ByteClasses m{};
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

}  // namespace

__attribute__((target("sse2"))) const unsigned char* EncodeTextSse2(const unsigned char* p, const unsigned char* end,
                                                                    const std::uint32_t* tokens, char*& out) {
  std::size_t lines = 0;
  return EncodeBlockPairs<Sse2Blocks, false>(p, end, tokens, out, lines);
}

__attribute__((target("sse2"))) const unsigned char* EncodeLinesSse2(const unsigned char* p, const unsigned char* end,
                                                                     const std::uint32_t* tokens, char*& out,
                                                                     std::size_t& lines) {
  return EncodeBlockPairs<Sse2Blocks, true>(p, end, tokens, out, lines);
}

}  // namespace convert::x86
