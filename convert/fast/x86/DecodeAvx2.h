// The AVX2 code of the decoding kernels, 32 bytes a register: a block's masks and digit values
// and the byte of every digit pair; the conversion's bytes kept by byte shuffles.
#pragma once

#include <immintrin.h>

#include <cstdint>

#include "fast/x86/DecodeWrite.h"

namespace convert::x86 {

// The instructions of the AVX2 decoding kernel.
#define QUILLAMOR_AVX2 __attribute__((target("avx2,bmi,popcnt")))

// As Nibbles (DecodeSse2.h), 32 lanes.
QUILLAMOR_AVX2 inline __m256i Nibbles256(__m256i bytes, __m256i& is_digit) {
  const __m256i decimal = _mm256_sub_epi8(bytes, _mm256_set1_epi8('0'));
  const __m256i is_decimal = _mm256_cmpeq_epi8(_mm256_min_epu8(decimal, _mm256_set1_epi8(9)), decimal);
  const __m256i letter = _mm256_sub_epi8(_mm256_or_si256(bytes, _mm256_set1_epi8(0x20)), _mm256_set1_epi8('a'));
  const __m256i is_letter = _mm256_cmpeq_epi8(_mm256_min_epu8(letter, _mm256_set1_epi8(5)), letter);
  is_digit = _mm256_or_si256(is_decimal, is_letter);
  return _mm256_or_si256(_mm256_and_si256(is_decimal, decimal),
                         _mm256_and_si256(is_letter, _mm256_add_epi8(letter, _mm256_set1_epi8(10))));
}

// As PairValues (DecodeSse2.h), 32 lanes.
QUILLAMOR_AVX2 inline __m256i PairValues256(__m256i high, __m256i low) {
  return _mm256_or_si256(_mm256_slli_epi16(high, 4), low);
}

// The 32 bytes that start k bytes into `low` (k from 1 to 15) and run on into `high`, the next
// register: the bytes k positions after each byte of `low`.
template <int k>
QUILLAMOR_AVX2 inline __m256i BytesFrom256(__m256i low, __m256i high) {
  return _mm256_alignr_epi8(_mm256_permute2x128_si256(low, high, 0x21), low, k);
}

// The AVX2 reading of a block: two registers of 32 bytes. The pairs come out in 16-byte
// quarters, as from Sse2, for the SSE2 code that follows.
struct Avx2 {
  // As Sse2::Block, one register for each half.
  struct Block {
    std::uint64_t blanks, digits;
    std::uint64_t lfs, crs;  // with kLines only
    __m256i nibbles[2];
  };
  // As Sse2::Read.
  template <bool kLines = false>
  QUILLAMOR_AVX2 static void Read(const char* at, Block& block) {
    block.blanks = block.digits = block.lfs = block.crs = 0;
    for (unsigned half = 0; half < 2; ++half) {
      const __m256i bytes = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(at + 32 * half));
      __m256i is_digit;
      block.nibbles[half] = Nibbles256(bytes, is_digit);
      const auto bits = [&](__m256i is) QUILLAMOR_AVX2 {
        return static_cast<std::uint64_t>(static_cast<std::uint32_t>(_mm256_movemask_epi8(is))) << (32 * half);
      };
      block.blanks |= bits(_mm256_cmpeq_epi8(bytes, _mm256_set1_epi8(' ')));
      block.digits |= bits(is_digit);
      if constexpr (kLines) {
        block.lfs |= bits(_mm256_cmpeq_epi8(bytes, _mm256_set1_epi8('\n')));
        block.crs |= bits(_mm256_cmpeq_epi8(bytes, _mm256_set1_epi8('\r')));
      }
    }
  }
  // As Sse2::Pairs, 32 positions at a time.
  template <ListSystem kSystem>
  QUILLAMOR_AVX2 static void Pairs(const Block& block, const Block& next, __m128i plain[4], __m128i first[4],
                                   __m128i second[4]) {
    for (unsigned half = 0; half < 2; ++half) {
      const __m256i low = block.nibbles[half];
      const __m256i high = half == 0 ? block.nibbles[1] : next.nibbles[0];
      const __m256i p = PairValues256(low, BytesFrom256<1>(low, high));
      const __m256i l = PairValues256(BytesFrom256<2>(low, high), BytesFrom256<3>(low, high));
      for (unsigned lane = 0; lane < 2; ++lane) {
        const unsigned quarter = 2 * half + lane;
        plain[quarter] = lane ? _mm256_extracti128_si256(p, 1) : _mm256_castsi256_si128(p);
        const __m128i last = lane ? _mm256_extracti128_si256(l, 1) : _mm256_castsi256_si128(l);
        RewritePairs<kSystem>(plain[quarter], last, first[quarter], second[quarter]);
      }
    }
  }
};

