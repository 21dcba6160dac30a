// The vector kernels of the quick encoding (QuickEncodeX86.cpp): whole blocks of 32 bytes of
// UTF-8 text classified at once, their characters written as Shift-JIS tokens without a branch
// on each character's kind. The scalar quick encoding (QuickPath.cpp) calls them and takes every
// character they stop at.
#pragma once

#include <cstddef>
#include <cstdint>

#include "Kernel.h"

namespace convert {

// The bytes a block needs before it: the block of 32 itself and the two after it, which its last
// character may end in. (SSE2 reads a block as two halves of 16.)
template <Kernel kKernel>
inline constexpr std::ptrdiff_t kEncodeBlockReach = 32 + 2;

// Writes the Shift-JIS tokens of the characters from `p` on, each followed by a blank, at `out`,
// a block at a time while `end - p` is at least kEncodeBlockReach, and returns where it stopped,
// a character's start, with `out` moved past what it wrote. It takes ASCII but the zero byte,
// LF and CR, and the characters of three bytes (U+0800-U+FFFF) that have a token; it stops at
// any other byte, and before a block holding a character without a token, for the scalar code to
// take or refuse. Its stores reach at most three bytes of output for each byte of input that it
// takes, and two more; it reads back what it wrote and up to 15 bytes after, all inside the room
// that QuickRoom gives for the input left (`tokens` is QuickTables::sjis_tokens).
const unsigned char* EncodeBlocksSse2(const unsigned char* p, const unsigned char* end, const std::uint32_t* tokens,
                                      char*& out);
const unsigned char* EncodeBlocksAvx2(const unsigned char* p, const unsigned char* end, const std::uint32_t* tokens,
                                      char*& out);

}  // namespace convert
