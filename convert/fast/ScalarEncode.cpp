// The scalar fast path's encoding (FastPath.h): the reference that the vector kernels are
// tested against, and the code that takes every character they stop at.
#include <cstring>

#include "AnsiString.h"
#include "Encode.h"
#include "HexDigits.h"
#include "SysUtils.h"
#include "Utf8.h"
#include "fast/Kernels.h"
#include "fast/FastPath.h"

namespace convert {

namespace {

using EncodeTextKernel = decltype(FastPathKernel::encode_text);
using EncodeLinesKernel = decltype(FastPathKernel::encode_lines);

// A run of characters of three bytes of UTF-8 (U+0800-U+FFFF: the kanji and the kana), the body
// of a Japanese text, straight from the code system's table of tokens: three bytes are read at once
// and tested in one. Each token gets its blank (two digits for a single byte leave their blank
// third). A code point below U+0800, which takes fewer bytes, is an overlong form: no token.
// Returns false at a character that has no token; `p` and `o` are then where it stands.
inline bool ThreeByteRun(const unsigned char*& p, const unsigned char* const end, const std::uint32_t* tokens,
                         char*& o) {
  do {
    const std::uint32_t w = Load4(p);
    const std::uint32_t cp = (w & 0x0Fu) << 12 | (w >> 2 & 0xFC0u) | (w >> 16 & 0x3Fu);
    const std::uint32_t token = cp >= 0x800 ? tokens[cp] : 0;
    if (token == 0) return false;
    std::memcpy(o, &token, 4);
    o[4] = ' ';
    o += (token >> 24) == 0 ? 3 : 5;
    p += 3;
  } while (end - p >= 4 && (Load4(p) & 0xC0C0F0u) == 0x8080E0u);
  return true;
}

// True when a line ending (LF, or CR LF) starts at `p`, which is before `end`.
inline bool AtLineEnding(const unsigned char* p, const unsigned char* end) {
  return *p == '\n' || (*p == '\r' && end - p >= 2 && p[1] == '\n');
}

// Encodes the character at `p` (not the end), its token followed by a blank, or through
// `tokens`, the code system's table where the tables have one, a run of three-byte characters,
// and moves `p` and `o` past them. LF and CR are characters like any other here. False when the
// fast path leaves the character.
template <ListSystem kSystem>
inline bool EncodeCharacter(const unsigned char*& p, const unsigned char* const end, const std::uint32_t* tokens,
                            const std::uint16_t* codes, char*& o) {
  const unsigned b = *p;
  if (b < 0x80) {
    if (b == 0) return false;
    o = PutHex2(o, b);
    *o++ = ' ';
    ++p;
    return true;
  }
  if (tokens && end - p >= 4 && (Load4(p) & 0xC0C0F0u) == 0x8080E0u) return ThreeByteRun(p, end, tokens, o);
  // Any other character of U+0080-U+FFFF, the whole of code page 932's reach, by its code.
  std::size_t length;
  const long cp = vcl::Utf8CodePointAt(
      std::string_view(reinterpret_cast<const char*>(p), static_cast<std::size_t>(end - p)), 0, length);
  if (cp < 0 || cp > 0xFFFF) return false;
  o = PutToken<kSystem>(o, codes[cp]);
  if (!o) return false;
  p += length;
  return true;
}

// Encodes a text as one line, each token followed by a blank, line breaks as characters, and
// returns the size written less the last blank; kNoFastPath at a character it leaves. The vector
// kernel `blocks`, where there is one, takes the input 64 bytes a step; every character it stops
// at is taken here, and then it goes on.
template <ListSystem kSystem>
std::size_t EncodeText(const unsigned char* p, const unsigned char* const end, const FastTables& t, char* const out,
                       EncodeTextKernel blocks) {
  // The tables' addresses in locals of their own, which no store into the output can change.
  const std::uint32_t* const tokens = t.Tokens(kSystem);
  const std::uint16_t* const codes = t.codes;
  char* o = out;
  while (p != end) {
    if (blocks && end - p >= kEncodeReach) {
      p = blocks(p, end, tokens, o);
      if (p == end) break;  // the last character ended in the bytes after the last step
    }
    if (!EncodeCharacter<kSystem>(p, end, tokens, codes, o)) return kNoFastPath;
  }
  return o == out ? 0 : static_cast<std::size_t>(o - out) - 1;  // no blank after the last token
}

// The run over many lines. The vector kernel `blocks`, where there is one, takes 64 bytes of lines
// a step, their endings with them; each character and line ending it stops at is taken here, and
// then it goes on. `line` and `line_out` are where the line being encoded starts, in the input
// and the output: the run ends there when it leaves that line, or when the text ends before its
// ending.
template <ListSystem kSystem>
FastRun EncodeLines(const unsigned char* const start, const unsigned char* const end, const FastTables& t,
                    char* const out, EncodeLinesKernel blocks) {
  const std::uint32_t* const tokens = t.Tokens(kSystem);
  const std::uint16_t* const codes = t.codes;
  FastRun run;
  const unsigned char* p = start;
  const unsigned char* line = start;
  char* o = out;
  char* line_out = out;
  while (p != end) {
    if (blocks && end - p >= kEncodeReach && !AtLineEnding(p, end)) {
      std::size_t lines = 0;
      p = blocks(p, end, tokens, o, lines);
      if (lines != 0) {
        // Every line ending written ends in LF, and no token holds one.
        run.lines += lines;
        line = AfterLastLineFeed(p);
        line_out = AfterLastLineFeed(o);
      }
      if (p == end) break;
    }
    if (AtLineEnding(p, end)) {
      if (o != line_out) --o;  // no blank after the last token
      o = PutLineEnding(reinterpret_cast<const char*>(p), o);
      p += *p == '\r' ? 2 : 1;
      ++run.lines;
      line = p;
      line_out = o;
      continue;
    }
    if (!EncodeCharacter<kSystem>(p, end, tokens, codes, o)) {
      // Left to the full conversion; a line not yet ended might still take the fast way whole.
      run.refused = std::memchr(p, '\n', static_cast<std::size_t>(end - p)) != nullptr;
      break;
    }
  }
  run.read = static_cast<std::size_t>(line - start);
  run.written = static_cast<std::size_t>(line_out - out);
  return run;
}

const unsigned char* Bytes(std::string_view text) { return reinterpret_cast<const unsigned char*>(text.data()); }

// The vector kernel's encoding functions for a text of `system` through `t`, null for none: the
// kernels write the tokens of the code system's table, where the tables have one and their
// half-width katakana have two-digit tokens.
const FastPathKernel* EncodingKernel(ListSystem system, const FastTables& t) {
  if (!t.Tokens(system) || !t.short_half_width) return nullptr;
  return &FastPathKernelInUse();
}

}  // namespace

std::size_t FastEncode(std::string_view text, ListSystem system, const FastTables& t, char* const out) {
  const FastPathKernel* kernel = EncodingKernel(system, t);
  return ForSystem(system, [&](auto kSystem) {
    return EncodeText<decltype(kSystem)::value>(Bytes(text), Bytes(text) + text.size(), t, out,
                                                kernel ? kernel->encode_text : nullptr);
  });
}

FastRun FastEncodeLines(std::string_view text, ListSystem system, const FastTables& t, char* const out) {
  const FastPathKernel* kernel = EncodingKernel(system, t);
  return ForSystem(system, [&](auto kSystem) {
    return EncodeLines<decltype(kSystem)::value>(Bytes(text), Bytes(text) + text.size(), t, out,
                                                 kernel ? kernel->encode_lines : nullptr);
  });
}

}  // namespace convert
