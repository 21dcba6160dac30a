#include "QuickVector.h"

#if QUILLAMOR_VECTOR_KERNELS

#include <immintrin.h>

#include <cstdint>
#include <cstring>

#include "Encode.h"

namespace convert::vector {

namespace {

// Chunks ----------------------------------------------------------------------------------------

// A chunk is the 64 bytes from a token's start; its loads reach this far (the digits after the
// last byte of a pair, in whole vectors). A chunk nearer than this to the end of what may be read
// is copied into a buffer of this size first.
constexpr std::ptrdiff_t kReach = 96;

// The tokens of one chunk, as bit masks over its bytes (bit i for byte i).
struct Tokens {
  std::uint64_t starts = 0;  // the first digit of every token that the chunk holds whole
  std::uint64_t fours = 0;   // of those, the tokens of four digits
  unsigned next = 0;         // where the next chunk starts: after the blank that closes the last
};

// Finds the tokens in a chunk of `n` bytes (n <= 64) from their blanks and hexadecimal digits
// (no bit at or beyond n). With `ends`, byte n is where the list ends, and closes its last token.
// False when the bytes are no regular list: a byte that is neither, a blank first, two blanks in
// a row, or a run of digits other than two or four.
inline bool FindTokens(std::uint64_t blanks, std::uint64_t digits, unsigned n, bool ends, Tokens& tokens) {
  std::uint64_t closers = blanks;
  if (ends) closers |= std::uint64_t{1} << n;  // n < 64 then
  closers &= ~(std::uint64_t{1} << 63);         // room for the mask of starts below
  if (closers == 0) return false;
  const unsigned last = 63 - static_cast<unsigned>(__builtin_clzll(closers));
  const std::uint64_t before = (std::uint64_t{1} << last) - 1;
  if (((digits | blanks) & before) != before) return false;
  // A token starts at the chunk's first byte and after every blank; its run of digits is two
  // long when the next start is three bytes on, four long when it is five on.
  const std::uint64_t start = closers << 1 | 1;
  if (start & (start >> 1 | start >> 2 | start >> 4)) return false;
  const std::uint64_t starts = start & ~(std::uint64_t{1} << (last + 1));
  if (starts & ~(start >> 3) & ~(start >> 5)) return false;
  tokens.starts = starts;
  tokens.fours = starts & (start >> 5);
  tokens.next = last + 1;
  return true;
}

// The bytes of every token start of a chunk, side by side: `lead` is the byte of a two-digit token,
// or the first byte of a four-digit one (JIS and FANUC pairs already rewritten into Shift-JIS);
// `second` is the second byte of a four-digit token.
struct Pairs {
  alignas(64) unsigned char lead[64];
  alignas(64) unsigned char second[64];
};

// One list, chunk by chunk. `Chunk::Run(at, n, ends, tokens, out, extra...)` reads the chunk at
// `at` (where kReach bytes may be read), finds its tokens, writes what they give and returns the
// end of the output, or null when it leaves the list. Inlined into each kernel, so that it takes
// the kernel's instructions.
template <class Chunk, class... Extra>
__attribute__((always_inline)) inline char* Chunks(const char* p, const char* const end, const char* const limit,
                                                   char* out, const Extra&... extra) {
  alignas(64) char tail[kReach];
  for (;;) {
    const std::ptrdiff_t left = end - p;
    const char* at = p;
    if (limit - p < kReach) {
      // The end of what may be read is near: the rest of the list goes through the buffer (the
      // bytes after it are never looked at, but are read, so they are set).
      std::memset(tail, 0, sizeof tail);
      std::memcpy(tail, p, static_cast<std::size_t>(left));
      at = tail;
    }
    const bool ends = left < 64;
    const unsigned n = ends ? static_cast<unsigned>(left) : 64;
    Tokens tokens;
    out = Chunk::Run(at, n, ends, tokens, out, extra...);
    if (!out) return nullptr;
    p += tokens.next;
    if (ends && tokens.next == n + 1) return out;
  }
}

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

// The lead bytes of the four blocks of a chunk, once its tokens are known, and whether one of the
// bytes its tokens give is a zero.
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

inline void StorePairs(const __m128i lead[4], const __m128i second[4], Pairs& pairs) {
  for (unsigned block = 0; block < 4; ++block) {
    _mm_store_si128(reinterpret_cast<__m128i*>(pairs.lead + 16 * block), lead[block]);
    _mm_store_si128(reinterpret_cast<__m128i*>(pairs.second + 16 * block), second[block]);
  }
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

inline std::uint64_t ValidBits(unsigned n) { return n >= 64 ? ~std::uint64_t{0} : (std::uint64_t{1} << n) - 1; }

// Bytes k on of the 32 bytes `low` then `high` (k from 1 to 15).
template <int k>
inline __m128i BytesFrom(__m128i low, __m128i high) {
  return _mm_or_si128(_mm_srli_si128(low, k), _mm_slli_si128(high, 16 - k));
}

// The masks and pairs of a chunk, 16 bytes at a time; the digits of each block, then those of the
// next, give the pairs that start in it.
template <ListSystem kSystem>
inline bool ReadChunkSse2(const char* at, unsigned n, bool ends, Tokens& tokens, __m128i plain[4], __m128i first[4],
                          __m128i second[4]) {
  std::uint64_t blanks = 0, digits = 0;
  __m128i is_digit;
  __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(at));
  __m128i nibbles = Nibbles(bytes, is_digit);
  for (unsigned block = 0; block < 4; ++block) {
    blanks |= static_cast<std::uint64_t>(static_cast<unsigned>(
                  _mm_movemask_epi8(_mm_cmpeq_epi8(bytes, _mm_set1_epi8(' ')))))
              << (16 * block);
    digits |= static_cast<std::uint64_t>(static_cast<unsigned>(_mm_movemask_epi8(is_digit))) << (16 * block);
    const __m128i next_bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(at + 16 * (block + 1)));
    const __m128i next = Nibbles(next_bytes, is_digit);
    plain[block] = PairValues(nibbles, BytesFrom<1>(nibbles, next));
    const __m128i last = PairValues(BytesFrom<2>(nibbles, next), BytesFrom<3>(nibbles, next));
    RewritePairs<kSystem>(plain[block], last, first[block], second[block]);
    bytes = next_bytes;
    nibbles = next;
  }
  const std::uint64_t valid = ValidBits(n);
  return FindTokens(blanks & valid, digits & valid, n, ends, tokens);
}

// Writing, token by token ------------------------------------------------------------------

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

// The text of every token through the tables; null at the first that has none there. A
// two-digit token's byte indexes `singles`, a four-digit token's pair `pair_entries` (or the row
// of its first byte), chosen without a branch.
template <bool kPairTable>
inline char* PutTokenTexts(const Tokens& tokens, const Pairs& pairs, const QuickTables& t, char* o) {
  const std::uint32_t* const by_length[2] = {t.singles, t.pair_entries};
  for (std::uint64_t starts = tokens.starts; starts; starts &= starts - 1) {
    const unsigned at = static_cast<unsigned>(__builtin_ctzll(starts));
    const unsigned four = static_cast<unsigned>(tokens.fours >> at) & 1;
    const unsigned lead = pairs.lead[at], second = pairs.second[at];
    std::uint32_t entry;
    if constexpr (kPairTable) {
      entry = by_length[four][lead << (8 * four) | (second & (0u - four))];
    } else if (four) {
      const std::uint32_t row = t.rows[lead];
      entry = PackedRow::Mask(row) ? t.entries[PackedRow::Start(row) + second] : 0;
    } else {
      entry = t.singles[lead];
    }
    // No entry: a character the tables do not have, a lead byte alone, or a four-digit token of
    // two single bytes, which the scalar code reads.
    if (entry == 0) return nullptr;
    o = PutPacked(o, entry);
  }
  return o;
}

template <ListSystem kSystem>
struct TextChunkSse2 {
  template <bool kPairTable>
  static char* Run(const char* at, unsigned n, bool ends, Tokens& tokens, char* o, const QuickTables& t) {
    __m128i plain[4], first[4], second[4], lead[4];
    if (!ReadChunkSse2<kSystem>(at, n, ends, tokens, plain, first, second)) return nullptr;
    LeadBytes(tokens, plain, first, second, lead);
    Pairs pairs;
    StorePairs(lead, second, pairs);
    return PutTokenTexts<kPairTable>(tokens, pairs, t, o);
  }
  static char* Run(const char* at, unsigned n, bool ends, Tokens& tokens, char* o, const QuickTables& t) {
    return t.pair_entries ? Run<true>(at, n, ends, tokens, o, t) : Run<false>(at, n, ends, tokens, o, t);
  }
};

template <ListSystem kSystem>
struct BytesChunkSse2 {
  static char* Run(const char* at, unsigned n, bool ends, Tokens& tokens, char* o) {
    __m128i plain[4], first[4], second[4], lead[4];
    if (!ReadChunkSse2<kSystem>(at, n, ends, tokens, plain, first, second)) return nullptr;
    if (LeadBytes(tokens, plain, first, second, lead)) return nullptr;
    Pairs pairs;
    StorePairs(lead, second, pairs);
    return PutTokenBytes(tokens, pairs, o);
  }
};

template <ListSystem kSystem>
char* TextSse2(const char* p, const char* end, const char* limit, const QuickTables& t, char* out) {
  return Chunks<TextChunkSse2<kSystem>>(p, end, limit, out, t);
}

template <ListSystem kSystem>
char* BytesSse2(const char* p, const char* end, const char* limit, char* out) {
  return Chunks<BytesChunkSse2<kSystem>>(p, end, limit, out);
}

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

// The chunk's masks and its pairs, as four blocks of 16 in `plain`, `first`, `second`.
template <ListSystem kSystem>
QUILLAMOR_AVX2 inline bool ReadChunkAvx2(const char* at, unsigned n, bool ends, Tokens& tokens, __m128i plain[4],
                                         __m128i first[4], __m128i second[4]) {
  std::uint64_t blanks = 0, digits = 0;
  __m256i is_digit;
  __m256i bytes = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(at));
  __m256i nibbles = Nibbles256(bytes, is_digit);
  for (unsigned half = 0; half < 2; ++half) {
    blanks |= static_cast<std::uint64_t>(static_cast<std::uint32_t>(
                  _mm256_movemask_epi8(_mm256_cmpeq_epi8(bytes, _mm256_set1_epi8(' ')))))
              << (32 * half);
    digits |= static_cast<std::uint64_t>(static_cast<std::uint32_t>(_mm256_movemask_epi8(is_digit))) << (32 * half);
    const __m256i next_bytes = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(at + 32 * (half + 1)));
    const __m256i next = Nibbles256(next_bytes, is_digit);
    const __m256i p256 = PairValues256(nibbles, BytesFrom256<1>(nibbles, next));
    const __m256i l256 = PairValues256(BytesFrom256<2>(nibbles, next), BytesFrom256<3>(nibbles, next));
    for (unsigned lane = 0; lane < 2; ++lane) {
      const __m128i p = lane ? _mm256_extracti128_si256(p256, 1) : _mm256_castsi256_si128(p256);
      const __m128i l = lane ? _mm256_extracti128_si256(l256, 1) : _mm256_castsi256_si128(l256);
      plain[2 * half + lane] = p;
      RewritePairs<kSystem>(p, l, first[2 * half + lane], second[2 * half + lane]);
    }
    bytes = next_bytes;
    nibbles = next;
  }
  const std::uint64_t valid = ValidBits(n);
  return FindTokens(blanks & valid, digits & valid, n, ends, tokens);
}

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
constexpr KeepTable kKeep{};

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
struct BytesChunkAvx2 {
  QUILLAMOR_AVX2 static char* Run(const char* at, unsigned n, bool ends, Tokens& tokens, char* o) {
    __m128i plain[4], first[4], second[4], lead[4];
    if (!ReadChunkAvx2<kSystem>(at, n, ends, tokens, plain, first, second)) return nullptr;
    if (LeadBytes(tokens, plain, first, second, lead)) return nullptr;
    for (unsigned block = 0; block < 4; ++block) {
      // Each position's lead byte, then its second byte, kept for four-digit tokens only.
      const unsigned starts = Bits16(tokens.starts, block), fours = Bits16(tokens.fours, block);
      const unsigned keep_low = kKeep.spread[starts & 0xFF] | kKeep.spread[fours & 0xFF] << 1;
      const unsigned keep_high = kKeep.spread[starts >> 8] | kKeep.spread[fours >> 8] << 1;
      o = Keep(_mm_unpacklo_epi8(lead[block], second[block]), keep_low, o);
      o = Keep(_mm_unpackhi_epi8(lead[block], second[block]), keep_high, o);
    }
    return o;
  }
};

