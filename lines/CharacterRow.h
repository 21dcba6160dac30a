// The line of one character or code as `quill show` lists it and the page's character view shows
// it, as fields: what the character is (codepage/CharacterFacts.h) written out, or why there is
// no character.
#pragma once

#include <cstddef>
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
// The row of bytes that are no character of the encoding named `encoding`.
CharacterRow RowOfNotText(std::string_view bytes, std::string_view encoding);

// A found row's character as `codec` writes it, and in `width` the terminal cells it takes (ASCII
// and half-width katakana one, every other character two): control characters in caret notation
// (^@, ^I, ^?); in UTF-8 the character itself; else the character its code reads as (a JIS form
// as its Windows twin), bytes the encoding lacks as \xHH.
std::string ShownCharacter(const codepage::CharacterFacts& facts, codepage::TextCodec& codec, std::size_t& width);

// ASCII text in the encoding of `codec`.
std::string AsciiIn(codepage::TextCodec& codec, std::string_view text);

}  // namespace lines
