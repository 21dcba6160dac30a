// The vector kernels of the quick encoding (QuickEncodeX86.cpp): whole blocks of 32 bytes of
// UTF-8 text classified at once, their characters written as Shift-JIS tokens without a branch
// on each character's kind, and in a run of lines their line endings too. The scalar quick
// encoding (QuickPath.cpp) calls them and takes every character they stop at.
#pragma once

#include <cstddef>
#include <cstdint>

#include "Kernel.h"

namespace convert {

// The bytes the kernels need before them for each step: two blocks of 32 bytes and the four
// after them, which the last character may end in (two bytes), and the line ending after that
// (CR LF) that tells whether the character's blank is written. (SSE2 reads a block as two halves
// of 16.)
template <Kernel kKernel>
inline constexpr std::ptrdiff_t kEncodeBlockReach = 2 * 32 + 4;

// Writes the Shift-JIS tokens of the characters from `p` on, each followed by a blank, at `out`,
// two blocks at a time while `end - p` is at least kEncodeBlockReach, and returns where it stopped,
// a character's start, with `out` moved past what it wrote. It takes ASCII but the zero byte
// (LF and CR as characters with tokens), and the characters of two and three bytes
// (U+0080-U+FFFF) that have a token; it stops at any other byte, and before a block holding a
// character without a token, or with one of two digits where it foretold four (of a character
// other than a half-width katakana), for the scalar code to take or refuse. Each of its stores is of eight bytes, at most
// three bytes of output on for each byte of input before the character stored: all inside the
// room that QuickRoom gives for the input left. It reads no output (`tokens` is
// QuickTables::sjis_tokens, whose tokens may be of either length).
const unsigned char* EncodeBlocksSse2(const unsigned char* p, const unsigned char* end, const std::uint32_t* tokens,
                                      char*& out);
const unsigned char* EncodeBlocksAvx2(const unsigned char* p, const unsigned char* end, const std::uint32_t* tokens,
                                      char*& out);

// The same over lines: an LF, or a CR LF, is written as itself in place of the blank after the
// line's last token (a line without tokens is only its ending), and counted into `lines`. A CR
// without its LF stops it. `p` must not be at a line ending, which the blank of a token written
// before the call may stand before; where it stops at one, the blank of the line's last token
// stands written, as the scalar code leaves it.
const unsigned char* EncodeLineBlocksSse2(const unsigned char* p, const unsigned char* end,
                                          const std::uint32_t* tokens, char*& out, std::size_t& lines);
const unsigned char* EncodeLineBlocksAvx2(const unsigned char* p, const unsigned char* end,
                                          const std::uint32_t* tokens, char*& out, std::size_t& lines);


}  // namespace convert
