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

// The bytes of every token start of a chunk, side by side: `first` is the byte of its first two
// digits (for a four-digit token of JIS or FANUC, already rewritten into Shift-JIS), `second` the
// byte of its last two digits, rewritten; `plain` the first two digits as they are, the byte of a
// two-digit token.
struct Pairs {
  alignas(64) unsigned char plain[64];
  alignas(64) unsigned char first[64];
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

inline __m128i Nibbles(const char* p) {
  __m128i ignored;
  return Nibbles(_mm_loadu_si128(reinterpret_cast<const __m128i*>(p)), ignored);
}

// The byte of the two digits at every position (digits of at most 15 shift within their byte).
inline __m128i PairValues(__m128i high, __m128i low) { return _mm_or_si128(_mm_slli_epi16(high, 4), low); }

inline std::uint64_t ValidBits(unsigned n) { return n >= 64 ? ~std::uint64_t{0} : (std::uint64_t{1} << n) - 1; }

// The masks and pairs of a chunk, 16 bytes at a time.
template <ListSystem kSystem>
inline bool ReadChunkSse2(const char* at, unsigned n, bool ends, Tokens& tokens, Pairs& pairs) {
  std::uint64_t blanks = 0, digits = 0;
  for (unsigned block = 0; block < 4; ++block) {
    const char* const b = at + 16 * block;
    __m128i is_digit;
    const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(b));
    const __m128i n0 = Nibbles(bytes, is_digit);
    blanks |= static_cast<std::uint64_t>(static_cast<unsigned>(
                  _mm_movemask_epi8(_mm_cmpeq_epi8(bytes, _mm_set1_epi8(' ')))))
              << (16 * block);
    digits |= static_cast<std::uint64_t>(static_cast<unsigned>(_mm_movemask_epi8(is_digit))) << (16 * block);
    const __m128i plain = PairValues(n0, Nibbles(b + 1));
    const __m128i last = PairValues(Nibbles(b + 2), Nibbles(b + 3));
    __m128i first, second;
    RewritePairs<kSystem>(plain, last, first, second);
    _mm_store_si128(reinterpret_cast<__m128i*>(pairs.plain + 16 * block), plain);
    _mm_store_si128(reinterpret_cast<__m128i*>(pairs.first + 16 * block), first);
    _mm_store_si128(reinterpret_cast<__m128i*>(pairs.second + 16 * block), second);
  }
  const std::uint64_t valid = ValidBits(n);
  return FindTokens(blanks & valid, digits & valid, n, ends, tokens);
}

// Writing, token by token ------------------------------------------------------------------

// The bytes of every token, without a branch on its length; `zero` is set when one is a zero.
inline char* PutTokenBytes(const Tokens& tokens, const Pairs& pairs, char* o, bool& zero) {
  unsigned zeros = 0;
  for (std::uint64_t starts = tokens.starts; starts; starts &= starts - 1) {
    const unsigned at = static_cast<unsigned>(__builtin_ctzll(starts));
    const unsigned four = static_cast<unsigned>(tokens.fours >> at) & 1;
    const unsigned char a = four ? pairs.first[at] : pairs.plain[at];
    const unsigned char b = pairs.second[at];
    o[0] = static_cast<char>(a);
    o[1] = static_cast<char>(b);
    o += 1 + four;
    zeros |= (a == 0) | (four & (b == 0));
  }
  zero = zeros != 0;
  return o;
}

