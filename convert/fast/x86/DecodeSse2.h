// The SSE2 code of the decoding kernels, 16 bytes a register: a block's masks and digit values,
// the byte of every digit pair, the rewriting of JIS and FANUC pairs into Shift-JIS, and the
// keys and bytes of the tokens stored for the writers. The AVX2 kernel shares all but the reading
// of a block (DecodeAvx2.h).
#pragma once

#include <immintrin.h>

#include <cstdint>

#include "Conversion.h"
#include "fast/x86/DecodeBlocks.h"

namespace convert::x86 {

// JisToSjis in every lane at once, in the same wrapping byte arithmetic: the Shift-JIS lead byte
// of each JIS first byte in `first`.
inline __m128i JisFirstToSjis(__m128i first) {
  const __m128i low7 = _mm_set1_epi8(0x7F);
  // (first - 0x21) / 2 rounded toward zero, as the signed division does below 0x21.
  const __m128i above = _mm_and_si128(_mm_srli_epi16(_mm_subs_epu8(first, _mm_set1_epi8(0x21)), 1), low7);
  const __m128i below = _mm_and_si128(_mm_srli_epi16(_mm_subs_epu8(_mm_set1_epi8(0x21), first), 1), low7);
  const __m128i lead = _mm_add_epi8(_mm_sub_epi8(above, below), _mm_set1_epi8(static_cast<char>(0x81)));
  const __m128i kana = _mm_cmpeq_epi8(_mm_max_epu8(lead, _mm_set1_epi8(static_cast<char>(0xA0))), lead);
  return _mm_add_epi8(lead, _mm_and_si128(kana, _mm_set1_epi8(0x40)));
}

// The Shift-JIS trail byte of each JIS pair, its first byte in `first` and its second in `second`
// (the trail depends on whether the first byte is odd).
inline __m128i JisSecondToSjis(__m128i first, __m128i second) {
  const __m128i odd = _mm_cmpeq_epi8(_mm_and_si128(first, _mm_set1_epi8(1)), _mm_set1_epi8(1));
  const __m128i after_odd = _mm_add_epi8(second, _mm_set1_epi8(0x1F));
  const __m128i skip =
      _mm_cmpeq_epi8(_mm_max_epu8(after_odd, _mm_set1_epi8(0x7F)), after_odd);  // 0x7F is no trail byte
  const __m128i odd_trail = _mm_sub_epi8(after_odd, skip);
  const __m128i even_trail = _mm_add_epi8(second, _mm_set1_epi8(0x7E));
  return _mm_or_si128(_mm_and_si128(odd, odd_trail), _mm_andnot_si128(odd, even_trail));
}

// Sets `first` and `second` to the Shift-JIS pair of every lane whose four-digit token reads as
// the pair `plain`, `last` in `kSystem`: the pair itself for Shift-JIS, rewritten from JIS, or
// from FANUC (the first byte less 0x40, then as JIS).
template <ListSystem kSystem>
inline void RewritePairs(__m128i plain, __m128i last, __m128i& first, __m128i& second) {
  if constexpr (kSystem == ListSystem::ShiftJis) {
    first = plain;
    second = last;
  } else {
    const __m128i jis = kSystem == ListSystem::Fanuc ? _mm_sub_epi8(plain, _mm_set1_epi8(0x40)) : plain;
    first = JisFirstToSjis(jis);
    second = JisSecondToSjis(jis, last);
  }
}

// Expands a 16-bit mask into a byte mask: lane i all ones where bit i is set, zero elsewhere.
inline __m128i MaskBytes(unsigned mask16) {
  __m128i x = _mm_cvtsi32_si128(static_cast<int>(mask16));
  x = _mm_unpacklo_epi8(x, x);     // each byte twice
  x = _mm_unpacklo_epi16(x, x);    // four times
  x = _mm_shuffle_epi32(x, 0x50);  // the low byte in bytes 0-7, the high one in bytes 8-15
  const __m128i bits = _mm_set_epi8(-128, 64, 32, 16, 8, 4, 2, 1, -128, 64, 32, 16, 8, 4, 2, 1);
  return _mm_cmpeq_epi8(_mm_and_si128(x, bits), bits);
}

// The 16 bits of `mask` for quarter `quarter` (0-3) of a block.
inline unsigned Bits16(std::uint64_t mask, unsigned quarter) {
  return static_cast<unsigned>(mask >> (16 * quarter)) & 0xFFFF;
}

// Sets lead[q], for each 16-byte quarter q of a block, to the first byte that the token starting
// in each lane gives: its rewritten first byte (`first`) for a four-digit token, its byte as
// written (`plain`) for a two-digit one. Returns true when a byte that a token gives would be
// zero (the conversion drops those, so its one pass leaves such a list).
inline bool LeadBytes(const Tokens& tokens, const __m128i plain[4], const __m128i first[4], const __m128i second[4],
                      __m128i lead[4]) {
  unsigned zeros = 0;
  for (unsigned quarter = 0; quarter < 4; ++quarter) {
    const unsigned fours = Bits16(tokens.fours, quarter);
    const __m128i four = MaskBytes(fours);
    lead[quarter] = _mm_or_si128(_mm_and_si128(four, first[quarter]), _mm_andnot_si128(four, plain[quarter]));
    const __m128i zero = _mm_setzero_si128();
    zeros |= (static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(lead[quarter], zero))) &
              Bits16(tokens.starts, quarter)) |
             (static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(second[quarter], zero))) & fours);
  }
  return zeros != 0;
}

