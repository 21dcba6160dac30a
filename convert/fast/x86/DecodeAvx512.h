// The AVX-512 code of the decoding kernel's run of lines (DecodeLinesAvx512.cpp), 64 bytes a
// register: a block's masks straight from the comparisons, the value of every digit, and the key
// of every token start (FastTables::pair_entries), JIS and FANUC pairs rewritten into Shift-JIS
// on the way.
#pragma once

#include <immintrin.h>

#include <cstddef>
#include <cstdint>

#include "Conversion.h"
#include "fast/x86/Bits.h"
#include "fast/x86/DecodeBlocks.h"

// GCC 12's AVX-512 headers start some results from an undefined register, which its check for
// uninitialised values then reports where they are inlined.
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#endif

namespace convert::x86 {

// The instructions of the AVX-512 decoding kernel.
#define QUILLAMOR_AVX512 \
  __attribute__((target("avx512f,avx512bw,avx512vl,avx512vbmi,avx512vbmi2,avx2,bmi,bmi2,popcnt")))

// A block's masks (as ReadLineBlock reads them, DecodeLines.h) and the value of each of its
// digits (0 elsewhere).
struct Block512 {
  std::uint64_t blanks = 0, digits = 0, lfs = 0, crs = 0;
  __m512i nibbles;
};

// Reads the block at `at` of which the first `count` bytes (at most 64) belong to the run into
// `block`. The bytes after them are not read: a masked load, which gives zeros there.
QUILLAMOR_AVX512 inline void Read512(const char* at, std::size_t count, Block512& block) {
  // Zero, in the bytes not read, is none of the bytes below.
  const __m512i bytes = count >= 64 ? _mm512_loadu_si512(at) : _mm512_maskz_loadu_epi8(ValidBits(count), at);
  block.blanks = _mm512_cmpeq_epi8_mask(bytes, _mm512_set1_epi8(' '));
  block.lfs = _mm512_cmpeq_epi8_mask(bytes, _mm512_set1_epi8('\n'));
  block.crs = _mm512_cmpeq_epi8_mask(bytes, _mm512_set1_epi8('\r'));
  const __m512i decimal = _mm512_sub_epi8(bytes, _mm512_set1_epi8('0'));
  const __mmask64 is_decimal = _mm512_cmple_epu8_mask(decimal, _mm512_set1_epi8(9));
  const __m512i letter = _mm512_sub_epi8(_mm512_or_si512(bytes, _mm512_set1_epi8(0x20)), _mm512_set1_epi8('a'));
  const __mmask64 is_letter = _mm512_cmple_epu8_mask(letter, _mm512_set1_epi8(5));
  block.digits = is_decimal | is_letter;
  block.nibbles =
      _mm512_mask_add_epi8(_mm512_maskz_mov_epi8(is_decimal, decimal), is_letter, letter, _mm512_set1_epi8(10));
}

// Byte i + s of the 128 bytes `low` then `high`, for every i of 64.
template <int s>
QUILLAMOR_AVX512 inline __m512i BytesFrom512(__m512i low, __m512i high) {
  alignas(64) static constexpr struct Index {
    char at[64];
    constexpr Index() : at() {
      for (int i = 0; i < 64; ++i) at[i] = static_cast<char>(i + s);
    }
  } kIndex{};
  return _mm512_permutex2var_epi8(low, _mm512_load_si512(kIndex.at), high);
}

// The Shift-JIS lead byte of the JIS first byte in every byte, in the wrapping byte arithmetic of
// JisToSjis (as JisFirstToSjis does 16 bytes at a time, DecodeSse2.h).
QUILLAMOR_AVX512 inline __m512i JisFirst512(__m512i first) {
  const __m512i low7 = _mm512_set1_epi8(0x7F);
  const __m512i above = _mm512_and_si512(_mm512_srli_epi16(_mm512_subs_epu8(first, _mm512_set1_epi8(0x21)), 1), low7);
  const __m512i below = _mm512_and_si512(_mm512_srli_epi16(_mm512_subs_epu8(_mm512_set1_epi8(0x21), first), 1), low7);
  const __m512i lead = _mm512_add_epi8(_mm512_sub_epi8(above, below), _mm512_set1_epi8(static_cast<char>(0x81)));
  const __mmask64 kana = _mm512_cmpge_epu8_mask(lead, _mm512_set1_epi8(static_cast<char>(0xA0)));
  return _mm512_mask_add_epi8(lead, kana, lead, _mm512_set1_epi8(0x40));
}

// The Shift-JIS trail byte of each JIS pair, its first byte in `first` and its second in `second`
// (as JisSecondToSjis, DecodeSse2.h).
QUILLAMOR_AVX512 inline __m512i JisSecond512(__m512i first, __m512i second) {
  const __mmask64 odd = _mm512_test_epi8_mask(first, _mm512_set1_epi8(1));
  const __m512i after_odd = _mm512_add_epi8(second, _mm512_set1_epi8(0x1F));
  const __mmask64 skip = _mm512_cmpge_epu8_mask(after_odd, _mm512_set1_epi8(0x7F));  // 0x7F is no trail byte
  const __m512i odd_trail = _mm512_mask_add_epi8(after_odd, skip, after_odd, _mm512_set1_epi8(1));
  const __m512i even_trail = _mm512_add_epi8(second, _mm512_set1_epi8(0x7E));
  return _mm512_mask_blend_epi8(odd, even_trail, odd_trail);
}

// The low and high bytes of the key (Keys, DecodeBlocks.h) of a token starting at every byte of
// `block` (the next block `next` holding the digits that run past its end), `fours` the starts of
// its tokens of four digits: the byte of two digits, or the Shift-JIS pair of four (JIS and FANUC
// pairs rewritten); both 0 for four digits from the byte 0x00, which have no key.
template <ListSystem kSystem>
QUILLAMOR_AVX512 inline void KeyBytes512(const Block512& block, const Block512& next, std::uint64_t fours, __m512i& low,
                                         __m512i& high) {
  const __m512i n0 = block.nibbles, n1 = BytesFrom512<1>(n0, next.nibbles), n2 = BytesFrom512<2>(n0, next.nibbles),
                n3 = BytesFrom512<3>(n0, next.nibbles);
  // Digits of at most 15 shift within their byte.
  const __m512i plain = _mm512_or_si512(_mm512_slli_epi16(n0, 4), n1);
  const __m512i last = _mm512_or_si512(_mm512_slli_epi16(n2, 4), n3);
  __m512i first = plain, second = last;
  if constexpr (kSystem != ListSystem::ShiftJis) {
    const __m512i jis = kSystem == ListSystem::Fanuc ? _mm512_sub_epi8(plain, _mm512_set1_epi8(0x40)) : plain;
    first = JisFirst512(jis);
    second = JisSecond512(jis, last);
  }
  const __mmask64 from_zero = fours & _mm512_cmpeq_epi8_mask(first, _mm512_setzero_si512());
  low = _mm512_maskz_mov_epi8(~from_zero, _mm512_mask_blend_epi8(fours, plain, second));
  high = _mm512_maskz_mov_epi8(fours, first);
}

// Stores the key of every byte of a block, from its low and high bytes (KeyBytes512), into `keys`.
QUILLAMOR_AVX512 inline void StoreKeys512(__m512i low, __m512i high, Keys& keys) {
  alignas(64) static constexpr struct Index {
    char at[2][64];
    constexpr Index() : at() {
      for (int half = 0; half < 2; ++half) {
        for (int i = 0; i < 32; ++i) {
          at[half][2 * i] = static_cast<char>(32 * half + i);
          at[half][2 * i + 1] = static_cast<char>(64 + 32 * half + i);
        }
      }
    }
  } kIndex{};
  for (int half = 0; half < 2; ++half) {
    _mm512_store_si512(keys.key + 32 * half, _mm512_permutex2var_epi8(low, _mm512_load_si512(kIndex.at[half]), high));
  }
}

}  // namespace convert::x86