// The text of every token through the tables; null at the first that has none there.
template <bool kPairTable>
inline char* PutTokenTexts(const Tokens& tokens, const Pairs& pairs, const QuickTables& t, char* o) {
  for (std::uint64_t starts = tokens.starts; starts; starts &= starts - 1) {
    const unsigned at = static_cast<unsigned>(__builtin_ctzll(starts));
    std::uint32_t entry;
    if ((tokens.fours >> at) & 1) {
      const unsigned first = pairs.first[at], second = pairs.second[at];
      if constexpr (kPairTable) {
        entry = t.pair_entries[first << 8 | second];
      } else {
        const std::uint32_t row = t.rows[first];
        entry = PackedRow::Mask(row) ? t.entries[PackedRow::Start(row) + second] : 0;
      }
    } else {
      entry = t.singles[pairs.plain[at]];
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
    Pairs pairs;
    if (!ReadChunkSse2<kSystem>(at, n, ends, tokens, pairs)) return nullptr;
    return PutTokenTexts<kPairTable>(tokens, pairs, t, o);
  }
  static char* Run(const char* at, unsigned n, bool ends, Tokens& tokens, char* o, const QuickTables& t) {
    return t.pair_entries ? Run<true>(at, n, ends, tokens, o, t) : Run<false>(at, n, ends, tokens, o, t);
  }
};

template <ListSystem kSystem>
struct BytesChunkSse2 {
  static char* Run(const char* at, unsigned n, bool ends, Tokens& tokens, char* o) {
    Pairs pairs;
    if (!ReadChunkSse2<kSystem>(at, n, ends, tokens, pairs)) return nullptr;
    bool zero;
    o = PutTokenBytes(tokens, pairs, o, zero);
    return zero ? nullptr : o;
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

QUILLAMOR_AVX2 inline __m256i Nibbles256(const char* p) {
  __m256i ignored;
  return Nibbles256(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(p)), ignored);
}

QUILLAMOR_AVX2 inline __m256i PairValues256(__m256i high, __m256i low) {
  return _mm256_or_si256(_mm256_slli_epi16(high, 4), low);
}

// The chunk's masks and its pairs, as two halves of 32 bytes each in `plain`, `first`, `second`.
template <ListSystem kSystem>
QUILLAMOR_AVX2 inline bool ReadChunkAvx2(const char* at, unsigned n, bool ends, Tokens& tokens, __m128i plain[4],
                                         __m128i first[4], __m128i second[4]) {
  std::uint64_t blanks = 0, digits = 0;
  for (unsigned half = 0; half < 2; ++half) {
    const char* const b = at + 32 * half;
    __m256i is_digit;
    const __m256i bytes = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(b));
    const __m256i n0 = Nibbles256(bytes, is_digit);
    blanks |= static_cast<std::uint64_t>(static_cast<std::uint32_t>(
                  _mm256_movemask_epi8(_mm256_cmpeq_epi8(bytes, _mm256_set1_epi8(' ')))))
              << (32 * half);
    digits |= static_cast<std::uint64_t>(static_cast<std::uint32_t>(_mm256_movemask_epi8(is_digit))) << (32 * half);
    const __m256i p256 = PairValues256(n0, Nibbles256(b + 1));
    const __m256i l256 = PairValues256(Nibbles256(b + 2), Nibbles256(b + 3));
    for (unsigned lane = 0; lane < 2; ++lane) {
      const __m128i p = lane ? _mm256_extracti128_si256(p256, 1) : _mm256_castsi256_si128(p256);
      const __m128i l = lane ? _mm256_extracti128_si256(l256, 1) : _mm256_castsi256_si128(l256);
      plain[2 * half + lane] = p;
      RewritePairs<kSystem>(p, l, first[2 * half + lane], second[2 * half + lane]);
    }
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

// Bit i of a 16-bit mask as byte i of a vector: all ones or zero.
QUILLAMOR_AVX2 inline __m128i MaskBytes(unsigned mask16) {
  const __m128i repeated = _mm_shuffle_epi8(_mm_cvtsi32_si128(static_cast<int>(mask16)),
                                            _mm_set_epi8(1, 1, 1, 1, 1, 1, 1, 1, 0, 0, 0, 0, 0, 0, 0, 0));
  const __m128i bits = _mm_set_epi8(-128, 64, 32, 16, 8, 4, 2, 1, -128, 64, 32, 16, 8, 4, 2, 1);
  return _mm_cmpeq_epi8(_mm_and_si128(repeated, bits), bits);
}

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
    __m128i plain[4], first[4], second[4];
    if (!ReadChunkAvx2<kSystem>(at, n, ends, tokens, plain, first, second)) return nullptr;
    unsigned zeros = 0;
    for (unsigned block = 0; block < 4; ++block) {
      const unsigned starts = static_cast<unsigned>(tokens.starts >> (16 * block)) & 0xFFFF;
      const unsigned fours = static_cast<unsigned>(tokens.fours >> (16 * block)) & 0xFFFF;
      // The first byte of a two-digit token is its plain byte, of a four-digit one the rewritten
      // first byte; the second byte is kept for four-digit tokens only.
      const __m128i four = MaskBytes(fours);
      const __m128i lead = _mm_or_si128(_mm_and_si128(four, first[block]), _mm_andnot_si128(four, plain[block]));
      const __m128i zero = _mm_setzero_si128();
      zeros |= (static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(lead, zero))) & starts) |
               (static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(second[block], zero))) & fours);
      const unsigned keep_low = kKeep.spread[starts & 0xFF] | kKeep.spread[fours & 0xFF] << 1;
      const unsigned keep_high = kKeep.spread[starts >> 8] | kKeep.spread[fours >> 8] << 1;
      o = Keep(_mm_unpacklo_epi8(lead, second[block]), keep_low, o);
      o = Keep(_mm_unpackhi_epi8(lead, second[block]), keep_high, o);
    }
    return zeros ? nullptr : o;
  }
};

template <ListSystem kSystem>
struct TextChunkAvx2 {
  template <bool kPairTable>
  QUILLAMOR_AVX2 static char* Run(const char* at, unsigned n, bool ends, Tokens& tokens, char* o,
                                  const QuickTables& t) {
    __m128i plain[4], first[4], second[4];
    if (!ReadChunkAvx2<kSystem>(at, n, ends, tokens, plain, first, second)) return nullptr;
    Pairs pairs;
    for (unsigned block = 0; block < 4; ++block) {
      _mm_store_si128(reinterpret_cast<__m128i*>(pairs.plain + 16 * block), plain[block]);
      _mm_store_si128(reinterpret_cast<__m128i*>(pairs.first + 16 * block), first[block]);
      _mm_store_si128(reinterpret_cast<__m128i*>(pairs.second + 16 * block), second[block]);
    }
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
