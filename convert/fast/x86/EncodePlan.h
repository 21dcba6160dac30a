// The plan of the x86-64 encoding kernels (EncodeSse2.cpp, EncodeAvx2.cpp). Two blocks of 32 bytes at
// a time (each one AVX2 register, or two SSE2 ones) are classified with byte compares into bit
// masks of 64 bits, one bit a byte: ASCII, leads of two-byte characters (C2-DF) and of three-byte ones (E0-EF),
// continuation bytes (80-BF), LF and CR, and from them the bytes that stop the block (the zero
// byte, the other leads, a continuation without its lead, a lead without its continuations or
// with an overlong form, and in lines a CR without its LF). For every byte the vector code also
// works out the code point of the character of two or three bytes starting there, the
// index of what its byte adds to the token (Additions), and the step from its token to the next
// one's. One plan of 64 bits gives the characters before the first stop, which are then written
// in one loop over the set bits of their starts, each through two table look-ups and one store
// of eight bytes, without a branch on its kind. A line ending is one more character, whose entry
// writes it, and the token before it steps one byte less, leaving out its blank. Pairs of blocks
// follow one another 64 bytes apart; a character that ends after a pair (a CR LF too) is written
// with the pair it starts in.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>

#include "HexDigits.h"
#include "fast/Kernels.h"
#include "fast/x86/Bits.h"

