// The building blocks of the vector decoding kernels (QuickVector.h), shared by the kernels of
// the conversion's bytes (QuickDecodeBytesX86.cpp) and of quill's text (QuickDecodeTextX86.cpp),
// which each program links only as it needs them. x86-64 only.
#pragma once

#include "QuickVector.h"

#if QUILLAMOR_VECTOR_KERNELS

#include <immintrin.h>

#include <algorithm>
#include <cstdint>
#include <cstring>

#include "Encode.h"

namespace convert::vector::blocks {

// A list is read in blocks of 64 bytes from its start. The blanks and the digits of a block are
// bit masks (bit i for byte i); a token starts at the list's start and after every blank, and
// the masks of the next block, read one block ahead, tell how far the tokens near the end of
// this one reach. No block waits for the one before it: the tokens' bytes of one block are
// worked out while the next block is read.

// The tokens of one block.
struct Tokens {
  std::uint64_t starts = 0;  // the first digit of every token that starts in the block
  std::uint64_t fours = 0;   // of those, the tokens of four digits
};

// The bytes of every token start of a block, side by side: `lead` is the byte of a two-digit
// token, or the first byte of a four-digit one (JIS and FANUC pairs already rewritten into
// Shift-JIS); `second` is the second byte of a four-digit token.
struct Pairs {
  alignas(64) unsigned char lead[64];
  alignas(64) unsigned char second[64];
};

// The key of every token start of a block in the tables (QuickTables::pair_entries): its pair
// for four digits, its byte for two; 0, which has no text, for four digits from the byte 0x00.
struct Keys {
  alignas(64) std::uint16_t key[64];
};

inline std::uint64_t ValidBits(std::size_t n) { return n >= 64 ? ~std::uint64_t{0} : (std::uint64_t{1} << n) - 1; }

// The rewriting of a JIS pair into a Shift-JIS pair, in every byte at once: `first` and `second`
// are the first and second bytes of each pair, in wrapping byte arithmetic (see JisToSjis).
inline __m128i JisFirstToSjis(__m128i first) {
  const __m128i low7 = _mm_set1_epi8(0x7F);
  // (first - 0x21) / 2 rounded toward zero, as the signed division does below 0x21.
  const __m128i above = _mm_and_si128(_mm_srli_epi16(_mm_subs_epu8(first, _mm_set1_epi8(0x21)), 1), low7);
  const __m128i below = _mm_and_si128(_mm_srli_epi16(_mm_subs_epu8(_mm_set1_epi8(0x21), first), 1), low7);
  const __m128i lead = _mm_add_epi8(_mm_sub_epi8(above, below), _mm_set1_epi8(static_cast<char>(0x81)));
  const __m128i kana = _mm_cmpeq_epi8(_mm_max_epu8(lead, _mm_set1_epi8(static_cast<char>(0xA0))), lead);
  return _mm_add_epi8(lead, _mm_and_si128(kana, _mm_set1_epi8(0x40)));
}

inline __m128i JisSecondToSjis(__m128i first, __m128i second) {
  const __m128i odd = _mm_cmpeq_epi8(_mm_and_si128(first, _mm_set1_epi8(1)), _mm_set1_epi8(1));
  const __m128i after_odd = _mm_add_epi8(second, _mm_set1_epi8(0x1F));
  const __m128i skip = _mm_cmpeq_epi8(_mm_max_epu8(after_odd, _mm_set1_epi8(0x7F)), after_odd);  // 0x7F is no trail byte
  const __m128i odd_trail = _mm_sub_epi8(after_odd, skip);
  const __m128i even_trail = _mm_add_epi8(second, _mm_set1_epi8(0x7E));
  return _mm_or_si128(_mm_and_si128(odd, odd_trail), _mm_andnot_si128(odd, even_trail));
}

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

// Bit i of a 16-bit mask as byte i of a vector: all ones or zero.
inline __m128i MaskBytes(unsigned mask16) {
  __m128i x = _mm_cvtsi32_si128(static_cast<int>(mask16));
  x = _mm_unpacklo_epi8(x, x);     // each byte twice
  x = _mm_unpacklo_epi16(x, x);    // four times
  x = _mm_shuffle_epi32(x, 0x50);  // the low byte in bytes 0-7, the high one in bytes 8-15
  const __m128i bits = _mm_set_epi8(-128, 64, 32, 16, 8, 4, 2, 1, -128, 64, 32, 16, 8, 4, 2, 1);
  return _mm_cmpeq_epi8(_mm_and_si128(x, bits), bits);
}

inline unsigned Bits16(std::uint64_t mask, unsigned block) { return static_cast<unsigned>(mask >> (16 * block)) & 0xFFFF; }

// The lead bytes of the four quarters of a block, once its tokens are known, and whether one of
// the bytes its tokens give is a zero.
inline bool LeadBytes(const Tokens& tokens, const __m128i plain[4], const __m128i first[4], const __m128i second[4],
                      __m128i lead[4]) {
  unsigned zeros = 0;
  for (unsigned block = 0; block < 4; ++block) {
    const unsigned fours = Bits16(tokens.fours, block);
    const __m128i four = MaskBytes(fours);
    lead[block] = _mm_or_si128(_mm_and_si128(four, first[block]), _mm_andnot_si128(four, plain[block]));
    const __m128i zero = _mm_setzero_si128();
    zeros |= (static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(lead[block], zero))) & Bits16(tokens.starts, block)) |
             (static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(second[block], zero))) & fours);
  }
  return zeros != 0;
}

