// The decoding kernels' runs of whole lines (quill's input): a line ending closes a token as a
// blank does and goes into the output after the token's text, read in blocks as DecodeBlocks.h
// reads a list.
#pragma once

#include <cstddef>
#include <cstdint>

#include "fast/FastPath.h"
#include "fast/FastTables.h"
#include "fast/x86/DecodeBlocks.h"
#include "fast/x86/DecodeSse2.h"

namespace convert::x86 {

// Where a run of whole lines stands: the output written so far, and the whole lines among it.
// The run stops at the start of the first line it cannot take, which the scalar code then reads.
struct LineRun {
  char* o;                    // the end of the output
  char* line_out;             // the end of the output of the last whole line
  std::size_t lines = 0;      // whole lines written
  std::size_t line_read = 0;  // where the line after them starts
};

// A run of lines as FastRun, `out` where its output starts. (Worked out by the entry points, not
// inside the kernels' loops, which would keep `out` in a register all along.)
inline FastRun AsFastRun(const LineRun& run, const char* out) {
  FastRun result;
  result.lines = run.lines;
  result.read = run.line_read;
  result.written = static_cast<std::size_t>(run.line_out - out);
  return result;
}

// The tokens of a block that end their line, by the ending they have.
struct LineEnds {
  std::uint64_t lf = 0;    // followed by LF
  std::uint64_t crlf = 0;  // followed by CR LF
};

// Writes the text of every token of a block at run.o, each token that ends its line followed by
// its line ending, and moves `run` on: its end, and after each line ending the lines taken, the
// end of their output and where the next line starts (`at_block` is the block's offset in the
// run's input). Returns false at a token without a text, with `run` at the line before it.
template <bool kKeys>
inline bool PutLineTexts(const Tokens& tokens, const LineEnds& ends, const Keys& keys, const Pairs& pairs,
                         const FastTables& t, std::size_t at_block, LineRun& run) {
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

// What a block of a run of lines holds, from its masks and the next block's (each with `blanks`,
// `digits`, `lfs` and `crs`, cleared beyond the run): its token starts, its two- and four-digit
// tokens, and its line endings.
struct LineBlock {
  Tokens tokens;
  std::uint64_t twos = 0;                    // the tokens of two digits
  std::uint64_t lfs = 0;                     // the LFs that end a line alone
  std::uint64_t crs = 0;                     // the CRs of CR LF
  std::uint64_t lfs_next = 0, crs_next = 0;  // the same in the next block
  bool regular = false;  // every byte a digit, a blank or a line ending, every token of 2 or 4 digits

  // The tokens that end their line, by the ending that follows their digits (worked out only for
  // the blocks that are written).
  LineEnds Ends() const {
    const std::uint64_t fours = tokens.fours;
    return LineEnds{(twos & FunnelShift(lfs, lfs_next, 2)) | (fours & FunnelShift(lfs, lfs_next, 4)),
                    (twos & FunnelShift(crs, crs_next, 2)) | (fours & FunnelShift(crs, crs_next, 4))};
  }
};

// What a block of a run of lines takes over from the block before it: whether its first byte
// starts a token (the block before ended with a blank or a line ending, or there is none), and
// whether the block before ended with the CR of a CR LF.
struct LineCarry {
  std::uint64_t after_break = 1;  // the first line starts the run
  std::uint64_t cr_before = 0;
};

// Works out a block of a run of lines from its masks, the next block's, and `carry`; `left` is
// the number of the run's bytes from the block's start on. Moves `carry` on to the next block.
// Without kCrs, for blocks where neither the block, nor the next, nor the end of the one before
// holds a CR (files of LF line endings): the same, with less to work out.
template <bool kCrs, class Masks>
inline LineBlock ReadLineBlockOf(const Masks& block, const Masks& next, std::size_t left, LineCarry& carry) {
  LineBlock b;
  // The CRs of CR LF, and the LFs without a CR before them.
  const std::uint64_t crs = kCrs ? block.crs & FunnelShift(block.lfs, next.lfs, 1) : 0;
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
  const std::uint64_t d1 = FunnelShift(digits, digits_next, 1), d2 = FunnelShift(digits, digits_next, 2),
                      d3 = FunnelShift(digits, digits_next, 3);
  const std::uint64_t twos = starts & digits & d1 & FunnelShift(closers, closers_next, 2);
  const std::uint64_t fours = starts & digits & d1 & d2 & d3 & FunnelShift(closers, closers_next, 4);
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

// ReadLineBlockOf, without the work for CRs where none is near.
template <class Masks>
inline LineBlock ReadLineBlock(const Masks& block, const Masks& next, std::size_t left, LineCarry& carry) {
  if ((block.crs | next.crs | carry.cr_before) == 0) return ReadLineBlockOf<false>(block, next, left, carry);
  return ReadLineBlockOf<true>(block, next, left, carry);
}

// The size of the whole lines at the start of [p, end): up to and with the last LF.
inline std::size_t WholeLines(const char* p, const char* end) {
  std::size_t n = static_cast<std::size_t>(end - p);
  while (n != 0 && p[n - 1] != '\n') --n;
  return n;
}

// Decodes the whole lines at the start of [p, end) block by block, each a regular list ended by
// LF or CR LF, through `t` (by keys with kKeys, through the rows otherwise), up to the first
// block that is not regular or holds a token without a text; returns where the run stands then
// (the scalar code reads on from run.line_read). Reads nothing at or beyond `end`. Inlined into
// each kernel, so that it is compiled for the kernel's instructions.
template <class Isa, ListSystem kSystem, bool kKeys>
__attribute__((always_inline)) inline LineRun LineBlocks(const char* const p, const char* const end,
                                                         const FastTables& t, char* const out) {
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

}  // namespace convert::x86
