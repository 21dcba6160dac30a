// The writers of the decoding kernels: what the tokens of a block give, token by token, as
// code page 932 bytes (the conversion's) or as texts through the fast path's tables (quill's),
// and the SSE2 kernel's steps that read a block's pairs and write them.
#pragma once

#include <cstdint>

#include "fast/FastTables.h"
#include "fast/x86/DecodeSse2.h"

namespace convert::x86 {

// Writes the bytes of every token of a block at `o`, in order, and returns their end: one byte for
// a two-digit token, two for a four-digit one. Each token stores two bytes and moves on by its
// length, without a branch on it; the byte beyond the end is for the next token to overwrite.
inline char* PutTokenBytes(const Tokens& tokens, const Pairs& pairs, char* o) {
  for (std::uint64_t starts = tokens.starts; starts; starts &= starts - 1) {
    const unsigned at = static_cast<unsigned>(__builtin_ctzll(starts));
    o[0] = static_cast<char>(pairs.lead[at]);
    o[1] = static_cast<char>(pairs.second[at]);
    o += 1 + (static_cast<unsigned>(tokens.fours >> at) & 1);
  }
  return o;
}

// Writes the packed text of every token of a block at `o`, looked up by its key, and returns its
// end; null at the first token whose key has no text: a character the tables do not have, a lead
// byte alone, or a four-digit token of two single bytes (or from the byte 0x00), which the scalar
// code reads.
inline char* PutKeyedTexts(const Tokens& tokens, const Keys& keys, const FastTables& t, char* o) {
  const std::uint32_t* const entries = t.pair_entries;
  for (std::uint64_t starts = tokens.starts; starts; starts &= starts - 1) {
    const std::uint32_t entry = entries[keys.key[__builtin_ctzll(starts)]];
    if (entry == 0) return nullptr;
    o = PutPacked(o, entry);
  }
  return o;
}

// The same through the rows of the lead bytes and the texts of single bytes, for tables without
// keys.
inline char* PutRowTexts(const Tokens& tokens, const Pairs& pairs, const FastTables& t, char* o) {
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

// Writes the texts of a block's tokens at `o`, by their keys where the tables have them, through
// the rows otherwise; returns their end, or null at a token without a text.
inline char* PutTexts(const Tokens& tokens, const __m128i plain[4], const __m128i first[4], const __m128i second[4],
                      const FastTables& t, char* o) {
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

// The steps of DecodeListBlocks for the SSE2 kernel: a block's tokens as texts through the tables
// (quill's), or as code page 932 bytes (the conversion's, null when a byte would be zero).
template <ListSystem kSystem>
struct TextSse2 {
  static char* Run(const Tokens& tokens, const Sse2::Block& block, const Sse2::Block& next, char* o,
                   const FastTables& t) {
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

}  // namespace convert::x86