inline void StoreKeys(const Tokens& tokens, const __m128i plain[4], const __m128i first[4], const __m128i second[4],
                      Keys& keys) {
  const __m128i zero = _mm_setzero_si128();
  for (unsigned block = 0; block < 4; ++block) {
    const __m128i four = MaskBytes(Bits16(tokens.fours, block));
    // Low byte: a four-digit token's second byte (none from the byte 0x00), or the plain byte.
    const __m128i from_zero = _mm_and_si128(four, _mm_cmpeq_epi8(first[block], zero));
    const __m128i low = _mm_andnot_si128(
        from_zero, _mm_or_si128(_mm_and_si128(four, second[block]), _mm_andnot_si128(four, plain[block])));
    const __m128i high = _mm_and_si128(four, first[block]);
    _mm_store_si128(reinterpret_cast<__m128i*>(keys.key + 16 * block), _mm_unpacklo_epi8(low, high));
    _mm_store_si128(reinterpret_cast<__m128i*>(keys.key + 16 * block + 8), _mm_unpackhi_epi8(low, high));
  }
}

inline void StorePairs(const __m128i lead[4], const __m128i second[4], Pairs& pairs) {
  for (unsigned block = 0; block < 4; ++block) {
    _mm_store_si128(reinterpret_cast<__m128i*>(pairs.lead + 16 * block), lead[block]);
    _mm_store_si128(reinterpret_cast<__m128i*>(pairs.second + 16 * block), second[block]);
  }
}

// The bytes of block k of the list [p, p + n), or, near the end of what may be read, a copy in
// `tail` (64 bytes) of those it has.
inline const char* BlockBytes(const char* p, std::size_t n, std::size_t readable, std::size_t k, char* tail) {
  const std::size_t at = 64 * k;
  if (at + 64 <= readable) return p + at;
  std::memset(tail, 0, 64);
  if (at < n) std::memcpy(tail, p + at, std::min<std::size_t>(64, n - at));
  return tail;
}

// Keeps the masks of block k to the bytes [0, n). With `closed`, puts a blank where the bytes
// end, which closes their last token (a run of lines needs none: its last LF closes it).
template <class Block>
inline void MaskBlock(std::size_t n, std::size_t k, Block& block, bool closed = true) {
  const std::size_t at = 64 * k;
  const std::uint64_t valid = at < n ? ValidBits(n - at) : 0;
  block.blanks &= valid;
  block.digits &= valid;
  block.lfs &= valid;
  block.crs &= valid;
  if (closed && at <= n && n < at + 64) block.blanks |= std::uint64_t{1} << (n - at);
}

