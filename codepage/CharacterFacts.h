// What a character of code page 932 is: its code in each of the three code systems of the code
// lists, its row and cell in the 94 x 94 grid of JIS X 0208 (区点), the part of code page 932
// that holds it, and the other codes that read as the same character. Everything comes from the
// tables made from the committed mapping (cp932.txt), the same in every build, and from the
// engine's code arithmetic and token writer; nothing here reads or writes anything else.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "Conversion.h"

namespace codepage {

// The parts of code page 932, by where a code lies.
enum class CodeKind : std::uint8_t {
  Ascii,              // single bytes 0x00-0x7F
  HalfWidthKatakana,  // single bytes 0xA1-0xDF
  JisNonKanji,        // JIS X 0208 rows 1-8
  JisLevel1Kanji,     // JIS X 0208 rows 16-47
  JisLevel2Kanji,     // JIS X 0208 rows 48-84
  NecSpecial,         // the NEC special characters, row 13 (8740-879C)
  NecSelectedIbm,     // the NEC-selected IBM extensions, rows 89-92 (ED40-EEFC)
  UserDefined,        // the user-defined area, F040-F9FC
  Ibm,                // the IBM extensions, FA40-FC4B
};

// One code of code page 932 and where it lies.
struct Cp932Code {
  std::uint16_t value = 0;  // a single byte 0x00-0xFF, or lead byte << 8 | trail byte
  CodeKind kind = CodeKind::Ascii;
  // Row and cell, 1-94 each, of a double-byte code in rows 1-94 of the grid; both 0 for a single
  // byte, the user-defined area and the IBM extensions, which lie beyond row 94.
  std::uint8_t row = 0;
  std::uint8_t cell = 0;
};

enum class FactsStatus : std::uint8_t {
  Found,
  NotACode,     // a number that is no code of the system (JIS bytes outside 0x21-0x7E, ...)
  NoCharacter,  // a code of the system's shape that code page 932 has no character for
  NotInCp932,   // a character (code point) that code page 932 has no code for
};

inline constexpr std::int32_t kNoCode = -1;

// All a character is. The fields after `code_point` are set only when `status` is Found.
struct CharacterFacts {
  FactsStatus status = FactsStatus::NotInCp932;
  // The character: the one asked for (FactsOfCodePoint, found or not), or the one the code reads
  // as (FactsOfCode, found only).
  char32_t code_point = 0;
  // The character its code reads back as: `code_point` itself, except for the JIS forms of seven
  // characters (JisForms.h), which are written as the code of their Windows twin.
  char32_t windows_form = 0;
  Cp932Code code;  // the code Windows writes for the character, and so quill encode
  // The token quill encode writes for the character in each code system, as a number (0x41,
  // 0x82A0), kNoCode where the system has none: JIS and FANUC take the rows of JIS X 0208 only,
  // single-byte characters keep their byte in every system, and the zero byte has no token.
  std::int32_t sjis = kNoCode;
  std::int32_t jis = kNoCode;
  std::int32_t fanuc = kNoCode;
  // The other codes that read as the same character (the NEC and IBM twins), lowest first.
  Cp932Code twins[2];
  std::uint8_t twin_count = 0;
};

// The facts of a character given by its Unicode code point. NotInCp932 for a code point that code
// page 932 has no code for (U+00A5, an emoji, a surrogate, anything beyond U+FFFF).
CharacterFacts FactsOfCodePoint(char32_t code_point);

// The facts of the character that a code of `system` stands for, as the window reads that code:
// 0x00-0xFF a single byte (passed unchanged in JIS and FANUC lists), above that a double-byte
// code (JIS and FANUC codes turned into Shift-JIS by the engine's arithmetic). NotACode for a
// number that is no code of the system, NoCharacter for a code without a character (an
// unassigned code, a lead byte alone, the zero byte, which a list decodes to nothing).
CharacterFacts FactsOfCode(convert::ListSystem system, std::uint32_t code);

// The code of `system` at row `row` and cell `cell` (1-94 each) of the grid: the JIS code
// (0x20 + row, 0x20 + cell), its FANUC form, or the Shift-JIS code the engine's arithmetic gives
// it; for a table of a row's cells with FactsOfCode.
std::uint32_t CodeOfRowCell(convert::ListSystem system, unsigned row, unsigned cell);

// Reads a code as it is written in a code list: two hexadecimal digits (a single byte) or four
// (a double-byte code, whose first byte is not 00), either case. False for anything else.
bool ParseCode(std::string_view text, std::uint32_t& code);

// The kind's name in English (ASCII): "JIS X 0208 level 1 kanji", "IBM extension", ...
const char* KindName(CodeKind kind);

// A code as a list writes it: "41", "82A0"; "-" for kNoCode.
std::string CodeText(std::int32_t code);

// A code's row and cell as "04-02"; "-" outside rows 1-94.
std::string RowCellText(const Cp932Code& code);

}  // namespace codepage

namespace codepage {

// What Unicode and Unihan say of a character of code page 932, from the committed tables
// (CharacterDataTables.h, written by make_character_data.py from the Unicode Character Database
// and Unihan).

// The Unicode name of `code_point` ("HIRAGANA LETTER A", "CJK UNIFIED IDEOGRAPH-6F22"): the
// ideographs of the BMP named by rule, every other character of code page 932 as UnicodeData.txt
// names it; empty for a character without a name there (the controls, the user-defined area)
// and for any other code point.
std::string UnicodeName(char32_t code_point);

// A kanji's facts in Unihan; each field is empty (0) where Unihan gives none.
struct KanjiFacts {
  unsigned strokes = 0;  // kTotalStrokes, the first value
  // kRSUnicode's radical, the first value: its number as Unihan writes it ("85", "120'" for a
  // simplified form), a blank and the radical's ideograph, in UTF-8 ("85 水").
  std::string radical;
  // The on readings in katakana, then the kun readings in hiragana, a blank between readings, in
  // UTF-8 ("カン から").
  std::string readings;
  std::string_view meaning;  // kDefinition, in UTF-8
};

// The Unihan facts of `code_point`; false for a code point that is no kanji of code page 932
// with any of them.
bool KanjiFactsOf(char32_t code_point, KanjiFacts& facts);

}  // namespace codepage
