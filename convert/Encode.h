// From text to code lists: the inverse of the rewriting and decoding. Text is code page 932.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string_view>
#include <type_traits>
#include <utility>

#include "Conversion.h"
#include "Cp932Bytes.h"
#include "HexDigits.h"

namespace convert {

// The JIS X 0208 pair of a Shift-JIS pair: the exact inverse of JisToSjis on every row and cell
// of JIS X 0208 (both bytes 0x21-0x7E). Other pairs give the same arithmetic, modulo 256, and no
// meaning. (Inline, as the build's table maker writes the JIS tokens with it.)
inline std::pair<std::uint8_t, std::uint8_t> SjisToJis(std::uint8_t lead, std::uint8_t trail) {
  // Each lead byte covers two JIS rows: odd rows take the trail bytes 0x40-0x9E (0x7F skipped),
  // even rows 0x9F-0xFC. The lead bytes skip the single-byte kana 0xA0-0xDF.
  const unsigned pair_of_rows = lead >= 0xE0 ? lead - 0xC1u : lead - 0x81u;
  unsigned first, second;
  if (trail >= 0x9F) {
    first = 0x22 + 2 * pair_of_rows;
    second = trail - 0x7Eu;
  } else {
    first = 0x21 + 2 * pair_of_rows;
    second = trail - (trail >= 0x80 ? 0x20u : 0x1Fu);
  }
  return {static_cast<std::uint8_t>(first), static_cast<std::uint8_t>(second)};
}

// True for a Shift-JIS pair whose JIS X 0208 code lies in the rows that hold JIS X 0208
// characters (1-8 and 16-84); code page 932's own additions (the NEC row 13, the IBM extensions,
// the user-defined area) lie outside them.
inline bool HasJisX0208Code(std::uint8_t lead, std::uint8_t trail) {
  if (!vcl::IsCp932LeadByte(static_cast<char>(lead)) || !vcl::IsCp932TrailByte(trail)) return false;
  const auto [first, second] = SjisToJis(lead, trail);
  if (first < 0x21 || first > 0x7E || second < 0x21 || second > 0x7E) return false;
  const unsigned row = first - 0x20u;
  return (row >= 1 && row <= 8) || (row >= 16 && row <= 84);
}

// The token of one code page 932 code in `kSystem` and the blank after it, at `out`: two digits
// for a single byte, four for a double-byte code (lead byte high), in JIS or FANUC codes for those
// systems. Returns the end, at most 5 bytes on; null, having written nothing, when the code has
// no token there: a byte that is no single-byte character, or in JIS and FANUC a code outside
// the rows of JIS X 0208. The one writer of tokens, for every encoder and the code tables.
template <ListSystem kSystem>
inline char* PutToken(char* out, unsigned code) {
  if (code <= 0xFF) {
    if (!vcl::IsCp932SingleByte(static_cast<std::uint8_t>(code))) return nullptr;
    out = PutHex2(out, code);
  } else {
    unsigned lead = code >> 8 & 0xFF, trail = code & 0xFF;
    if constexpr (kSystem != ListSystem::ShiftJis) {
      if (!HasJisX0208Code(static_cast<std::uint8_t>(lead), static_cast<std::uint8_t>(trail))) return nullptr;
      const auto [first, second] = SjisToJis(static_cast<std::uint8_t>(lead), static_cast<std::uint8_t>(trail));
      lead = kSystem == ListSystem::Fanuc ? JisToFanucFirst(first) : first;
      trail = second;
    }
    out = PutHex2(PutHex2(out, lead), trail);
  }
  *out = ' ';
  return out + 1;
}

// Calls `f` with the code system as a compile-time constant (std::integral_constant), so that a
// loop over many characters is compiled for each system alone.
template <class F>
decltype(auto) ForSystem(ListSystem system, F&& f) {
  switch (system) {
    case ListSystem::Jis: return f(std::integral_constant<ListSystem, ListSystem::Jis>{});
    case ListSystem::Fanuc: return f(std::integral_constant<ListSystem, ListSystem::Fanuc>{});
    case ListSystem::ShiftJis: break;
  }
  return f(std::integral_constant<ListSystem, ListSystem::ShiftJis>{});
}

// Writes into `tokens` (0x10000 words, all 0 before) the token in `system` of every code point
// U+0080-U+FFFF as PutToken writes it, four bytes as they lie in memory, the first digit lowest
// (two digits and a blank for a single byte, the fourth byte 0), from `codes`, the code page 932
// code of every code point (FastTables::codes). A code point that has no code, or whose code has
// no token in `system`, and ASCII keep their 0: only the entries that are not 0 are written, so
// that memory that came cleared is touched only where a token lies. The codec makes the fast
// path's tables of tokens (FastTables.h) with it.
inline void FillTokenTable(ListSystem system, const std::uint16_t* codes, std::uint32_t* tokens) {
  ForSystem(system, [&](auto kSystem) {
    for (unsigned cp = 0x80; cp < 0x10000; ++cp) {
      unsigned char token[5] = {};
      if (codes[cp] == 0 || !PutToken<decltype(kSystem)::value>(reinterpret_cast<char*>(token), codes[cp])) continue;
      tokens[cp] = token[0] | token[1] << 8 | token[2] << 16 | static_cast<std::uint32_t>(token[3]) << 24;
    }
  });
}

// Encodes code page 932 text into a code list of `system`: upper-case tokens separated by single
// blanks, two digits for a single-byte character, four for a double-byte one (in JIS or FANUC
// codes for those systems; single-byte characters keep their code page 932 byte, which the
// rewriting copies unchanged). Appends to `list` and returns npos on success; otherwise returns
// the 0-based offset of the first character that has no code in `system`, and `list` is left as
// it was. Unassigned double-byte codes are not recognised here: the text must be code page 932
// text.
std::size_t EncodeCodeList(std::string_view text, ListSystem system, AnsiString& list);

// The same, but where a character has no code `list` keeps the tokens of the characters before
// it, appended without a blank after the last.
std::size_t EncodeCodeListUpTo(std::string_view text, ListSystem system, AnsiString& list);

inline constexpr std::size_t kEncoded = static_cast<std::size_t>(-1);

}  // namespace convert