// The blocks of the list [p, p + n), where `limit` ends what may be read. `Isa` reads a block's
// masks and digit values (`Isa::Block`); `Emit::Run(tokens, block, next, out, extra...)` writes
// what the tokens of a block give, and returns the end of the output, or null when it leaves the
// list. Inlined into each kernel, so that it takes the kernel's instructions.
template <class Isa, class Emit, class... Extra>
__attribute__((always_inline)) inline char* Blocks(const char* const p, const std::size_t n, const char* const limit,
                                                   char* out, const Extra&... extra) {
  // A list too short, or ending in a blank, is left: the blank would pass for its end.
  if (n < 2 || p[n - 1] == ' ') return nullptr;
  alignas(64) char tail[64];
  const std::size_t readable = static_cast<std::size_t>(limit - p);
  typename Isa::Block block, next;
  Isa::Read(BlockBytes(p, n, readable, 0, tail), block);
  MaskBlock(n, 0, block);
  std::uint64_t after_blank = 1;  // the list starts as after a blank
  for (std::size_t k = 0; 64 * k < n; ++k) {
    Isa::Read(BlockBytes(p, n, readable, k + 1, tail), next);
    MaskBlock(n, k + 1, next);
    const std::uint64_t start = block.blanks << 1 | after_blank;
    const std::uint64_t start_next = next.blanks << 1 | block.blanks >> 63;
    // The starts s bytes on, into the next block.
    const auto ahead = [&](unsigned s) { return start >> s | start_next << (64 - s); };
    const std::uint64_t valid = ValidBits(n - 64 * k);
    const std::uint64_t starts = start & valid;
    // A regular list: only blanks and digits, and the next start three or five bytes after
    // each start (so no blank first, no two blanks in a row, and runs of two or four digits).
    const std::uint64_t irregular = (valid & ~(block.blanks | block.digits)) |
                                    (start & (ahead(1) | ahead(2) | ahead(4))) | (starts & ~ahead(3) & ~ahead(5));
    if (irregular) return nullptr;
    out = Emit::Run(Tokens{starts, starts & ahead(5)}, block, next, out, extra...);
    if (!out) return nullptr;
    after_blank = block.blanks >> 63;
    block = next;
  }
  return out;
}

// SSE2: 16 bytes at a time -------------------------------------------------------------------

// The values of hexadecimal digits (anything in the other bytes), and which bytes are digits.
inline __m128i Nibbles(__m128i bytes, __m128i& is_digit) {
  const __m128i decimal = _mm_sub_epi8(bytes, _mm_set1_epi8('0'));
  const __m128i is_decimal = _mm_cmpeq_epi8(_mm_min_epu8(decimal, _mm_set1_epi8(9)), decimal);
  const __m128i letter = _mm_sub_epi8(_mm_or_si128(bytes, _mm_set1_epi8(0x20)), _mm_set1_epi8('a'));
  const __m128i is_letter = _mm_cmpeq_epi8(_mm_min_epu8(letter, _mm_set1_epi8(5)), letter);
  is_digit = _mm_or_si128(is_decimal, is_letter);
  return _mm_or_si128(_mm_and_si128(is_decimal, decimal),
                      _mm_and_si128(is_letter, _mm_add_epi8(letter, _mm_set1_epi8(10))));
}

// The byte of the two digits at every position (digits of at most 15 shift within their byte).
inline __m128i PairValues(__m128i high, __m128i low) { return _mm_or_si128(_mm_slli_epi16(high, 4), low); }

// Bytes k on of the 32 bytes `low` then `high` (k from 1 to 15).
template <int k>
inline __m128i BytesFrom(__m128i low, __m128i high) {
  return _mm_or_si128(_mm_srli_si128(low, k), _mm_slli_si128(high, 16 - k));
}