// For every 8-bit mask of the eight bytes of four token starts (each start's lead byte, then its
// second byte): the byte shuffle that packs the kept bytes to the front (and zeros the rest),
// and how many bytes it keeps.
struct KeepTable {
  std::uint64_t shuffle[256];
  std::uint8_t count[256];
  // Eight bits of positions spread to every other bit of sixteen.
  std::uint16_t spread[256];
  constexpr KeepTable() : shuffle(), count(), spread() {
    for (unsigned mask = 0; mask < 256; ++mask) {
      unsigned kept = 0;
      std::uint64_t s = 0;
      for (unsigned bit = 0; bit < 8; ++bit) {
        if (mask >> bit & 1) s |= static_cast<std::uint64_t>(bit) << (8 * kept++);
      }
      for (unsigned rest = kept; rest < 8; ++rest) s |= std::uint64_t{0x80} << (8 * rest);  // zero
      shuffle[mask] = s;
      count[mask] = static_cast<std::uint8_t>(kept);
      std::uint16_t wide = 0;
      for (unsigned bit = 0; bit < 8; ++bit) wide = static_cast<std::uint16_t>(wide | (mask >> bit & 1) << (2 * bit));
      spread[mask] = wide;
    }
  }
};
inline constexpr KeepTable kKeep{};

// Writes the bytes of `pairs` (eight starts, lead and second byte each) whose bits are set in
// `keep` (16 bits, one a byte) at `o`, packed, and returns their end. Stores 16 bytes in two
// stores of eight; the bytes beyond the end are for the next write to overwrite.
QUILLAMOR_AVX2 inline char* Keep(__m128i pairs, unsigned keep, char* o) {
  const unsigned low = keep & 0xFF, high = keep >> 8;
  const __m128i control = _mm_set_epi64x(static_cast<long long>(kKeep.shuffle[high] + 0x0808080808080808u),
                                         static_cast<long long>(kKeep.shuffle[low]));
  const __m128i kept = _mm_shuffle_epi8(pairs, control);
  _mm_storel_epi64(reinterpret_cast<__m128i*>(o), kept);
  o += kKeep.count[low];
  _mm_storel_epi64(reinterpret_cast<__m128i*>(o), _mm_unpackhi_epi64(kept, kept));
  return o + kKeep.count[high];
}

// The steps of DecodeListBlocks for the AVX2 kernel: a block's tokens as code page 932 bytes, packed
// by byte shuffles (null when a byte would be zero), or as texts through the tables.
template <ListSystem kSystem>
struct BytesAvx2 {
  QUILLAMOR_AVX2 static char* Run(const Tokens& tokens, const Avx2::Block& block, const Avx2::Block& next, char* o) {
    __m128i plain[4], first[4], second[4], lead[4];
    Avx2::Pairs<kSystem>(block, next, plain, first, second);
    if (LeadBytes(tokens, plain, first, second, lead)) return nullptr;
    for (unsigned quarter = 0; quarter < 4; ++quarter) {
      // Each position's lead byte, then its second byte, kept for four-digit tokens only.
      const unsigned starts = Bits16(tokens.starts, quarter), fours = Bits16(tokens.fours, quarter);
      const unsigned keep_low = kKeep.spread[starts & 0xFF] | kKeep.spread[fours & 0xFF] << 1;
      const unsigned keep_high = kKeep.spread[starts >> 8] | kKeep.spread[fours >> 8] << 1;
      o = Keep(_mm_unpacklo_epi8(lead[quarter], second[quarter]), keep_low, o);
      o = Keep(_mm_unpackhi_epi8(lead[quarter], second[quarter]), keep_high, o);
    }
    return o;
  }
};

template <ListSystem kSystem>
struct TextAvx2 {
  QUILLAMOR_AVX2 static char* Run(const Tokens& tokens, const Avx2::Block& block, const Avx2::Block& next, char* o,
                                  const FastTables& t) {
    __m128i plain[4], first[4], second[4];
    Avx2::Pairs<kSystem>(block, next, plain, first, second);
    return PutTexts(tokens, plain, first, second, t, o);
  }
};

}  // namespace convert::x86
