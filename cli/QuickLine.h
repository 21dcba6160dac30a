// The quick paths of quill's lines: a code list whose tokens are all two or four hexadecimal
// digits, and a text whose characters all have a code, are converted in one pass over the line,
// straight into the output. Anything else (every error, every unusual token) is left to the full
// conversion, which gives the same result where the quick path gives one.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "Pipeline.h"

namespace quill {

// The tables the quick paths convert with.
struct QuickTables {
  // The output text of the double-byte characters: a lead byte `b` has the mask 0xFF in the top
  // bits of rows[b], and its row starts at entries[rows[b] & 0xFFFFFF], indexed by the trail
  // byte. An entry holds the character's output bytes from the first up (bits 0-23), their
  // number (bits 24-27) and the number of bytes it takes in code page 932 (bits 28-29); 0 for
  // none. The quick paths read the rows of lead bytes only; the single bytes are in `singles`.
  const std::uint32_t* rows = nullptr;
  const std::uint32_t* entries = nullptr;
  // The entries of the single bytes, 0 for those a quick decode leaves to the full one: the lead
  // bytes, the zero byte, which decodes to nothing, and the line breaks, which cannot be written
  // into a line. The lead rows give 0 for the line breaks too.
  const std::uint32_t* singles = nullptr;
  // The entry of every pair of bytes whose first is a lead byte, indexed by the pair (first byte
  // high); 0 for the other pairs. Null to look the pairs up through `rows`.
  const std::uint32_t* pair_entries = nullptr;
  // The code page 932 code of every code point up to U+FFFF: a single byte, or a double-byte
  // code; 0 for none. Every ASCII character has its own byte. Null when the text is not UTF-8
  // (no quick encoding then).
  const std::uint16_t* codes = nullptr;
  // The Shift-JIS token of every code point U+0800-U+FFFF as it lies in memory: four digits for
  // a double-byte code, two and a blank for a single byte; 0 for none, and below U+0800. Null
  // with `codes`.
  const std::uint32_t* sjis_tokens = nullptr;
};

// Decodes a code list of `system` into `out`, which must have room for 2 * list.size() + 8
// bytes. Returns the number of bytes written, or kNoQuickPath when the list is not one of the
// quick path's (nothing written is then to be kept).
std::size_t QuickDecode(std::string_view list, convert::ListSystem system, const QuickTables& tables,
                        char* out);

// Encodes a UTF-8 text into a code list of `system` in `out`, which must have room for
// 3 * text.size() + 8 bytes. kNoQuickPath as for QuickDecode.
std::size_t QuickEncode(std::string_view text, convert::ListSystem system, const QuickTables& tables,
                        char* out);

inline constexpr std::size_t kNoQuickPath = static_cast<std::size_t>(-1);

// What a run over many lines converted: the lines, the bytes of input they took (their line
// endings with them) and the bytes written.
struct QuickLines {
  std::size_t lines = 0;
  std::size_t read = 0;
  std::size_t written = 0;
};

// Converts the whole lines at the start of `text` (each ended by LF, or CR LF) as QuickDecode
// and QuickEncode convert one, each followed by the line ending it came with, for as long as the
// quick path takes them: up to the first line it leaves, or the start of a line not yet ended.
// `out` must have room for 2 * text.size() + 16 bytes (decoding) or 3 * text.size() + 16
// (encoding).
QuickLines QuickDecodeLines(std::string_view text, convert::ListSystem system, const QuickTables& tables,
                            char* out);
QuickLines QuickEncodeLines(std::string_view text, convert::ListSystem system, const QuickTables& tables,
                            char* out);

}  // namespace quill