struct Sse2 {
  struct Block {
    std::uint64_t blanks, digits;
    std::uint64_t lfs, crs;  // with kLines only
    __m128i nibbles[4];
  };
  // The masks and digit values of a block; with kLines, its LF and CR bytes too.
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
  // The pairs of the digits at every position of the block: its first two, rewritten into
  // Shift-JIS as a four-digit token's first byte (`first`) and as they are (`plain`), and its
  // last two (`second`).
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

// Writing, token by token ----------------------------------------------------------------------

// The bytes of every token, without a branch on its length.
inline char* PutTokenBytes(const Tokens& tokens, const Pairs& pairs, char* o) {
  for (std::uint64_t starts = tokens.starts; starts; starts &= starts - 1) {
    const unsigned at = static_cast<unsigned>(__builtin_ctzll(starts));
    o[0] = static_cast<char>(pairs.lead[at]);
    o[1] = static_cast<char>(pairs.second[at]);
    o += 1 + (static_cast<unsigned>(tokens.fours >> at) & 1);
  }
  return o;
}

// The text of every token through the tables by its key; null at the first that has none there:
// a character the tables do not have, a lead byte alone, or a four-digit token of two single
// bytes (or from the byte 0x00), which the scalar code reads.
inline char* PutKeyedTexts(const Tokens& tokens, const Keys& keys, const QuickTables& t, char* o) {
  const std::uint32_t* const entries = t.pair_entries;
  for (std::uint64_t starts = tokens.starts; starts; starts &= starts - 1) {
    const std::uint32_t entry = entries[keys.key[__builtin_ctzll(starts)]];
    if (entry == 0) return nullptr;
    o = PutPacked(o, entry);
  }
  return o;
}

// The same through the rows of the lead bytes, for tables without keys.
inline char* PutRowTexts(const Tokens& tokens, const Pairs& pairs, const QuickTables& t, char* o) {
  for (std::uint64_t starts = tokens.starts; starts; starts &= starts - 1) {
    const unsigned at = static_cast<unsigned>(__builtin_ctzll(starts));
    const unsigned lead = pairs.lead[at];
    std::uint32_t entry;
    if ((tokens.fours >> at) & 1) {
      const std::uint32_t row = t.rows[lead];
      entry = PackedRow::Mask(row) ? t.entries[PackedRow::Start(row) + pairs.second[at]] : 0;
    } else {
      entry = t.singles[lead];
    }
    if (entry == 0) return nullptr;
    o = PutPacked(o, entry);
  }
  return o;
}

// The text of a block's tokens, by their keys or through the rows.
inline char* PutTexts(const Tokens& tokens, const __m128i plain[4], const __m128i first[4], const __m128i second[4],
                      const QuickTables& t, char* o) {
  if (t.pair_entries) {
    Keys keys;
    StoreKeys(tokens, plain, first, second, keys);
    return PutKeyedTexts(tokens, keys, t, o);
  }
  __m128i lead[4];
  LeadBytes(tokens, plain, first, second, lead);
  Pairs pairs;
  StorePairs(lead, second, pairs);
  return PutRowTexts(tokens, pairs, t, o);
}

template <ListSystem kSystem>
struct TextSse2 {
  static char* Run(const Tokens& tokens, const Sse2::Block& block, const Sse2::Block& next, char* o,
                   const QuickTables& t) {
    __m128i plain[4], first[4], second[4];
    Sse2::Pairs<kSystem>(block, next, plain, first, second);
    return PutTexts(tokens, plain, first, second, t, o);
  }
};

template <ListSystem kSystem>
struct BytesSse2 {
  static char* Run(const Tokens& tokens, const Sse2::Block& block, const Sse2::Block& next, char* o) {
    __m128i plain[4], first[4], second[4], lead[4];
    Sse2::Pairs<kSystem>(block, next, plain, first, second);
    if (LeadBytes(tokens, plain, first, second, lead)) return nullptr;
    Pairs pairs;
    StorePairs(lead, second, pairs);
    return PutTokenBytes(tokens, pairs, o);
  }
};

// AVX2: 32 bytes at a time, and the bytes kept by shuffles ----------------------------------------

#define QUILLAMOR_AVX2 __attribute__((target("avx2,bmi,popcnt")))

QUILLAMOR_AVX2 inline __m256i Nibbles256(__m256i bytes, __m256i& is_digit) {
  const __m256i decimal = _mm256_sub_epi8(bytes, _mm256_set1_epi8('0'));
  const __m256i is_decimal = _mm256_cmpeq_epi8(_mm256_min_epu8(decimal, _mm256_set1_epi8(9)), decimal);
  const __m256i letter = _mm256_sub_epi8(_mm256_or_si256(bytes, _mm256_set1_epi8(0x20)), _mm256_set1_epi8('a'));
  const __m256i is_letter = _mm256_cmpeq_epi8(_mm256_min_epu8(letter, _mm256_set1_epi8(5)), letter);
  is_digit = _mm256_or_si256(is_decimal, is_letter);
  return _mm256_or_si256(_mm256_and_si256(is_decimal, decimal),
                         _mm256_and_si256(is_letter, _mm256_add_epi8(letter, _mm256_set1_epi8(10))));
}

QUILLAMOR_AVX2 inline __m256i PairValues256(__m256i high, __m256i low) {
  return _mm256_or_si256(_mm256_slli_epi16(high, 4), low);
}

// Bytes k on of the 64 bytes `low` then `high` (k from 1 to 15).
template <int k>
QUILLAMOR_AVX2 inline __m256i BytesFrom256(__m256i low, __m256i high) {
  return _mm256_alignr_epi8(_mm256_permute2x128_si256(low, high, 0x21), low, k);
}

struct Avx2 {
  struct Block {
    std::uint64_t blanks, digits;
    std::uint64_t lfs, crs;  // with kLines only
    __m256i nibbles[2];
  };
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

// For every mask of the eight bytes of four positions (a position's first byte, then its
// second), the shuffle that moves the kept bytes to the front, and their number.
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

// Keeps the bytes `keep` marks (16 bits, one per byte) of `pairs` (eight positions, two bytes each)
// at `o`.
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
                                  const QuickTables& t) {
    __m128i plain[4], first[4], second[4];
    Avx2::Pairs<kSystem>(block, next, plain, first, second);
    return PutTexts(tokens, plain, first, second, t, o);
  }
};

