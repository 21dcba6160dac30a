// The scalar fast path's decoding (FastPath.h): the reference that the vector kernels are
// tested against, and the code that takes every token, line and list they leave.
#include <cstring>

#include "Encode.h"
#include "SysUtils.h"
#include "fast/Kernels.h"
#include "fast/FastPath.h"

namespace convert {

namespace {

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

// Writes the text of the two-digit token at `d` at `o` and returns its end; null when a digit is
// not hexadecimal or the byte has no text of its own (`singles` gives none for a lead byte, so a
// token is never the first half of a character that the next token would end).
inline char* TwoDigits(const char* d, const FastTables& t, char* o) {
  const int value = vcl::HexPairValue(d);
  if (value < 0) return nullptr;
  const std::uint32_t entry = t.singles[value];
  return entry == 0 ? nullptr : PutPacked(o, entry);
}

// Writes the text of the four-digit token at `d` at `o` and returns its end: the text of its pair
// of bytes (rewritten into Shift-JIS first for JIS and FANUC), by its key or through the row of
// its lead byte, or else the texts of two single bytes. Null when a digit is not hexadecimal or
// the pair has no text.
template <ListSystem kSystem>
inline char* FourDigits(const char* d, const FastTables& t, char* o) {
  const int high = vcl::HexPairValue(d), low = vcl::HexPairValue(d + 2);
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
// the fast path leaves the token) and `p` past the blank. False, touching nothing, when no blank
// stands there; `p` must have five bytes after it.
template <ListSystem kSystem>
inline bool BlankClosedToken(const char*& p, const FastTables& t, char*& o) {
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
std::size_t DecodeTokens(const char* p, const char* const end, const FastTables tables, char* const out) {
  // The tables' addresses in a copy of its own, which no store into the output can change: kept
  // in registers rather than read again after every character written.
  const FastTables& t = tables;
  char* o = out;
  while (end - p >= 5) {
    if (!BlankClosedToken<kSystem>(p, t, o) || !o) return kNoFastPath;
  }
  // The last token, which the trimmed list ends with (a blank inside four bytes is no digit).
  const std::ptrdiff_t rest = end - p;
  if (rest == 2) {
    o = TwoDigits(p, t, o);
  } else if (rest == 4) {
    o = FourDigits<kSystem>(p, t, o);
  } else {
    return kNoFastPath;
  }
  return o ? static_cast<std::size_t>(o - out) : kNoFastPath;
}

// The list as the conversion trims it, then its tokens. A FANUC list keeps its trailing bytes,
// which then belong to its last token: such a list is left to the full conversion.
// With `vector`, the vector kernel in use (if any) takes the list first, whole or not at all.
template <ListSystem kSystem>
std::size_t DecodeList(const char* p, const char* end, const FastTables& t, char* const out, bool vector) {
  const char* const limit = end;
  while (p != end && vcl::IsTrimmable(*p)) ++p;
  if constexpr (kSystem == ListSystem::Fanuc) {
    if (p != end && vcl::IsTrimmable(end[-1])) return kNoFastPath;
  } else {
    while (p != end && vcl::IsTrimmable(end[-1])) --end;
  }
  if (end - p < 2) return kNoFastPath;
  if (const auto kernel = vector ? FastPathKernelInUse().decode_list_text : nullptr) {
    if (char* o = kernel(kSystem, p, end, limit, t, out)) return static_cast<std::size_t>(o - out);
  }
  return DecodeTokens<kSystem>(p, end, t, out);
}

// The tokens of a line that starts with its first token and ends right after its last, up to the
// line ending (LF, or CR LF) that closes the last token. Returns where the line ending starts, or
// null for any other line, and for one too near `end` to tell.
template <ListSystem kSystem>
const char* DecodeLineTokens(const char* p, const char* const end, const FastTables tables, char*& out) {
  const FastTables& t = tables;
  char* o = out;
  for (;;) {
    if (end - p < 6) return nullptr;
    if (BlankClosedToken<kSystem>(p, t, o)) {
      if (!o) return nullptr;
      continue;
    }
    // The last token, closed by the line ending.
    const std::size_t digits = p[2] == '\n' || (p[2] == '\r' && p[3] == '\n')   ? 2
                               : p[4] == '\n' || (p[4] == '\r' && p[5] == '\n') ? 4
                                                                                : 0;
    if (digits == 0) return nullptr;
    o = digits == 2 ? TwoDigits(p, t, o) : FourDigits<kSystem>(p, t, o);
    if (!o) return nullptr;
    out = o;
    return p + digits;
  }
}

// The run over many lines, for decoding. Most lines are read token by token up to their ending;
// any other line is found whole first and trimmed as the conversion trims it.
template <ListSystem kSystem>
FastRun DecodeLines(const char* const start, const char* const end, const FastTables& t, char* const out) {
  const auto kernel = FastPathKernelInUse().decode_lines_text;
  FastRun run;
  const char* p = start;
  char* o = out;
  for (;; ++run.lines) {
    // The vector kernel takes the lines it can; the next line, if any, goes the scalar way.
    if (kernel) {
      const FastRun taken = kernel(kSystem, p, end, t, o);
      run.lines += taken.lines;
      p += taken.read;
      o += taken.written;
    }
    char* line_out = o;
    const char* ending = DecodeLineTokens<kSystem>(p, end, t, line_out);
    if (!ending) {
      const auto* lf = static_cast<const char*>(std::memchr(p, '\n', static_cast<std::size_t>(end - p)));
      if (!lf) break;
      const bool crlf = lf != p && lf[-1] == '\r';
      const std::size_t written = DecodeList<kSystem>(p, lf - crlf, t, o, false);
      if (written == kNoFastPath) {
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

}  // namespace

std::size_t FastDecode(std::string_view list, ListSystem system, const FastTables& t, char* const out) {
  return ForSystem(system, [&](auto kSystem) {
    return DecodeList<decltype(kSystem)::value>(list.data(), list.data() + list.size(), t, out, true);
  });
}

FastRun FastDecodeLines(std::string_view text, ListSystem system, const FastTables& t, char* const out) {
  return ForSystem(system, [&](auto kSystem) {
    return DecodeLines<decltype(kSystem)::value>(text.data(), text.data() + text.size(), t, out);
  });
}

}  // namespace convert
