// The fast path beside the full conversion (Conversion.h, Encode.h): a code list whose tokens are
// all two or four hexadecimal digits, and a UTF-8 text whose characters all have a code, go in
// one pass from the bytes read straight into the output text, through the tables of a text codec
// (FastTables.h). Anything else (every error, every unusual token) is left to the full
// conversion, which gives the same bytes wherever the fast path gives any.
//
// The scalar code here (ScalarDecode.cpp, ScalarEncode.cpp) is the reference. It hands the bulk
// of its input to the vector kernel in use (Kernels.h), which takes what it can from the start
// and reports how far it got; the scalar code carries on from there.
#pragma once

#include <cstddef>
#include <string_view>

#include "Conversion.h"
#include "fast/FastTables.h"

namespace convert {

enum class Direction {
  Decode,  // code lists in, text out
  Encode,  // text in, code lists out
};

// The room a fast path may write for `input_size` bytes of input: every output buffer handed to
// one of the functions below must have it.
constexpr std::size_t FastRoom(Direction direction, std::size_t input_size) {
  // At most three bytes of UTF-8 for two digits (a half-width katakana), five bytes of tokens
  // for three of UTF-8; and room for the four-byte stores of the last character.
  return (direction == Direction::Decode ? 2 : 3) * input_size + 16;
}

inline constexpr std::size_t kNoFastPath = static_cast<std::size_t>(-1);

// Converts one line without its line ending: a code list of `system` (FastDecode) or a UTF-8
// text (FastEncode). Returns the number of bytes written, or kNoFastPath when the fast path
// leaves the line (nothing written is then to be kept).
// `out` holds FastRoom of the input's size.
std::size_t FastDecode(std::string_view list, ListSystem system, const FastTables& tables, char* out);
std::size_t FastEncode(std::string_view text, ListSystem system, const FastTables& tables, char* out);

// What a fast run over many lines did: the lines it converted, the bytes of input they took
// (their line endings with them), the bytes it wrote, and whether it stopped at a line that it
// leaves to the full conversion. Not `refused` when it stopped at the end of the text, or at a
// line not ended there: such a line may still go the fast way once it is whole.
struct FastRun {
  std::size_t lines = 0;
  std::size_t read = 0;
  std::size_t written = 0;
  bool refused = false;
};

// Converts the whole lines at the start of `text` (each ended by LF, or CR LF) as FastDecode
// and FastEncode convert one, each followed by the line ending it came with, for as long as the
// fast path takes them. The full conversion carries on at `read`.
FastRun FastDecodeLines(std::string_view text, ListSystem system, const FastTables& tables, char* out);
FastRun FastEncodeLines(std::string_view text, ListSystem system, const FastTables& tables, char* out);

}  // namespace convert