// Whole lines -----------------------------------------------------------------------------------

// A run of whole lines, each ended by LF or CR LF, read in blocks as above: a line ending closes
// a token as a blank does, and goes into the output after the token's text. The run stops at
// the start of the first line it cannot take, which the scalar code then reads.
struct LineRun {
  char* o;                 // the end of the output
  char* line_out;          // the end of the output of the last whole line
  std::size_t lines = 0;   // whole lines written
  std::size_t line_read = 0;  // where the line after them starts
};

// The tokens of a block that end their line, by the ending they have.
struct LineEnds {
  std::uint64_t lf = 0;    // followed by LF
  std::uint64_t crlf = 0;  // followed by CR LF
};

// The text of every token of a block, with the line endings; false at a token that has none
// there (the run then ends with the line before).
template <bool kKeys>
inline bool PutLineTexts(const Tokens& tokens, const LineEnds& ends, const Keys& keys, const Pairs& pairs,
                         const QuickTables& t, std::size_t at_block, LineRun& run) {
  char* o = run.o;
  for (std::uint64_t starts = tokens.starts; starts; starts &= starts - 1) {
    const unsigned at = static_cast<unsigned>(__builtin_ctzll(starts));
    std::uint32_t entry;
    if constexpr (kKeys) {
      entry = t.pair_entries[keys.key[at]];
    } else if ((tokens.fours >> at) & 1) {
      const std::uint32_t row = t.rows[pairs.lead[at]];
      entry = PackedRow::Mask(row) ? t.entries[PackedRow::Start(row) + pairs.second[at]] : 0;
    } else {
      entry = t.singles[pairs.lead[at]];
    }
    if (entry == 0) return false;
    o = PutPacked(o, entry);
    const unsigned lf = static_cast<unsigned>(ends.lf >> at) & 1, crlf = static_cast<unsigned>(ends.crlf >> at) & 1;
    if (lf | crlf) {
      o[0] = crlf ? '\r' : '\n';
      o[1] = '\n';
      o += 1 + crlf;
      ++run.lines;
      run.line_out = o;
      run.line_read = at_block + at + (((tokens.fours >> at) & 1) ? 4 : 2) + 1 + crlf;
    }
  }
  run.o = o;
  return true;
}

// The masks `low` then `high` s bits on.
inline std::uint64_t Ahead(std::uint64_t low, std::uint64_t high, unsigned s) { return low >> s | high << (64 - s); }

// What a block of a run of lines holds, from its masks and the next block's (each with `blanks`,
// `digits`, `lfs` and `crs`, kept to the run): its tokens, the tokens that end a line, and the
// line endings themselves.
struct LineBlock {
  Tokens tokens;
  std::uint64_t twos = 0;  // the tokens of two digits
  std::uint64_t lfs = 0;   // the LFs that end a line alone
  std::uint64_t crs = 0;   // the CRs of CR LF
  std::uint64_t lfs_next = 0, crs_next = 0;  // the same in the next block
  bool regular = false;    // every byte a digit, a blank or a line ending, every token of 2 or 4 digits

  // The tokens that end their line, by the ending they have (worked out only where needed).
  LineEnds Ends() const {
    const std::uint64_t fours = tokens.fours;
    return LineEnds{(twos & Ahead(lfs, lfs_next, 2)) | (fours & Ahead(lfs, lfs_next, 4)),
                    (twos & Ahead(crs, crs_next, 2)) | (fours & Ahead(crs, crs_next, 4))};
  }
};

// Where the blocks before leave the next one: whether it starts a line, and whether the block
// before ended with the CR of a CR LF.
struct LineCarry {
  std::uint64_t after_break = 1;  // the first line starts the run
  std::uint64_t cr_before = 0;
};

