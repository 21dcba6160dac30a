// This SSE2 encoding serves the page's WebAssembly build too (emscripten, -msimd128 -msse2).
// The SSE2 encoding kernel: two blocks of 32 bytes classified 16 bytes a register
// (EncodeClassify.h), then written by the plan (EncodePlan.h).
#include <immintrin.h>

// Defined ahead of the includes so that it is already set when they are read; the two entry points
// below carry it as well.
#define QUILLAMOR_ENCODE_TARGET __attribute__((target("sse2")))

#include "fast/x86/EncodeClassify.h"
#include "fast/x86/X86Kernels.h"

namespace convert::x86 {

namespace {

// The operations of EncodeClassify.h in SSE2.
struct Sse2Ops {
  using V = __m128i;
  // Unaligned load and store, so the text and output pointers need no 16-byte alignment.
  static QUILLAMOR_ENCODE_INLINE V Load(const void* p) { return _mm_loadu_si128(static_cast<const __m128i*>(p)); }
  static QUILLAMOR_ENCODE_INLINE void Store(void* p, V x) { _mm_storeu_si128(static_cast<__m128i*>(p), x); }
  static QUILLAMOR_ENCODE_INLINE V Set1(char c) { return _mm_set1_epi8(c); }
  static QUILLAMOR_ENCODE_INLINE V Zero() { return _mm_setzero_si128(); }
  static QUILLAMOR_ENCODE_INLINE V And(V a, V b) { return _mm_and_si128(a, b); }
  static QUILLAMOR_ENCODE_INLINE V Or(V a, V b) { return _mm_or_si128(a, b); }
  static QUILLAMOR_ENCODE_INLINE V AndNot(V a, V b) { return _mm_andnot_si128(a, b); }
  static QUILLAMOR_ENCODE_INLINE V Add(V a, V b) { return _mm_add_epi8(a, b); }
  static QUILLAMOR_ENCODE_INLINE V Sub(V a, V b) { return _mm_sub_epi8(a, b); }
  static QUILLAMOR_ENCODE_INLINE V Equal(V a, V b) { return _mm_cmpeq_epi8(a, b); }
  // A signed byte compare: bytes 0x80 and up count as negative, so 0xC3 > 0x41 comes out false.
  static QUILLAMOR_ENCODE_INLINE V Greater(V a, V b) { return _mm_cmpgt_epi8(a, b); }
  // Unsigned, unlike Greater.
  static QUILLAMOR_ENCODE_INLINE V Min(V a, V b) { return _mm_min_epu8(a, b); }
  template <int k>
  static QUILLAMOR_ENCODE_INLINE V Left(V x) {
    // SSE2 has no byte shift, so this shifts 16-bit lanes: bits cross from one byte of a pair into
    // the other.
    return _mm_slli_epi16(x, k);
  }
  template <int k>
  static QUILLAMOR_ENCODE_INLINE V Right(V x) {
    return _mm_srli_epi16(x, k);
  }
  // One bit per byte, taken from its top bit, so only the low 16 bits can be set.
  static QUILLAMOR_ENCODE_INLINE std::uint64_t Mask(V x) { return static_cast<unsigned>(_mm_movemask_epi8(x)); }
  static QUILLAMOR_ENCODE_INLINE V Select(V m, V a, V b) {
    // Takes b where m's byte is set and a elsewhere; m must hold all-ones or all-zero bytes, as a
    // compare gives.
    return _mm_or_si128(_mm_andnot_si128(m, a), _mm_and_si128(m, b));
  }
  static QUILLAMOR_ENCODE_INLINE void StorePairs(std::uint16_t* at, V low, V high) {
    // Interleaving makes each 16-bit lane low[i] | high[i] << 8, so the two stores write 16 pairs,
    // 32 bytes.
    Store(at, _mm_unpacklo_epi8(low, high));
    Store(at + 8, _mm_unpackhi_epi8(low, high));
  }
  static QUILLAMOR_ENCODE_INLINE V ByteMask(unsigned bits) {
    // Byte j of each half keeps only bit j; the spread copies bits 0-7 into the low half and 8-15
    // into the high. For bits 0x0105, bytes 0, 2 and 8 become all ones.
    const __m128i each = _mm_set1_epi64x(static_cast<long long>(0x8040201008040201ull));
    const __m128i spread = _mm_set_epi64x(static_cast<long long>((bits >> 8 & 0xFF) * 0x0101010101010101ull),
                                          static_cast<long long>((bits & 0xFF) * 0x0101010101010101ull));
    return _mm_cmpeq_epi8(_mm_and_si128(spread, each), each);
  }
};

}  // namespace

QUILLAMOR_ENCODE_TARGET const unsigned char* EncodeTextSse2(const unsigned char* p, const unsigned char* end,
                                                            const std::uint32_t* tokens, char*& out) {
  // The count is needed only by the shared template; with false it is dropped.
  std::size_t lines = 0;
  return EncodeBlockPairs<ClassifiedBlocks<Sse2Ops>, false>(p, end, tokens, out, lines);
}

QUILLAMOR_ENCODE_TARGET const unsigned char* EncodeLinesSse2(const unsigned char* p, const unsigned char* end,
                                                             const std::uint32_t* tokens, char*& out,
                                                             std::size_t& lines) {
  // With true the same template also counts lines into the caller's count.
  return EncodeBlockPairs<ClassifiedBlocks<Sse2Ops>, true>(p, end, tokens, out, lines);
}

}  // namespace convert::x86
