#include "QuickPath.h"

#include <cstring>

#include "AnsiString.h"
#include "Encode.h"
#include "QuickEncodeVector.h"
#include "QuickVector.h"
#include "SysUtils.h"
#include "Utf8.h"

namespace convert {

namespace {

// The value of every pair of bytes as two hexadecimal digits, or -1: one look-up for two digits.
struct HexPairTable {
  std::int16_t value[0x10000];
  constexpr HexPairTable() : value() {
    for (unsigned first = 0; first < 256; ++first) {
      for (unsigned second = 0; second < 256; ++second) {
        const int high = vcl::HexDigitValue(static_cast<char>(first));
        const int low = vcl::HexDigitValue(static_cast<char>(second));
        value[first | second << 8] = static_cast<std::int16_t>(high < 0 || low < 0 ? -1 : high * 16 + low);
      }
    }
  }
};
constexpr HexPairTable kHexPairValues{};

inline int HexPair(const char* p) {
  return kHexPairValues.value[static_cast<unsigned char>(p[0]) | static_cast<unsigned char>(p[1]) << 8];
}

// Four bytes in the order they lie in memory, the first in the lowest bits.
inline std::uint32_t Load4(const void* p) {
  const auto* b = static_cast<const unsigned char*>(p);
  return b[0] | b[1] << 8 | b[2] << 16 | static_cast<std::uint32_t>(b[3]) << 24;
}

// Decoding ----------------------------------------------------------------------------------

// The two bytes of one four-digit token as they reach the decoding: a JIS or FANUC token is
// rewritten into its Shift-JIS pair first.
template <ListSystem kSystem>
inline void Rewrite(unsigned& first, unsigned& second) {
  if constexpr (kSystem != ListSystem::ShiftJis) {
    if constexpr (kSystem == ListSystem::Fanuc) first = FanucToJisFirst(static_cast<std::uint8_t>(first));
    const auto [lead, trail] = JisToSjis(static_cast<std::uint8_t>(first), static_cast<std::uint8_t>(second));
    first = lead;
    second = trail;
  }
}

// Every token is one character or two, never the first half of one that the next token ends:
// a lead byte has no single entry.
inline char* TwoDigits(const char* d, const QuickTables& t, char* o) {
  const int value = HexPair(d);
  if (value < 0) return nullptr;
  const std::uint32_t entry = t.singles[value];
  return entry == 0 ? nullptr : PutPacked(o, entry);
}

template <ListSystem kSystem>
inline char* FourDigits(const char* d, const QuickTables& t, char* o) {
  const std::uint32_t digits = Load4(d);
  const int high = kHexPairValues.value[digits & 0xFFFF], low = kHexPairValues.value[digits >> 16];
  if ((high | low) < 0) return nullptr;
  unsigned first = static_cast<unsigned>(high), second = static_cast<unsigned>(low);
  Rewrite<kSystem>(first, second);
  if (t.pair_entries && first != 0) {
    const std::uint32_t entry = t.pair_entries[first << 8 | second];
    if (entry != 0) return PutPacked(o, entry);
  }
  const std::uint32_t row = t.rows[first];
  if (PackedRow::Mask(row)) {
    const std::uint32_t entry = t.entries[PackedRow::Start(row) + second];
    return entry == 0 ? nullptr : PutPacked(o, entry);
  }
  const std::uint32_t a = t.singles[first];
  const std::uint32_t b = t.singles[second];
  if (a == 0 || b == 0) return nullptr;
  return PutPacked(PutPacked(o, a), b);
}

// The token at `p` when a blank closes it after two or four digits: its text into `o` (null when
// the quick path leaves the token) and `p` past the blank. False, touching nothing, when no blank
// stands there; `p` must have five bytes after it.
template <ListSystem kSystem>
inline bool BlankClosedToken(const char*& p, const QuickTables& t, char*& o) {
  if (p[2] == ' ') {
    o = TwoDigits(p, t, o);
    p += 3;
  } else if (p[4] == ' ') {
    o = FourDigits<kSystem>(p, t, o);
    p += 5;
  } else {
    return false;
  }
  return true;
}

// The tokens of a trimmed list, two or four digits each, closed by single blanks.
template <ListSystem kSystem>
std::size_t DecodeTokens(const char* p, const char* const end, const QuickTables tables, char* const out) {
  // The tables' addresses in a copy of its own, which no store into the output can change: kept
  // in registers rather than read again after every character written.
  const QuickTables& t = tables;
  char* o = out;
  while (end - p >= 5) {
    if (!BlankClosedToken<kSystem>(p, t, o) || !o) return kNoQuickPath;
  }
  // The last token, which the trimmed list ends with (a blank inside four bytes is no digit).
  const std::ptrdiff_t rest = end - p;
  if (rest == 2) {
    o = TwoDigits(p, t, o);
  } else if (rest == 4) {
    o = FourDigits<kSystem>(p, t, o);
  } else {
    return kNoQuickPath;
  }
  return o ? static_cast<std::size_t>(o - out) : kNoQuickPath;
}

// The list as the conversion trims it, then its tokens. A FANUC list keeps its trailing bytes,
// which then belong to its last token: such a list is left to the full conversion.
template <ListSystem kSystem>
std::size_t DecodeList(const char* p, const char* end, const QuickTables& t, char* const out, Kernel kernel) {
  const char* const limit = end;
  while (p != end && vcl::IsTrimmable(*p)) ++p;
  if constexpr (kSystem == ListSystem::Fanuc) {
    if (p != end && vcl::IsTrimmable(end[-1])) return kNoQuickPath;
  } else {
    while (p != end && vcl::IsTrimmable(end[-1])) --end;
  }
  if (end - p < 2) return kNoQuickPath;
#if QUILLAMOR_VECTOR_KERNELS
  if (kernel != Kernel::Scalar) {
    if (char* o = vector::DecodeTokensText(kernel, kSystem, p, end, limit, t, out)) return static_cast<std::size_t>(o - out);
  }
#else
  (void)kernel;
  (void)limit;
#endif
  return DecodeTokens<kSystem>(p, end, t, out);
}

// The tokens of a line that starts with its first token and ends right after its last, up to the
// line ending (LF, or CR LF) that closes the last token. Returns where the line ending starts, or
// null for any other line, and for one too near `end` to tell.
template <ListSystem kSystem>
const char* DecodeLineTokens(const char* p, const char* const end, const QuickTables tables, char*& out) {
  const QuickTables& t = tables;
  char* o = out;
  for (;;) {
    if (end - p < 6) return nullptr;
    if (BlankClosedToken<kSystem>(p, t, o)) {
      if (!o) return nullptr;
      continue;
    }
    // The last token, closed by the line ending.
    const std::size_t digits = p[2] == '\n' || (p[2] == '\r' && p[3] == '\n') ? 2
                               : p[4] == '\n' || (p[4] == '\r' && p[5] == '\n') ? 4
                                                                               : 0;
    if (digits == 0) return nullptr;
    o = digits == 2 ? TwoDigits(p, t, o) : FourDigits<kSystem>(p, t, o);
    if (!o) return nullptr;
    out = o;
    return p + digits;
  }
}

// Writes the line ending at `ending` (LF, or CR LF) and returns the end of the output.
inline char* PutLineEnding(const char* ending, char* o) {
  if (*ending == '\r') *o++ = '\r';
  *o = '\n';
  return o + 1;
}

// The run over many lines, for decoding. Most lines are read token by token up to their ending;
// any other line is found whole first and trimmed as the conversion trims it.
template <ListSystem kSystem>
QuickRun DecodeLines(const char* const start, const char* const end, const QuickTables& t, char* const out,
                     Kernel kernel) {
  QuickRun run;
  const char* p = start;
  char* o = out;
  for (;; ++run.lines) {
#if QUILLAMOR_VECTOR_KERNELS
    // A vector kernel takes the lines it can; the next line, if any, goes the scalar way.
    if (kernel != Kernel::Scalar) {
      const QuickRun taken = vector::DecodeLinesText(kernel, kSystem, p, end, t, o);
      run.lines += taken.lines;
      p += taken.read;
      o += taken.written;
    }
#else
    (void)kernel;
#endif
    char* line_out = o;
    const char* ending = DecodeLineTokens<kSystem>(p, end, t, line_out);
    if (!ending) {
      const auto* lf = static_cast<const char*>(std::memchr(p, '\n', static_cast<std::size_t>(end - p)));
      if (!lf) break;
      const bool crlf = lf != p && lf[-1] == '\r';
      const std::size_t written = DecodeList<kSystem>(p, lf - crlf, t, o, Kernel::Scalar);
      if (written == kNoQuickPath) {
        run.refused = true;
        break;
      }
      line_out = o + written;
      ending = lf - crlf;
    }
    o = PutLineEnding(ending, line_out);
    p = ending + (*ending == '\r' ? 2 : 1);
  }
  run.read = static_cast<std::size_t>(p - start);
  run.written = static_cast<std::size_t>(o - out);
  return run;
}

// Encoding ----------------------------------------------------------------------------------

// A run of characters of three bytes of UTF-8 (U+0800-U+FFFF: the kanji and the kana), the body
// of a Japanese text, straight from the table of Shift-JIS tokens: three bytes are read at once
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

// The blocks that a vector kernel takes at `p` (QuickEncodeVector.h), while enough bytes are left:
// with kLines, over line endings too, counting them into `lines`.
template <Kernel kKernel, bool kLines>
inline const unsigned char* EncodeBlocks(const unsigned char* p, const unsigned char* end, const std::uint32_t* tokens,
                                         char*& o, std::size_t& lines) {
  if (end - p < kEncodeBlockReach<kKernel>) return p;
  if constexpr (kLines) {
    if constexpr (kKernel == Kernel::Avx2) return EncodeLineBlocksAvx2(p, end, tokens, o, lines);
    return EncodeLineBlocksSse2(p, end, tokens, o, lines);
  } else {
    static_cast<void>(lines);
    if constexpr (kKernel == Kernel::Avx2) return EncodeBlocksAvx2(p, end, tokens, o);
    return EncodeBlocksSse2(p, end, tokens, o);
  }
}

// True when a line ending (LF, or CR LF) starts at `p`, which is before `end`.
inline bool AtLineEnding(const unsigned char* p, const unsigned char* end) {
  return *p == '\n' || (*p == '\r' && end - p >= 2 && p[1] == '\n');
}

// Encodes the character at `p` (not the end), its token followed by a blank, or with
// ShiftJis a run of three-byte characters, and moves `p` and `o` past them. LF and CR are
// characters like any other here. False when the quick path leaves the character.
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
  if constexpr (kSystem == ListSystem::ShiftJis) {
    if (end - p >= 4 && (Load4(p) & 0xC0C0F0u) == 0x8080E0u) return ThreeByteRun(p, end, tokens, o);
  }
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

// Encodes a text as one line, each token followed by a blank, line breaks as characters. A vector
// kernel takes blocks of it; every character it stops at is taken here.
template <ListSystem kSystem, Kernel kKernel>
std::size_t EncodeText(const unsigned char* p, const unsigned char* const end, const QuickTables& t, char* const out) {
  // The tables' addresses in locals of their own, which no store into the output can change.
  const std::uint32_t* const tokens = t.sjis_tokens;
  const std::uint16_t* const codes = t.codes;
  char* o = out;
  while (p != end) {
    if constexpr (kKernel != Kernel::Scalar) {
      std::size_t lines = 0;
      p = EncodeBlocks<kKernel, false>(p, end, tokens, o, lines);
      if (p == end) break;  // the last character ended in the bytes after the last block
    }
    if (!EncodeCharacter<kSystem>(p, end, tokens, codes, o)) return kNoQuickPath;
  }
  return o == out ? 0 : static_cast<std::size_t>(o - out) - 1;  // no blank after the last token
}

// The run over many lines. A vector kernel takes blocks of lines, their endings with them; each
// character and line ending it stops at is taken here, and then the kernel goes on. `line` and
// `line_out` are where the line being encoded starts, in the input and the output: the run ends
// there when it leaves that line, or when the text ends before its ending.
template <ListSystem kSystem, Kernel kKernel>
QuickRun EncodeLines(const unsigned char* const start, const unsigned char* const end, const QuickTables& t,
                     char* const out) {
  const std::uint32_t* const tokens = t.sjis_tokens;
  const std::uint16_t* const codes = t.codes;
  QuickRun run;
  const unsigned char* p = start;
  const unsigned char* line = start;
  char* o = out;
  char* line_out = out;
  while (p != end) {
    if constexpr (kKernel != Kernel::Scalar) {
      if (!AtLineEnding(p, end)) {
        std::size_t lines = 0;
        p = EncodeBlocks<kKernel, true>(p, end, tokens, o, lines);
        if (lines != 0) {
          // Every line ending written ends in LF, and no token holds one.
          run.lines += lines;
          line = AfterLastLineFeed(p);
          line_out = AfterLastLineFeed(o);
        }
        if (p == end) break;
      }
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
      // Left to the full conversion; a line not yet ended might still take the quick way whole.
      run.refused = std::memchr(p, '\n', static_cast<std::size_t>(end - p)) != nullptr;
      break;
    }
  }
  run.read = static_cast<std::size_t>(line - start);
  run.written = static_cast<std::size_t>(line_out - out);
  return run;
}

const unsigned char* Bytes(std::string_view text) { return reinterpret_cast<const unsigned char*>(text.data()); }

// Calls `f` with the code system and the encoding kernel as compile-time constants. The vector
// kernels encode Shift-JIS lists only (its tokens come from one table); the other systems, and
// every system where no vector kernel is built, take the scalar one.
template <class F>
decltype(auto) ForEncoding(ListSystem system, Kernel kernel, F&& f) {
  return ForSystem(system, [&](auto kSystem) {
    using Scalar = std::integral_constant<Kernel, Kernel::Scalar>;
    static_cast<void>(kernel);
    if constexpr (QUILLAMOR_VECTOR_KERNELS && decltype(kSystem)::value == ListSystem::ShiftJis) {
      if (RunsAvx2(kernel)) return f(kSystem, std::integral_constant<Kernel, Kernel::Avx2>{});
      if (kernel == Kernel::Sse2) return f(kSystem, std::integral_constant<Kernel, Kernel::Sse2>{});
    }
    return f(kSystem, Scalar{});
  });
}

}  // namespace

std::size_t QuickDecode(std::string_view list, ListSystem system, const QuickTables& t, char* const out,
                  Kernel kernel) {
  return ForSystem(system, [&](auto kSystem) {
    return DecodeList<decltype(kSystem)::value>(list.data(), list.data() + list.size(), t, out, kernel);
  });
}

std::size_t QuickEncode(std::string_view text, ListSystem system, const QuickTables& t, char* const out,
                  Kernel kernel) {
  return ForEncoding(system, kernel, [&](auto kSystem, auto kKernel) {
    return EncodeText<decltype(kSystem)::value, decltype(kKernel)::value>(Bytes(text), Bytes(text) + text.size(), t, out);
  });
}

QuickRun QuickDecodeLines(std::string_view text, ListSystem system, const QuickTables& t, char* const out,
                  Kernel kernel) {
  return ForSystem(system, [&](auto kSystem) {
    return DecodeLines<decltype(kSystem)::value>(text.data(), text.data() + text.size(), t, out, kernel);
  });
}

QuickRun QuickEncodeLines(std::string_view text, ListSystem system, const QuickTables& t, char* const out,
                  Kernel kernel) {
  return ForEncoding(system, kernel, [&](auto kSystem, auto kKernel) {
    return EncodeLines<decltype(kSystem)::value, decltype(kKernel)::value>(Bytes(text), Bytes(text) + text.size(), t, out);
  });
}

}  // namespace convert
