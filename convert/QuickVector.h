// The vector kernels of the quick decoding (x86-64 only): a regular code list, whose tokens are
// all two or four hexadecimal digits with single blanks between, read 64 bytes at a time. The
// blanks and digits of a chunk are found at once, as bit masks; the masks tell where the tokens
// start and which have four digits; the digit pairs become bytes side by side in vector
// registers, and only the bytes the tokens give are kept. Whatever these functions leave, the
// scalar code takes from the start of the same list.
#pragma once

#include "Kernel.h"
#include "Pipeline.h"
#include "QuickPath.h"
#include "QuickTables.h"

#if QUILLAMOR_VECTOR_KERNELS

namespace convert::vector {

// How much output room beyond the bytes a call keeps the kernels need: they store whole vector
// pieces, whose tail the next piece overwrites.
inline constexpr std::size_t kSpill = 16;

// Decodes the tokens of [p, end), which starts with its first token and ends with its last,
// through `tables` as the quick decoding does: the output text of each token, all or nothing.
// Returns the end of what it wrote, or null when it leaves the list (what it wrote is then not
// to be kept). Reads nothing at or beyond `limit` (at least `end`). `kernel` is a vector kernel
// this processor runs.
char* DecodeTokensText(Kernel kernel, ListSystem system, const char* p, const char* end, const char* limit,
                       const QuickTables& tables, char* out);

// The whole lines at the start of [p, end), each ended by LF or CR LF, as QuickDecodeLines decodes
// them, up to the first line that is not a regular list whose tokens all have a text there:
// the lines taken, the bytes they took and the bytes written (never `refused`: the scalar code
// reads the line it stopped at). Reads nothing at or beyond `end`.
QuickRun DecodeLinesText(Kernel kernel, ListSystem system, const char* p, const char* end, const QuickTables& tables,
                         char* out);

// The same as the conversion decodes a list into code page 932 bytes: the byte of every two-digit
// token, the pair of every four-digit one (rewritten from JIS or FANUC). Leaves every list that
// would give a zero byte, which the conversion drops.
char* DecodeTokensBytes(Kernel kernel, ListSystem system, const char* p, const char* end, const char* limit,
                        char* out);

}  // namespace convert::vector

#endif
