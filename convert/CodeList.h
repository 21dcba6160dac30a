// Code lists: blank-separated hexadecimal character codes, turned into the text they stand for.
//
// A token of two hexadecimal digits is one single-byte character; a token of four digits is one
// double-byte character, first byte first. JIS and FANUC lists are first rewritten into the
// equivalent Shift-JIS list, which is then decoded byte by byte. All text is code page 932.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string_view>
#include <utility>

#include "AnsiString.h"
#include "SysUtils.h"

namespace convert {

using vcl::AnsiString;

// The code systems that are rewritten into Shift-JIS before decoding.
enum class CodeSystem {
  Jis,    // the two 7-bit bytes of a JIS X 0208 character
  Fanuc,  // FANUC CNC kanji codes: the JIS first byte plus 0x40, the JIS second byte
};

// Rewriting JIS and FANUC lists -------------------------------------------------------------

// The part of `text` left without its bytes 0x00-0x20 at both ends (Jis) or at the start only
// (Fanuc): a view into `text`, no copy.
std::string_view TrimCodeList(std::string_view text, CodeSystem system);

// Rewrites a list already trimmed by TrimCodeList into a Shift-JIS code list, one entry and one
// blank per token: a two-byte token is copied as typed, any other token is rewritten by
// RewriteToken. Returns false, leaving `list` empty, for a text of fewer than 2 bytes. Raises
// EConvertError on the first malformed token, and `list` is then left empty; `failing`, when
// given, is then set to the 0-based offset in `text` where that token starts.
bool RewriteCodeList(std::string_view text, CodeSystem system, AnsiString& list, std::size_t* failing = nullptr);

// The Shift-JIS byte pair of one JIS or FANUC token, as four upper-case hexadecimal digits.
AnsiString RewriteToken(std::string_view token, CodeSystem system);

// The byte pair arithmetic from JIS X 0208 to Shift-JIS. Every sum wraps modulo 256; there is no
// range check.
std::pair<std::uint8_t, std::uint8_t> JisToSjis(std::uint8_t first, std::uint8_t second);

// The FANUC rule: a FANUC code is the JIS X 0208 code with 0x40 added to its first byte, modulo
// 256; the second byte is the same.
constexpr std::uint8_t FanucToJisFirst(std::uint8_t fanuc_first) {
  return static_cast<std::uint8_t>(fanuc_first - 0x40);
}
constexpr std::uint8_t JisToFanucFirst(std::uint8_t jis_first) { return static_cast<std::uint8_t>(jis_first + 0x40); }

// Decoding Shift-JIS lists ------------------------------------------------------------------

// The decoded piece of one token: zero, one or two bytes, never a zero byte.
struct DecodedToken {
  char bytes[2] = {};
  std::uint8_t size = 0;
  std::string_view view() const { return {bytes, size}; }
  friend bool operator==(const DecodedToken& a, const DecodedToken& b) { return a.view() == b.view(); }
};

namespace detail {
// Every token the fast path below does not take, including every malformed one.
DecodedToken DecodeTokenSlow(std::string_view token);

// True when one of the four bytes at `p` is a blank.
inline bool HasBlankIn4(const char* p) {
  std::uint32_t word;
  std::memcpy(&word, p, 4);
  word ^= 0x20202020u;  // a blank becomes a zero byte
  return ((word - 0x01010101u) & ~word & 0x80808080u) != 0;
}

// The pair first, second, cut at its first zero byte.
inline DecodedToken DecodedPair(int first, int second) {
  DecodedToken piece;
  if (first == 0) return piece;
  piece.bytes[0] = static_cast<char>(first);
  piece.bytes[1] = static_cast<char>(second);
  piece.size = second == 0 ? 1 : 2;
  return piece;
}
}  // namespace detail

// The piece of one token: a two-byte token is one byte (none for 00); any other token is the
// pair of its bytes 1-2 and 3-4, cut at the first zero byte, bytes from the fifth on ignored.
// Raises EConvertError when a piece of digits is malformed; the first piece is read first.
inline DecodedToken DecodeToken(std::string_view token) {
  const char* p = token.data();
  if (token.size() == 2) {
    const int value = vcl::HexPairValue(p);
    if (value >= 0) return detail::DecodedPair(value, 0);
  } else if (token.size() >= 4) {
    const int first = vcl::HexPairValue(p);
    const int second = vcl::HexPairValue(p + 2);
    if ((first | second) >= 0) return detail::DecodedPair(first, second);
  }
  return detail::DecodeTokenSlow(token);
}

// Decodes `text`, tokens separated by single blanks, the last one ending at its end, handing
// each piece to `append(std::string_view)` the moment it is decoded, so that when a token fails
// everything before it has already been handed on. `text` is not trimmed.
template <class Append>
void DecodeTokens(std::string_view text, Append&& append) {
  const char* token = text.data();
  const char* const end = token + text.size();
  // Only the blank separates; two blanks in a row make an empty token, which fails.
  for (;;) {
    const char* p = token;
    // Most tokens are four digits and a blank: when the next four bytes hold no blank and the
    // fifth is one, jump straight to it.
    if (end - p > 4 && p[4] == ' ' && !detail::HasBlankIn4(p)) {
      p += 4;
    } else {
      while (p != end && *p != ' ') ++p;
      if (p == end) break;
    }
    append(DecodeToken(std::string_view(token, static_cast<std::size_t>(p - token))).view());
    token = p + 1;
  }
  append(DecodeToken(std::string_view(token, static_cast<std::size_t>(end - token))).view());
}

// Decodes `list`, trimmed, token by token as DecodeTokens does. Returns false, without calling
// `append`, when the trimmed list has fewer than 2 bytes.
template <class Append>
bool DecodeCodeList(std::string_view list, Append&& append) {
  const std::string_view text = vcl::TrimView(list);
  if (text.size() < 2) return false;
  // The trimmed list ends in a byte above the blank, so the last token is never empty.
  DecodeTokens(text, append);
  return true;
}

}  // namespace convert
