// Code lists: blank-separated hexadecimal character codes, turned into the text they stand for.
//
// A token of two hexadecimal digits is one single-byte character; a token of four digits is one
// double-byte character, first byte first. JIS and FANUC lists are first rewritten into the
// equivalent Shift-JIS list, which is then decoded byte by byte. All text is code page 932.
#pragma once

#include <cstdint>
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

// `text` less its bytes 0x00-0x20 at both ends (Jis) or at the start only (Fanuc).
AnsiString TrimCodeList(std::string_view text, CodeSystem system);

// Rewrites a list already trimmed by TrimCodeList into a Shift-JIS code list, one entry and one
// blank per token: a two-byte token is copied as typed, any other token is rewritten by
// RewriteToken. Returns false, leaving `list` empty, for a text of fewer than 2 bytes. Raises
// EConvertError on a malformed token, and `list` is then left empty.
bool RewriteCodeList(std::string_view text, CodeSystem system, AnsiString& list);

// The Shift-JIS byte pair of one JIS or FANUC token, as four upper-case hexadecimal digits.
AnsiString RewriteToken(std::string_view token, CodeSystem system);

// The byte pair arithmetic from JIS X 0208 to Shift-JIS. Every sum wraps modulo 256; there is no
// range check.
std::pair<std::uint8_t, std::uint8_t> JisToSjis(std::uint8_t first, std::uint8_t second);

// Decoding Shift-JIS lists ------------------------------------------------------------------

// The decoded piece of one token: zero, one or two bytes. Raises EConvertError when the token
// is malformed.
AnsiString DecodeToken(std::string_view token);

// Decodes `list` token by token, handing each piece to `append(std::string_view)` the moment it
// is decoded, so that when a token fails everything before it has already been handed on.
// Returns false, without calling `append`, when the trimmed list has fewer than 2 bytes.
template <class Append>
bool DecodeCodeList(std::string_view list, Append&& append) {
  const std::string_view text = vcl::TrimView(list);
  if (text.size() < 2) return false;
  std::size_t start = 0;
  for (;;) {
    const std::size_t blank = text.find(' ', start);
    const std::string_view token =
        text.substr(start, blank == std::string_view::npos ? std::string_view::npos : blank - start);
    const AnsiString piece = DecodeToken(token);
    append(std::string_view(piece));
    if (blank == std::string_view::npos) return true;
    start = blank + 1;
  }
}

}  // namespace convert
