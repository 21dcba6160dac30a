// The line of one character or code as `quill show` lists it and the page's character view shows
// it, as fields: what the character is (codepage/CharacterFacts.h) written out, or why there is
// no character.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "CharacterFacts.h"
#include "Conversion.h"
#include "TextCodec.h"

namespace lines {

struct CharacterRow {
  codepage::CharacterFacts facts;  // status Found where the row is of a character
  // Found: ASCII fields. "U+3042"; the Shift-JIS, JIS and FANUC codes ("-" for none); the
  // row-cell of its code ("-" for none); the kind of its code; the notes on its JIS form and its
  // twin codes (empty for none).
  std::string unicode, sjis, jis, fanuc, row_cell, kind, notes;
  // Found, ASCII: the bytes of the character in EUC-JP ("A4A2", "-" for none: see EucJpText), in
  // UTF-8 ("E38182") and in UTF-16, big-endian code units ("3042"); its Unicode name (empty for
  // none, codepage::UnicodeName); its stroke count ("14", empty for none).
  std::string euc, utf8, utf16, name, strokes;
  // Found, UTF-8, empty for none (codepage::KanjiFacts): the radical ("85 水"), the readings
  // ("カン から") and the English meaning (in the committed tables, which live as long as the
  // program).
  std::string radical, readings;
  std::string_view meaning;
  // Not found: the reason, as code page 932 text worded as the window's error box words it
  // (without the box's full stop: BoxText adds it).
  std::string reason;
  // Found or not: the Japanese forms (codepage/JapaneseForms.h) of a character that lacks a code
  // in any of the three code systems, as code page 932 text (FormCodesNote, one for each form,
  // between "; "); empty where it has a code in all three, or no form has one.
  std::string forms;

  bool Found() const { return facts.status == codepage::FactsStatus::Found; }
};

// The row of a character given by its code point.
CharacterRow RowOfCharacter(char32_t code_point);
// The row of the one code page 932 character whose bytes are `bytes`.
CharacterRow RowOfCp932Character(std::string_view bytes);
// The row of a code of `system` as it is written (code page 932 text): two or four hexadecimal
// digits.
CharacterRow RowOfCode(convert::ListSystem system, std::string_view token);
// What a token of `quill show -f` names: a code of a code system, a row-cell of the grid, a
// Unicode code point, an EUC-JP code, or the bytes of a UTF-8 character.
enum class AskedKind : std::uint8_t { ShiftJis, Jis, Fanuc, RowCell, CodePoint, EucJp, Utf8Bytes };

// The row of a token of `kind` (code page 932 text) as `quill show -f` reads it:
//   ShiftJis, Jis, Fanuc  two or four hexadecimal digits (RowOfCode)
//   RowCell    "16-01" (a row and a cell of one or two digits each, a dash between), "1601" (four
//              digits), "16区01点", or any of these after the mark "区点"; rows and cells 1-94
//   CodePoint  "U+6F22" or "6F22": one to six hexadecimal digits, up to 10FFFF
//   EucJp      two hexadecimal digits (00-7F), or four: A1-FE twice (JIS X 0208 and the grid's
//              other rows) or 8E and A1-DF (half-width katakana)
//   Utf8Bytes  the hexadecimal digits of the bytes of one UTF-8 character ("E38182")
// Hexadecimal digits in either case. A token that is no such thing gives its reason.
CharacterRow RowOfAsked(AskedKind kind, std::string_view token);

// The row-cell that `token` (code page 932 text) names as RowOfAsked reads a RowCell token; with
// `marked` only a form that cannot be a code: with a dash, with 区 and 点, or after the mark 区点.
// False for anything else.
bool ParseRowCell(std::string_view token, bool marked, unsigned& row, unsigned& cell);

// The code point "U+6F22" names (either case of U and the digits), or with `marked` false also
// "6F22" alone. False for anything else, and for a number beyond 10FFFF.
bool ParseCodePoint(std::string_view token, bool marked, char32_t& code_point);

// The EUC-JP bytes of a found character, as hexadecimal digits: ASCII as itself, half-width
// katakana after 8E, and every character at a row and cell of the grid (its own, else its twin's:
// the NEC and IBM extensions included, at rows 13 and 89-92) as 0xA0 plus its row and 0xA0 plus
// its cell; "-" for the user-defined area.
std::string EucJpText(const codepage::CharacterFacts& facts);

// The terminal cells a UTF-8 text takes: ASCII and half-width katakana one, every other
// character two.
std::size_t CellsOf(std::string_view utf8);

// The row of bytes that are no character of the encoding named `encoding`.
CharacterRow RowOfNotText(std::string_view bytes, std::string_view encoding);

// A found row's character as `codec` writes it, and in `width` the terminal cells it takes (ASCII
// and half-width katakana one, every other character two): control characters in caret notation
// (^@, ^I, ^?); in UTF-8 the character itself; else the character its code reads as (a JIS form
// as its Windows twin), bytes the encoding lacks as \xHH.
std::string ShownCharacter(const codepage::CharacterFacts& facts, codepage::TextCodec& codec, std::size_t& width);

// ASCII text in the encoding of `codec`.
std::string AsciiIn(codepage::TextCodec& codec, std::string_view text);

// UTF-8 text (valid) in the encoding of `codec`: in UTF-8 as it is; else each character through
// its code page 932 code (a JIS form as its Windows twin), a character without one as U+XXXX,
// bytes the encoding lacks as \xHH.
std::string Utf8In(codepage::TextCodec& codec, std::string_view utf8);

}  // namespace lines
