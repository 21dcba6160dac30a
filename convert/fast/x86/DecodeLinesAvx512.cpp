// quill's runs of whole lines in AVX-512 (FastPathKernel::decode_lines_text), through the tables
// by token key: a block of 64 bytes is one register, its masks come straight from the
// comparisons, and the work per token has no loop over the tokens at all. The keys of a block's
// tokens and its line endings are compressed into one row, 16 of them gather their texts at once,
// and the texts' bytes are compressed into the output. A block where a token has no text there
// goes token by token, as the other kernels go (PutLineTexts, DecodeLines.h), so that the run ends
// with the line before it. Tables without keys take the AVX2 run.
#include "Encode.h"
#include "fast/x86/DecodeAvx512.h"
#include "fast/x86/DecodeLines.h"
#include "fast/x86/X86Kernels.h"

namespace convert::x86 {

namespace {

// The texts of a block's tokens and line endings, in order, 16 to a register: each packed as the
// tables pack a character's text (PackedText), 0 after the last.
struct Texts {
  __m512i texts[4];
  unsigned registers = 0;
};

// Gathers from `entries` the texts of a block's `items` tokens and line endings (at most 64),
// whose keys' bytes (`low`, `high`) and kinds (`kinds`: 0 a token, 1 an LF, 2 a CR LF) are
// compressed to the front of their registers, into `texts`. False at a token without a text.
QUILLAMOR_AVX512 inline bool GatherTexts(__m512i low, __m512i high, __m512i kinds, unsigned items,
                                         const std::uint32_t* entries, Texts& texts) {
  const __m512i endings =
      _mm512_setr_epi32(0, static_cast<int>(PackedText::Pack(1, '\n')),
                        static_cast<int>(PackedText::Pack(2, '\r', '\n')), 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0);
  texts.registers = 0;
  for (;;) {
    const __mmask16 lanes = static_cast<__mmask16>(_bzhi_u32(0xFFFF, items));
    const __m512i key = _mm512_or_si512(_mm512_cvtepu8_epi32(_mm512_castsi512_si128(low)),
                                        _mm512_slli_epi32(_mm512_cvtepu8_epi32(_mm512_castsi512_si128(high)), 8));
    const __m512i kind = _mm512_cvtepu8_epi32(_mm512_castsi512_si128(kinds));
    const __mmask16 tokens = lanes & _mm512_testn_epi32_mask(kind, kind);
    const __m512i ending_texts = _mm512_permutexvar_epi32(kind, endings);
    // A gather takes longer the more lanes it has: eight for a short rest.
    const __m512i gathered = items <= 8 ? _mm512_zextsi256_si512(_mm256_mmask_i32gather_epi32(
                                              _mm512_castsi512_si256(ending_texts), static_cast<__mmask8>(tokens),
                                              _mm512_castsi512_si256(key), entries, 4))
                                        : _mm512_mask_i32gather_epi32(ending_texts, tokens, key, entries, 4);
    if (_mm512_mask_cmpeq_epi32_mask(tokens, gathered, _mm512_setzero_si512())) return false;
    texts.texts[texts.registers++] = gathered;
    if (items <= 16) return true;
    items -= 16;
    low = _mm512_alignr_epi32(_mm512_setzero_si512(), low, 4);
    high = _mm512_alignr_epi32(_mm512_setzero_si512(), high, 4);
    kinds = _mm512_alignr_epi32(_mm512_setzero_si512(), kinds, 4);
  }
}

// Writes the bytes of the texts at `o`, and returns their end. Stores no byte beyond them.
QUILLAMOR_AVX512 inline char* PutGathered(const Texts& texts, char* o) {
  // The size of each text (its fourth byte) in each of its bytes, and each byte's place in it.
  const __m512i to_sizes = _mm512_set4_epi32(0x0F0F0F0F, 0x0B0B0B0B, 0x07070707, 0x03030303);
  const __m512i places = _mm512_set1_epi32(0x03020100);
  for (unsigned r = 0; r < texts.registers; ++r) {
    const __m512i sizes = _mm512_and_si512(_mm512_shuffle_epi8(texts.texts[r], to_sizes), _mm512_set1_epi8(0x0F));
    const __mmask64 keep = _mm512_cmpgt_epu8_mask(sizes, places);
    const auto count = static_cast<unsigned>(__builtin_popcountll(keep));
    _mm512_mask_storeu_epi8(o, _bzhi_u64(~std::uint64_t{0}, count), _mm512_maskz_compress_epi8(keep, texts.texts[r]));
    o += count;
  }
  return o;
}

// Gathers the texts of the tokens and line endings of a block (GatherTexts), from its lines and
// the bytes of its keys. False at a token without a text.
QUILLAMOR_AVX512 inline bool BlockTexts(const LineBlock& lines, __m512i low, __m512i high, const std::uint32_t* entries,
                                        Texts& texts) {
  const std::uint64_t items = lines.tokens.starts | lines.lfs | lines.crs;
  const __m512i kinds =
      _mm512_mask_mov_epi8(_mm512_maskz_mov_epi8(lines.lfs, _mm512_set1_epi8(1)), lines.crs, _mm512_set1_epi8(2));
  return GatherTexts(_mm512_maskz_compress_epi8(items, low), _mm512_maskz_compress_epi8(items, high),
                     _mm512_maskz_compress_epi8(items, kinds), static_cast<unsigned>(__builtin_popcountll(items)),
                     entries, texts);
}

// Writes the texts of the block at `at` of the run into it, with the lines that its endings end;
// `ended_to` becomes the end of its output where it ends any.
QUILLAMOR_AVX512 inline void WriteBlock(const Texts& texts, const LineBlock& lines, std::size_t at, LineRun& run,
                                        char*& ended_to) {
  char* const o = PutGathered(texts, run.o);
  if (const std::uint64_t endings = lines.lfs | lines.crs) {
    run.lines += static_cast<std::size_t>(__builtin_popcountll(endings));
    const unsigned last = 63 - static_cast<unsigned>(__builtin_clzll(endings));
    run.line_read = at + last + 1 + ((lines.crs >> last) & 1);
    ended_to = o;
  }
  run.o = o;
}

// The block at `at` of the run, whose token `lines` has no text, token by token (PutLineTexts),
// which ends the run at the line before that token. That way writes a line ending after the token
// it ends; one at the block's start, after a token of the block before, goes first.
QUILLAMOR_AVX512 inline void TokenByToken(const LineBlock& lines, __m512i low, __m512i high, const FastTables& t,
                                          std::size_t at, LineRun& run) {
  const std::uint64_t starts = lines.tokens.starts;
  if (const std::uint64_t carried = (lines.lfs | lines.crs) & ((starts & (0 - starts)) - 1)) {
    const auto ending = static_cast<unsigned>(__builtin_ctzll(carried));
    const unsigned crlf = (lines.crs >> ending) & 1;
    run.o[0] = crlf ? '\r' : '\n';
    run.o[1] = '\n';
    run.o += 1 + crlf;
    ++run.lines;
    run.line_out = run.o;
    run.line_read = at + ending + 1 + crlf;
  }
  Keys keys;
  StoreKeys512(low, high, keys);
  PutLineTexts<true>(lines.tokens, lines.Ends(), keys, Pairs{}, t, at, run);
}

// The run of lines of `kSystem` as LineBlocks (DecodeLines.h) gives it, through t.pair_entries.
template <ListSystem kSystem>
QUILLAMOR_AVX512 LineRun Lines(const char* const p, const char* const end, const FastTables& t, char* const out) {
  LineRun run{out, out};
  const std::size_t n = WholeLines(p, end);
  if (n == 0) return run;
  // The end of the output of the last block whose line endings it took: the last whole line
  // ends at its last LF, looked for once, when the run ends or before the token by token way.
  char* ended_to = nullptr;
  const auto line_out = [&] {
    if (!ended_to) return;
    run.line_out = AfterLastLineFeed(ended_to);
    ended_to = nullptr;
  };
  Block512 block, next;
  Read512(p, std::min<std::size_t>(n, 64), block);
  LineCarry carry;
  std::size_t k = 0;
  // Two blocks at a time while both are whole and one more follows: their gathers, the dearest
  // part of a block, are under way together before either block is written. Where a block is not
  // regular or has a token without a text, the blocks are written by the loop after this one,
  // block by block, from the first of them.
  constexpr std::size_t kGroup = 2;
  for (; 64 * (k + kGroup) < n; k += kGroup) {
    const std::size_t at = 64 * k;
    Block512 b[kGroup + 1];
    b[0] = block;
#pragma GCC unroll 8
    for (std::size_t i = 1; i < kGroup; ++i) Read512(p + at + 64 * i, 64, b[i]);
    Read512(p + at + 64 * kGroup, std::min<std::size_t>(n - at - 64 * kGroup, 64), b[kGroup]);
    LineCarry after = carry;
    LineBlock lines[kGroup];
    bool regular = true;
#pragma GCC unroll 8
    for (std::size_t i = 0; i < kGroup; ++i) {
      lines[i] = ReadLineBlock(b[i], b[i + 1], n - at - 64 * i, after);
      regular &= lines[i].regular;
    }
    if (!regular) break;
    Texts texts[kGroup];
    bool whole = true;
#pragma GCC unroll 8
    for (std::size_t i = 0; i < kGroup; ++i) {
      __m512i low, high;
      KeyBytes512<kSystem>(b[i], b[i + 1], lines[i].tokens.fours, low, high);
      whole &= BlockTexts(lines[i], low, high, t.pair_entries, texts[i]);
    }
    if (!whole) break;
#pragma GCC unroll 8
    for (std::size_t i = 0; i < kGroup; ++i) WriteBlock(texts[i], lines[i], at + 64 * i, run, ended_to);
    carry = after;
    block = b[kGroup];
  }
  for (; 64 * k < n; ++k) {
    const std::size_t at = 64 * k;
    if (at + 64 < n) {
      Read512(p + at + 64, std::min<std::size_t>(n - at - 64, 64), next);
    } else {
      next = Block512{};
      next.nibbles = _mm512_setzero_si512();
    }
    const LineBlock lines = ReadLineBlock(block, next, n - at, carry);
    if (!lines.regular) break;
    __m512i low, high;
    KeyBytes512<kSystem>(block, next, lines.tokens.fours, low, high);
    Texts texts;
    if (!BlockTexts(lines, low, high, t.pair_entries, texts)) {
      line_out();
      TokenByToken(lines, low, high, t, at, run);
      break;
    }
    WriteBlock(texts, lines, at, run, ended_to);
    block = next;
  }
  line_out();
  return run;
}

}  // namespace

FastRun DecodeLinesTextAvx512(ListSystem system, const char* p, const char* end, const FastTables& tables, char* out) {
  if (!tables.pair_entries) return DecodeLinesTextAvx2(system, p, end, tables, out);
  return AsFastRun(
      ForSystem(system, [&](auto kSystem) { return Lines<decltype(kSystem)::value>(p, end, tables, out); }), out);
}

}  // namespace convert::x86