// The block of a run of lines whose bytes from `at` on are `left`; moves `carry` on to the next.
// Without kCrs, for blocks where neither the block, nor the next, nor the end of the one before
// holds a CR (files of LF line endings): the same, with less to work out.
template <bool kCrs, class Masks>
inline LineBlock ReadLineBlockOf(const Masks& block, const Masks& next, std::size_t left, LineCarry& carry) {
  LineBlock b;
  // The CRs of CR LF, and the LFs without a CR before them.
  const std::uint64_t crs = kCrs ? block.crs & Ahead(block.lfs, next.lfs, 1) : 0;
  const std::uint64_t crs_next = kCrs ? next.crs & (next.lfs >> 1) : 0;
  const std::uint64_t lfs = kCrs ? block.lfs & ~(crs << 1 | carry.cr_before) : block.lfs;
  const std::uint64_t lfs_next = kCrs ? next.lfs & ~(crs_next << 1 | crs >> 63) : next.lfs;
  // Where a token may end: a blank, an LF alone, the CR of CR LF.
  const std::uint64_t closers = block.blanks | lfs | crs;
  const std::uint64_t closers_next = next.blanks | lfs_next | crs_next;
  const std::uint64_t digits = block.digits, digits_next = next.digits;
  const std::uint64_t breaks = block.blanks | block.lfs;
  const std::uint64_t valid = ValidBits(left);
  const std::uint64_t starts = (breaks << 1 | carry.after_break) & valid;
  const std::uint64_t d1 = Ahead(digits, digits_next, 1), d2 = Ahead(digits, digits_next, 2),
                      d3 = Ahead(digits, digits_next, 3);
  const std::uint64_t twos = starts & digits & d1 & Ahead(closers, closers_next, 2);
  const std::uint64_t fours = starts & digits & d1 & d2 & d3 & Ahead(closers, closers_next, 4);
  b.regular = ((valid & ~(digits | block.blanks | block.lfs | crs)) | (starts & ~(twos | fours))) == 0;
  b.tokens = Tokens{starts, fours};
  b.twos = twos;
  b.lfs = lfs & valid;
  b.crs = crs & valid;
  b.lfs_next = lfs_next;
  b.crs_next = crs_next;
  carry.after_break = breaks >> 63;
  carry.cr_before = crs >> 63;
  return b;
}

template <class Masks>
inline LineBlock ReadLineBlock(const Masks& block, const Masks& next, std::size_t left, LineCarry& carry) {
  if ((block.crs | next.crs | carry.cr_before) == 0) return ReadLineBlockOf<false>(block, next, left, carry);
  return ReadLineBlockOf<true>(block, next, left, carry);
}

// The whole lines of [p, end): up to the last LF.
inline std::size_t WholeLines(const char* p, const char* end) {
  std::size_t n = static_cast<std::size_t>(end - p);
  while (n != 0 && p[n - 1] != '\n') --n;
  return n;
}

template <class Isa, ListSystem kSystem, bool kKeys>
__attribute__((always_inline)) inline LineRun LineBlocks(const char* const p, const char* const end,
                                                         const QuickTables& t, char* const out) {
  LineRun run{out, out};
  const std::size_t n = WholeLines(p, end);
  if (n == 0) return run;
  alignas(64) char tail[64];
  const std::size_t readable = static_cast<std::size_t>(end - p);
  typename Isa::Block block, next;
  Isa::template Read<true>(BlockBytes(p, n, readable, 0, tail), block);
  MaskBlock(n, 0, block, false);
  LineCarry carry;
  for (std::size_t k = 0; 64 * k < n; ++k) {
    Isa::template Read<true>(BlockBytes(p, n, readable, k + 1, tail), next);
    MaskBlock(n, k + 1, next, false);
    const LineBlock lines = ReadLineBlock(block, next, n - 64 * k, carry);
    if (!lines.regular) break;
    const Tokens& tokens = lines.tokens;
    const LineEnds ends = lines.Ends();
    __m128i plain[4], first[4], second[4];
    Isa::template Pairs<kSystem>(block, next, plain, first, second);
    Keys keys;
    Pairs pairs;
    if constexpr (kKeys) {
      StoreKeys(tokens, plain, first, second, keys);
    } else {
      __m128i lead[4];
      LeadBytes(tokens, plain, first, second, lead);
      StorePairs(lead, second, pairs);
    }
    if (!PutLineTexts<kKeys>(tokens, ends, keys, pairs, t, 64 * k, run)) break;
    block = next;
  }
  return run;
}

}  // namespace convert::vector::blocks

#endif