template <ListSystem kSystem>
struct TextChunkAvx2 {
  template <bool kPairTable>
  QUILLAMOR_AVX2 static char* Run(const char* at, unsigned n, bool ends, Tokens& tokens, char* o,
                                  const QuickTables& t) {
    __m128i plain[4], first[4], second[4], lead[4];
    if (!ReadChunkAvx2<kSystem>(at, n, ends, tokens, plain, first, second)) return nullptr;
    LeadBytes(tokens, plain, first, second, lead);
    Pairs pairs;
    StorePairs(lead, second, pairs);
    return PutTokenTexts<kPairTable>(tokens, pairs, t, o);
  }
  QUILLAMOR_AVX2 static char* Run(const char* at, unsigned n, bool ends, Tokens& tokens, char* o,
                                  const QuickTables& t) {
    return t.pair_entries ? Run<true>(at, n, ends, tokens, o, t) : Run<false>(at, n, ends, tokens, o, t);
  }
};

template <ListSystem kSystem>
QUILLAMOR_AVX2 char* BytesAvx2(const char* p, const char* end, const char* limit, char* out) {
  return Chunks<BytesChunkAvx2<kSystem>>(p, end, limit, out);
}

template <ListSystem kSystem>
QUILLAMOR_AVX2 char* TextAvx2(const char* p, const char* end, const char* limit, const QuickTables& t, char* out) {
  return Chunks<TextChunkAvx2<kSystem>>(p, end, limit, out, t);
}

}  // namespace

char* DecodeTokensText(Kernel kernel, ListSystem system, const char* p, const char* end, const char* limit,
                       const QuickTables& tables, char* out) {
  return ForSystem(system, [&](auto kSystem) {
    constexpr ListSystem s = decltype(kSystem)::value;
    return kernel == Kernel::Avx2 ? TextAvx2<s>(p, end, limit, tables, out) : TextSse2<s>(p, end, limit, tables, out);
  });
}

char* DecodeTokensBytes(Kernel kernel, ListSystem system, const char* p, const char* end, const char* limit,
                        char* out) {
  return ForSystem(system, [&](auto kSystem) {
    constexpr ListSystem s = decltype(kSystem)::value;
    return kernel == Kernel::Avx2 ? BytesAvx2<s>(p, end, limit, out) : BytesSse2<s>(p, end, limit, out);
  });
}

}  // namespace convert::vector

#endif