// Stores the key (FastTables::pair_entries) of the token starting at each byte of a block into
// `keys`: the pair (first byte high) of a four-digit token, 0 for one whose first byte is 0x00;
// the byte of a two-digit token. Only the lanes of token starts are read afterwards.
inline void StoreKeys(const Tokens& tokens, const __m128i plain[4], const __m128i first[4], const __m128i second[4],
                      Keys& keys) {
  const __m128i zero = _mm_setzero_si128();
  for (unsigned quarter = 0; quarter < 4; ++quarter) {
    const __m128i four = MaskBytes(Bits16(tokens.fours, quarter));
    // Low byte: a four-digit token's second byte (none from the byte 0x00), or the plain byte.
    const __m128i from_zero = _mm_and_si128(four, _mm_cmpeq_epi8(first[quarter], zero));
    const __m128i low = _mm_andnot_si128(
        from_zero, _mm_or_si128(_mm_and_si128(four, second[quarter]), _mm_andnot_si128(four, plain[quarter])));
    const __m128i high = _mm_and_si128(four, first[quarter]);
    _mm_store_si128(reinterpret_cast<__m128i*>(keys.key + 16 * quarter), _mm_unpacklo_epi8(low, high));
    _mm_store_si128(reinterpret_cast<__m128i*>(keys.key + 16 * quarter + 8), _mm_unpackhi_epi8(low, high));
  }
}

// Stores the lead bytes and second bytes of a block's four quarters into `pairs`.
inline void StorePairs(const __m128i lead[4], const __m128i second[4], Pairs& pairs) {
  for (unsigned quarter = 0; quarter < 4; ++quarter) {
    _mm_store_si128(reinterpret_cast<__m128i*>(pairs.lead + 16 * quarter), lead[quarter]);
    _mm_store_si128(reinterpret_cast<__m128i*>(pairs.second + 16 * quarter), second[quarter]);
  }
}

// The value of each byte read as a hexadecimal digit (0-15; any value where it is no digit), with
// `is_digit` set to all ones in the lanes of digits.
inline __m128i Nibbles(__m128i bytes, __m128i& is_digit) {
  const __m128i decimal = _mm_sub_epi8(bytes, _mm_set1_epi8('0'));
  const __m128i is_decimal = _mm_cmpeq_epi8(_mm_min_epu8(decimal, _mm_set1_epi8(9)), decimal);
  const __m128i letter = _mm_sub_epi8(_mm_or_si128(bytes, _mm_set1_epi8(0x20)), _mm_set1_epi8('a'));
  const __m128i is_letter = _mm_cmpeq_epi8(_mm_min_epu8(letter, _mm_set1_epi8(5)), letter);
  is_digit = _mm_or_si128(is_decimal, is_letter);
  return _mm_or_si128(_mm_and_si128(is_decimal, decimal),
                      _mm_and_si128(is_letter, _mm_add_epi8(letter, _mm_set1_epi8(10))));
}

// The byte that two digits make, `high` first, in every lane (a digit's value fits in four bits,
// so the 16-bit shift moves nothing into the next lane).
inline __m128i PairValues(__m128i high, __m128i low) { return _mm_or_si128(_mm_slli_epi16(high, 4), low); }

// The 16 bytes that start k bytes into `low` (k from 1 to 15) and run on into `high`, the next
// register: the bytes k positions after each byte of `low`.
template <int k>
inline __m128i BytesFrom(__m128i low, __m128i high) {
  return _mm_or_si128(_mm_srli_si128(low, k), _mm_slli_si128(high, 16 - k));
}

// The SSE2 reading of a block: four registers of 16 bytes.
struct Sse2 {
  // The masks of a block of 64 bytes (bit i for byte i) and its digit values, one register for
  // each quarter.
  struct Block {
    std::uint64_t blanks, digits;
    std::uint64_t lfs, crs;  // with kLines only
    __m128i nibbles[4];
  };
  // Reads the 64 bytes at `at` into `block`: its blanks, digits and digit values, and with
  // kLines its LFs and CRs too.
  template <bool kLines = false>
  static void Read(const char* at, Block& block) {
    block.blanks = block.digits = block.lfs = block.crs = 0;
    for (unsigned quarter = 0; quarter < 4; ++quarter) {
      const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(at + 16 * quarter));
      __m128i is_digit;
      block.nibbles[quarter] = Nibbles(bytes, is_digit);
      const auto bits = [&](__m128i is) {
        return static_cast<std::uint64_t>(static_cast<unsigned>(_mm_movemask_epi8(is))) << (16 * quarter);
      };
      block.blanks |= bits(_mm_cmpeq_epi8(bytes, _mm_set1_epi8(' ')));
      block.digits |= bits(is_digit);
      if constexpr (kLines) {
        block.lfs |= bits(_mm_cmpeq_epi8(bytes, _mm_set1_epi8('\n')));
        block.crs |= bits(_mm_cmpeq_epi8(bytes, _mm_set1_epi8('\r')));
      }
    }
  }
  // For every byte of `block` as the start of a token (the bytes after the block from `next`):
  // `plain`, the byte of the two digits there; `first` and `second`, the Shift-JIS pair of the
  // four digits there (rewritten from JIS or FANUC). One register for each quarter.
  template <ListSystem kSystem>
  static void Pairs(const Block& block, const Block& next, __m128i plain[4], __m128i first[4], __m128i second[4]) {
    for (unsigned quarter = 0; quarter < 4; ++quarter) {
      const __m128i low = block.nibbles[quarter];
      const __m128i high = quarter < 3 ? block.nibbles[quarter + 1] : next.nibbles[0];
      plain[quarter] = PairValues(low, BytesFrom<1>(low, high));
      const __m128i last = PairValues(BytesFrom<2>(low, high), BytesFrom<3>(low, high));
      RewritePairs<kSystem>(plain[quarter], last, first[quarter], second[quarter]);
    }
  }
};

}  // namespace convert::x86
