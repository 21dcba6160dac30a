// The AVX2 encoding kernel: two blocks of 32 bytes classified one register each
// (EncodeClassify.h), then written by the plan (EncodePlan.h).
#include <immintrin.h>

// Defined before EncodeClassify.h, which stops with an error without it; its functions and Avx2Ops
// then all take the avx2 and bmi target.
#define QUILLAMOR_ENCODE_TARGET __attribute__((target("avx2,bmi")))

#include "fast/x86/EncodeClassify.h"
#include "fast/x86/X86Kernels.h"

namespace convert::x86 {

namespace {

// The operations of EncodeClassify.h in AVX2.
struct Avx2Ops {
  using V = __m256i;
  static QUILLAMOR_ENCODE_INLINE V Load(const void* p) { return _mm256_loadu_si256(static_cast<const __m256i*>(p)); }
  static QUILLAMOR_ENCODE_INLINE void Store(void* p, V x) { _mm256_storeu_si256(static_cast<__m256i*>(p), x); }
  static QUILLAMOR_ENCODE_INLINE V Set1(char c) { return _mm256_set1_epi8(c); }
  static QUILLAMOR_ENCODE_INLINE V Zero() { return _mm256_setzero_si256(); }
  static QUILLAMOR_ENCODE_INLINE V And(V a, V b) { return _mm256_and_si256(a, b); }
  static QUILLAMOR_ENCODE_INLINE V Or(V a, V b) { return _mm256_or_si256(a, b); }
  static QUILLAMOR_ENCODE_INLINE V AndNot(V a, V b) { return _mm256_andnot_si256(a, b); }
  static QUILLAMOR_ENCODE_INLINE V Add(V a, V b) { return _mm256_add_epi8(a, b); }
  static QUILLAMOR_ENCODE_INLINE V Sub(V a, V b) { return _mm256_sub_epi8(a, b); }
  static QUILLAMOR_ENCODE_INLINE V Equal(V a, V b) { return _mm256_cmpeq_epi8(a, b); }
  static QUILLAMOR_ENCODE_INLINE V Greater(V a, V b) { return _mm256_cmpgt_epi8(a, b); }
  static QUILLAMOR_ENCODE_INLINE V Min(V a, V b) { return _mm256_min_epu8(a, b); }
  template <int k>
  static QUILLAMOR_ENCODE_INLINE V Left(V x) {
    // Shifts whole 16-bit lanes, so bits cross from one byte into its neighbour; callers mask the
    // result.
    return _mm256_slli_epi16(x, k);
  }
  template <int k>
  static QUILLAMOR_ENCODE_INLINE V Right(V x) {
    return _mm256_srli_epi16(x, k);
  }
  // The 32-bit movemask goes through unsigned, so byte 31's bit zero-extends rather than filling
  // bits 32-63 of the mask.
  static QUILLAMOR_ENCODE_INLINE std::uint64_t Mask(V x) { return static_cast<unsigned>(_mm256_movemask_epi8(x)); }
  // blendv takes b where m's top bit is set; m comes from compares, 0xFF or 0, as the contract
  // needs.
  static QUILLAMOR_ENCODE_INLINE V Select(V m, V a, V b) { return _mm256_blendv_epi8(a, b, m); }
  // Unpacking works within each half of 16 bytes: the quarters are put in order first.
  static QUILLAMOR_ENCODE_INLINE void StorePairs(std::uint16_t* at, V low, V high) {
    // Order 0xD8 puts source quarters 0 and 2 in the low 16 bytes and 1 and 3 in the high ones, so
    // the per-half unpacks give bytes 0-15, then 16-31.
    high = _mm256_permute4x64_epi64(high, 0xD8);
    low = _mm256_permute4x64_epi64(low, 0xD8);
    Store(at, _mm256_unpacklo_epi8(low, high));
    Store(at + 16, _mm256_unpackhi_epi8(low, high));
  }
  static QUILLAMOR_ENCODE_INLINE V ByteMask(unsigned bits) {
    const __m256i each = _mm256_set1_epi64x(static_cast<long long>(0x8040201008040201ull));
    // Shuffle indexes are per 16-byte half, but set1_epi32 repeats the four bytes of `bits` in
    // both halves, so byte j gets byte j/8 of `bits`.
    const __m256i spread = _mm256_shuffle_epi8(_mm256_set1_epi32(static_cast<int>(bits)),
                                               _mm256_setr_epi8(0, 0, 0, 0, 0, 0, 0, 0, 1, 1, 1, 1, 1, 1, 1, 1, 2, 2, 2,
                                                                2, 2, 2, 2, 2, 3, 3, 3, 3, 3, 3, 3, 3));
    // Byte j of `each` is 1 << (j mod 8); for example bits 0x100 gives byte 8 the value 0x01,
    // which matches, so it becomes 0xFF.
    return _mm256_cmpeq_epi8(_mm256_and_si256(spread, each), each);
  }
};

}  // namespace

QUILLAMOR_ENCODE_TARGET const unsigned char* EncodeTextAvx2(const unsigned char* p, const unsigned char* end,
                                                            const std::uint32_t* tokens, char*& out) {
  // Without line endings none are counted, so this local only receives nothing.
  std::size_t lines = 0;
  return EncodeBlockPairs<ClassifiedBlocks<Avx2Ops>, false>(p, end, tokens, out, lines);
}

QUILLAMOR_ENCODE_TARGET const unsigned char* EncodeLinesAvx2(const unsigned char* p, const unsigned char* end,
                                                             const std::uint32_t* tokens, char*& out,
                                                             std::size_t& lines) {
  return EncodeBlockPairs<ClassifiedBlocks<Avx2Ops>, true>(p, end, tokens, out, lines);
}

}  // namespace convert::x86
