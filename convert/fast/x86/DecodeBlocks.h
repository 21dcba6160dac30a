// The block scanner of the x86-64 decoding kernels: a list read in blocks of 64 bytes, each
// block's blanks and digits as bit masks, and from them its tokens. Used by the kernels of the
// conversion's bytes (DecodeBytes.cpp) and of quill's text (DecodeText.cpp).
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "fast/x86/Bits.h"

namespace convert::x86 {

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

// The key of every token start of a block in the tables (FastTables::pair_entries): its pair
// for four digits, its byte for two; 0, which has no text, for four digits from the byte 0x00.
struct Keys {
  alignas(64) std::uint16_t key[64];
};

// The 64 bytes of block k of the list [p, p + n): in place while the block lies inside the first
// `readable` bytes from `p`; otherwise a copy in `tail` (64 bytes) of the block's bytes below n,
// zeros after them, so that no load reads past what may be read.
inline const char* BlockBytes(const char* p, std::size_t n, std::size_t readable, std::size_t k, char* tail) {
  const std::size_t at = 64 * k;
  if (at + 64 <= readable) return p + at;
  std::memset(tail, 0, 64);
  if (at < n) std::memcpy(tail, p + at, std::min<std::size_t>(64, n - at));
  return tail;
}

// Clears the bits of the masks of block k (blanks, digits, LFs, CRs) for the bytes at or beyond
// byte n of the list. With `closed`, sets the blank bit of byte n when it lies in the block: a
// virtual blank that closes the list's last token (a run of lines needs none: its last LF closes
// it).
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

// Decodes the list [p, p + n), a trimmed list that starts with its first token and ends with its
// last, block by block, reading nothing at or beyond `limit`; returns the end of the output, or
// null when the list is not regular (only tokens of two or four hexadecimal digits, each closed
// by a single blank but the last) or `Emit` refuses a block. `Isa` reads a block's masks and digit
// values (`Isa::Block`); `Emit::Run(tokens, block, next, out, extra...)` writes what the tokens
// of a block give at `out` and returns the end of what it wrote, or null. Inlined into each
// kernel, so that it is compiled for the kernel's instructions.
template <class Isa, class Emit, class... Extra>
__attribute__((always_inline)) inline char* DecodeListBlocks(const char* const p, const std::size_t n,
                                                             const char* const limit, char* out,
                                                             const Extra&... extra) {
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
    // Bit i: a token starts s bytes after byte i (a funnel shift into the next block's starts).
    const auto ahead = [&](unsigned s) { return FunnelShift(start, start_next, s); };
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

}  // namespace convert::x86
