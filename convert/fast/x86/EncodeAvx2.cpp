// The AVX2 encoding kernel: two blocks of 32 bytes classified one register each, then written by
// the plan (EncodePlan.h).
#include <immintrin.h>

#include "fast/x86/EncodePlan.h"
#include "fast/x86/X86Kernels.h"

namespace convert::x86 {

namespace {

__attribute__((target("avx2,bmi"), always_inline)) inline std::uint64_t Mask(__m256i x) {
  return static_cast<unsigned>(_mm256_movemask_epi8(x));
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

template <bool kLines>
__attribute__((target("avx2,bmi"), always_inline)) inline __m256i Steps(__m256i leads, __m256i half_width, __m256i lf,
                                                                        __m256i cr) {
  __m256i steps = _mm256_add_epi8(_mm256_set1_epi8(kTwoStep), _mm256_and_si256(_mm256_andnot_si256(half_width, leads),
                                                                               _mm256_set1_epi8(kFourStep - kTwoStep)));
  if constexpr (kLines) {
    steps = _mm256_sub_epi8(steps, _mm256_and_si256(lf, _mm256_set1_epi8(kTwoStep - kLfStep)));
    steps = _mm256_sub_epi8(steps, _mm256_and_si256(cr, _mm256_set1_epi8(kTwoStep - kCrLfStep)));
  }
  return steps;
}

__attribute__((target("avx2,bmi"), always_inline)) inline __m256i ByteMask32(unsigned bits) {
  const __m256i each = _mm256_set1_epi64x(static_cast<long long>(0x8040201008040201ull));
  const __m256i spread = _mm256_shuffle_epi8(
      _mm256_set1_epi32(static_cast<int>(bits)),
      _mm256_setr_epi8(0, 0, 0, 0, 0, 0, 0, 0, 1, 1, 1, 1, 1, 1, 1, 1, 2, 2, 2, 2, 2, 2, 2, 2, 3, 3, 3, 3, 3, 3, 3, 3));
  return _mm256_cmpeq_epi8(_mm256_and_si256(spread, each), each);
}

// Classifies the 32 bytes at `p`, the first or the second block (`at` 0 or 32), as ClassifySse2.
template <bool kLines>
__attribute__((target("avx2,bmi"), always_inline)) inline __m256i ClassifyAvx2(const unsigned char* p, unsigned at,
                                                                               ByteClasses& m, Slots& slots) {
  const __m256i v = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p));
  const __m256i v1 = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p + 1));
  m.ascii |= (~Mask(v) & kBlockBits) << at;
  m.cont |= Mask(_mm256_cmpgt_epi8(_mm256_set1_epi8(static_cast<char>(0xC0)), v)) << at;
  const __m256i lead3 = _mm256_cmpeq_epi8(_mm256_and_si256(v, _mm256_set1_epi8(static_cast<char>(0xF0))),
                                          _mm256_set1_epi8(static_cast<char>(0xE0)));
  m.lead3 |= Mask(lead3) << at;
  // C0-DF but C0 and C1, which start overlong forms.
  const __m256i lead2 =
      _mm256_andnot_si256(_mm256_cmpeq_epi8(_mm256_and_si256(v, _mm256_set1_epi8(static_cast<char>(0xFE))),
                                            _mm256_set1_epi8(static_cast<char>(0xC0))),
                          _mm256_cmpeq_epi8(_mm256_and_si256(v, _mm256_set1_epi8(static_cast<char>(0xE0))),
                                            _mm256_set1_epi8(static_cast<char>(0xC0))));
  m.lead2 |= Mask(lead2) << at;
  m.overlong |=
      Mask(_mm256_and_si256(_mm256_cmpeq_epi8(v, _mm256_set1_epi8(static_cast<char>(0xE0))),
                            _mm256_cmpeq_epi8(_mm256_min_epu8(v1, _mm256_set1_epi8(static_cast<char>(0x9F))), v1)))
      << at;
  m.zero |= Mask(_mm256_cmpeq_epi8(v, _mm256_setzero_si256())) << at;
  const __m256i lf = _mm256_cmpeq_epi8(v, _mm256_set1_epi8('\n'));
  const __m256i cr = _mm256_cmpeq_epi8(v, _mm256_set1_epi8('\r'));
  m.lf |= Mask(lf) << at;
  m.cr |= Mask(cr) << at;
  __m256i high, low, half_width;
  CodePoints(v, v1, _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p + 2)), lead2, lead3, high, low, half_width);
  // The byte pairs in order: unpacking works within each half of 16 bytes.
  high = _mm256_permute4x64_epi64(high, 0xD8);
  low = _mm256_permute4x64_epi64(low, 0xD8);
  _mm256_storeu_si256(reinterpret_cast<__m256i*>(slots.points + at), _mm256_unpacklo_epi8(low, high));
  _mm256_storeu_si256(reinterpret_cast<__m256i*>(slots.points + at + 16), _mm256_unpackhi_epi8(low, high));
  _mm256_storeu_si256(reinterpret_cast<__m256i*>(slots.keys + at),
                      _mm256_blendv_epi8(v, _mm256_set1_epi8(static_cast<char>(kHalfWidthKey)), half_width));
  return Steps<kLines>(_mm256_or_si256(lead2, lead3), half_width, lf, cr);
}

__attribute__((target("avx2,bmi"), always_inline)) inline void AfterAvx2(const unsigned char* p, ByteClasses& m) {
  const __m256i v = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p + 2 * kBlock + 4 - 32));
  m.cont_after = Mask(_mm256_cmpgt_epi8(_mm256_set1_epi8(static_cast<char>(0xC0)), v)) >> 28;
  m.lf_after = Mask(_mm256_cmpeq_epi8(v, _mm256_set1_epi8('\n'))) >> 28;
  m.cr_after = Mask(_mm256_cmpeq_epi8(v, _mm256_set1_epi8('\r'))) >> 28;
}

struct Avx2Blocks : SlotBlocks<Avx2Blocks> {
  template <bool kLines>
  __attribute__((target("avx2,bmi"))) static Plan Classify(const unsigned char* p, std::uint64_t carry, Slots& slots) {
    ByteClasses m{};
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

}  // namespace

__attribute__((target("avx2,bmi"))) const unsigned char* EncodeTextAvx2(const unsigned char* p,
                                                                        const unsigned char* end,
                                                                        const std::uint32_t* tokens, char*& out) {
  std::size_t lines = 0;
  return EncodeBlockPairs<Avx2Blocks, false>(p, end, tokens, out, lines);
}

__attribute__((target("avx2,bmi"))) const unsigned char* EncodeLinesAvx2(const unsigned char* p,
                                                                         const unsigned char* end,
                                                                         const std::uint32_t* tokens, char*& out,
                                                                         std::size_t& lines) {
  return EncodeBlockPairs<Avx2Blocks, true>(p, end, tokens, out, lines);
}

}  // namespace convert::x86