namespace convert::x86 {

inline constexpr unsigned kBlock = 32;
inline constexpr std::uint64_t kBlockBits = (std::uint64_t{1} << kBlock) - 1;

// The index into Additions of a half-width katakana's lead (U+FF61-U+FF9F, EF BD A1 - EF BE 9F),
// a byte that starts no character otherwise: their tokens are of two digits, those of the other
// characters of two and three bytes predicted to be of four.
inline constexpr unsigned char kHalfWidthKey = 0x81;

// The steps predicted: from a token to the next one, of four digits and a blank, or two digits
// and a blank; and from a line ending to what follows it.
inline constexpr unsigned kFourStep = 5, kTwoStep = 3, kLfStep = 1, kCrLfStep = 2;

// What a character adds to the token that the table of tokens gives for its code point (0 for ASCII and
// the line endings), eight bytes as they are stored, by its key: its byte, or kHalfWidthKey.
// Bytes 0-3 hold the token of ASCII (two upper-case digits and a blank) or a line ending ("\n",
// "\r\n"); byte 4 the blank after a token of four digits. Byte 3 is 0x7F for every character
// whose token is predicted to be short (all but the three-byte characters that are not half-width
// katakana), as no later store must find 0 there: a character of two or three bytes whose token
// is missing or short has a zero fourth byte, which tells the block to be left to the scalar code. The bytes
// past a character's step are overwritten by the next character, or lie beyond the output.
// With `kLines` false, LF and CR are characters like the others, with tokens of their own.
template <bool kLines>
struct Additions {
  std::uint64_t entry[256];
  constexpr Additions() : entry() {
    constexpr std::uint64_t kShort = std::uint64_t{0x7F} << 24;
    for (unsigned b = 0; b < 128; ++b) {
      const char* const digits = kHexDigitsOfBytes.digits[b];
      entry[b] = static_cast<unsigned char>(digits[0]) |
                 static_cast<std::uint64_t>(static_cast<unsigned char>(digits[1])) << 8 | std::uint64_t{' '} << 16 |
                 kShort;
    }
    for (unsigned b = 0xC2; b <= 0xEF; ++b) entry[b] = std::uint64_t{' '} << 32;
    entry[kHalfWidthKey] = kShort;
    if (kLines) {
      entry[unsigned{'\n'}] = std::uint64_t{'\n'} | kShort;
      entry[unsigned{'\r'}] = std::uint64_t{'\r'} | std::uint64_t{'\n'} << 8 | kShort;
    }
  }
};
template <bool kLines>
inline constexpr Additions<kLines> kAdditions{};

// The classes of the bytes of two blocks, 64 bytes, as bit masks (bit i for byte i), and of the
// four bytes after them (`*_after`, bits 0-3).
struct ByteClasses {
  std::uint64_t ascii;     // 00-7F
  std::uint64_t cont;      // 80-BF
  std::uint64_t lead2;     // C2-DF
  std::uint64_t lead3;     // E0-EF
  std::uint64_t overlong;  // E0 before 80-9F: a code point below U+0800
  std::uint64_t zero;      // the zero byte
  std::uint64_t lf;
  std::uint64_t cr;
  std::uint64_t cont_after;
  std::uint64_t lf_after;
  std::uint64_t cr_after;
};

// Two blocks' bytes, as the characters are written from them: the code point of the character of
// two or three bytes that starts at each byte, 0 where none starts; each byte's key into Additions; and
// the step from the character starting there to the next one.
struct Slots {
  std::uint16_t points[64];
  unsigned char keys[64];
  std::int8_t steps[64];
};

// Writes the character at byte `i` of two blocks at `q`, eight bytes, and moves `q` on by its
// step. A token shorter than predicted, or none, sets the top bit of `bad` (Additions).
__attribute__((always_inline)) inline void PutCharacter(const Slots& slots, unsigned i, const std::uint32_t* tokens,
                                                        const std::uint64_t* additions, char*& q, std::uint32_t& bad) {
  const std::uint64_t word = tokens[slots.points[i]] | additions[slots.keys[i]];
  std::memcpy(q, &word, 8);
  bad |= static_cast<std::uint32_t>(word) - (std::uint32_t{1} << 24);
  q += slots.steps[i];
}

// What two blocks hold, from their masks and `carry`, the rest (bits 0-1) of a character that the
// blocks before took: the bits before the first byte that stops them (all for none), the starts
// of the characters there and of the line endings among them, the bytes that their characters
// take after them (bits 0-1), and the characters that a line ending follows.
struct Plan {
  std::uint64_t before;
  std::uint64_t starts;
  std::uint64_t ends;
  std::uint64_t carry;
  std::uint64_t ends_follow;
};

// Works out the plan of two blocks from the classes of their bytes `m` and `carry`, the bytes at
// their start (bits 0-1) that finish a character of the blocks before. With kLines, LF and CR LF
// are line endings; without, characters with tokens of their own.
template <bool kLines>
__attribute__((always_inline)) inline Plan PlanBlocks(const ByteClasses& m, std::uint64_t carry) {
  // A lead whose continuations follow it (in the bytes after the blocks, for a lead in their last
  // two), and the bytes that the characters starting before them take.
  const std::uint64_t next = FunnelShift(m.cont, m.cont_after, 1);
  const std::uint64_t whole2 = m.lead2 & next;
  const std::uint64_t whole = m.lead3 & ~m.overlong & next & FunnelShift(m.cont, m.cont_after, 2);
  std::uint64_t taken = whole2 << 1 | whole << 1 | whole << 2 | carry;
  std::uint64_t taken_after = whole2 >> 63 | whole >> 63 | whole >> 62;
  std::uint64_t stops = m.zero | ~(m.ascii | m.cont | m.lead2 | m.lead3)  // other leads
                        | (m.lead2 & ~whole2) | (m.lead3 & ~whole);       // cut short, or overlong
  std::uint64_t starts = m.ascii | whole2 | whole;
  std::uint64_t ends = 0;
  std::uint64_t ends_follow = 0;
  if constexpr (kLines) {
    // CR LF (its LF maybe the first byte after the blocks), a CR alone (left to the scalar code),
    // and LF alone: the endings start at the CR of CR LF and at a lone LF.
    const std::uint64_t crlf = m.cr & FunnelShift(m.lf, m.lf_after, 1);
    taken |= crlf << 1;
    taken_after |= crlf >> 63;
    ends = crlf | (m.lf & ~taken);
    stops |= m.cr & ~crlf;
    const std::uint64_t plain = m.ascii & ~(m.lf | m.cr);
    starts = plain | whole2 | whole | ends;
    // The characters that an ending follows: an ASCII one right before it, a two-byte one two
    // bytes before, a three-byte one three (the ending then maybe in the bytes after the blocks).
    const std::uint64_t ending_at = m.lf | crlf;
    const std::uint64_t ending_after = m.lf_after | (m.cr_after & m.lf_after >> 1);
    ends_follow = (plain & FunnelShift(ending_at, ending_after, 1)) |
                  (whole2 & FunnelShift(ending_at, ending_after, 2)) |
                  (whole & FunnelShift(ending_at, ending_after, 3));
  }
  stops |= m.cont & ~taken;  // a stray continuation
  // All bits below the lowest stop; all bits for none.
  const std::uint64_t before = (stops & (0 - stops)) - 1;
  return {before, starts & before, ends & before, taken_after, ends_follow & before};
}

// What WriteBlocks returns once the characters of `plan` are written up to `q`, `bad` when a
// token was missing or shorter than predicted: see there.
template <bool kLines>
__attribute__((always_inline)) inline bool EndBlocks(const unsigned char*& p, const Plan& plan, std::uint64_t& carry,
                                                     bool bad, char* q, char*& o, std::size_t& lines) {
  if (bad) {
    p += __builtin_popcountll(carry);
    return false;
  }
  o = q;
  if constexpr (kLines) lines += static_cast<std::size_t>(__builtin_popcountll(plan.ends));
  if (~plan.before != 0) {
    p += __builtin_ctzll(~plan.before);
    return false;
  }
  carry = plan.carry;
  p += 2 * kBlock;
  return true;
}

// Writes the characters that `plan` gives of two blocks at `p` at `o`, counts their line endings
// into `lines`, and returns true when both blocks are taken whole, with `carry` set for the next
// ones. Otherwise returns false with `p` where the scalar code is to go on: at the first byte that
// stops them, with `o` past the characters before it; or, when a token is missing or shorter than
// predicted, at the first character, with `o` and `lines` as they were.
template <bool kLines>
__attribute__((always_inline)) inline bool WriteBlocks(const unsigned char*& p, const Slots& slots, const Plan& plan,
                                                       std::uint64_t& carry, const std::uint32_t* tokens, char*& o,
                                                       std::size_t& lines) {
  const std::uint64_t* const additions = kAdditions<kLines>.entry;
  std::uint64_t starts = plan.starts;
  char* q = o;
  std::uint32_t bad = 0;
  while (starts) {
    const unsigned i = static_cast<unsigned>(__builtin_ctzll(starts));
    starts &= starts - 1;
    PutCharacter(slots, i, tokens, additions, q, bad);
  }
  return EndBlocks<kLines>(p, plan, carry, (bad >> 31) != 0, q, o, lines);
}

// Where the blocks stop at a line ending (the bytes left too few for another block, or a block
// that is left whole to the scalar code), the character before it, written by a block, left out
// its blank: the blank is put back, for the scalar code to take the ending as it takes any.
template <bool kLines>
__attribute__((always_inline)) inline const unsigned char* Finish(const unsigned char* start, const unsigned char* p,
                                                                  const unsigned char* end, char*& o) {
  if constexpr (kLines) {
    if (p != start && end - p >= 2 && p[-1] != '\n' && (p[0] == '\n' || (p[0] == '\r' && p[1] == '\n'))) {
      *o++ = ' ';
    }
  }
  return p;
}

// One step of the blocks in SSE2 or AVX2: two blocks classified into slots, then their
// characters written by one loop (WriteBlocks).
template <class Isa>
struct SlotBlocks {
  template <bool kLines>
  __attribute__((always_inline)) static bool Step(const unsigned char*& p, std::uint64_t& carry,
                                                  const std::uint32_t* tokens, char*& o, std::size_t& lines) {
    Slots slots;
    const Plan plan = Isa::template Classify<kLines>(p, carry, slots);
    return WriteBlocks<kLines>(p, slots, plan, carry, tokens, o, lines);
  }
};

// Encodes from `p` on, 64 bytes a step (Isa::Step), while kEncodeReach bytes are left and each
// step takes its two blocks whole; returns where it stopped, with `out` past what it wrote and
// the line endings written added to `lines` (see FastPathKernel::encode_text and encode_lines).
// Inlined into each kernel, so that it is compiled for the kernel's instructions.
template <class Isa, bool kLines>
__attribute__((always_inline)) inline const unsigned char* EncodeBlockPairs(const unsigned char* p,
                                                                            const unsigned char* const end,
                                                                            const std::uint32_t* const tokens,
                                                                            char*& out, std::size_t& lines) {
  const unsigned char* const start = p;
  char* o = out;
  std::size_t n = 0;
  std::uint64_t carry = 0;
  bool whole = true;
  while (whole && end - p >= kEncodeReach) {
    whole = Isa::template Step<kLines>(p, carry, tokens, o, n);
  }
  if (whole) p += __builtin_popcountll(carry);
  p = Finish<kLines>(start, p, end, o);
  out = o;
  lines += n;
  return p;
}

}  // namespace convert::x86
