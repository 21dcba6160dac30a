// The messages of a line that fails, one table of texts a language (the Japanese ones worded as
// the window's error box words them), and the escape that keeps a message from acting on a
// terminal.
#pragma once

#include <cstddef>
#include <initializer_list>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "Conversion.h"
#include "TextCodec.h"

namespace lines {

// How Printable reads a text: as bytes of an encoding in which no byte of a multi-byte character
// is a control byte (code page 932, or UTF-8 known to be valid), or as UTF-8 that may be broken.
enum class TextForm { Bytes, Utf8 };

// `text` with every control byte (0x00-0x1F, 0x7F) written as an escape, \t, \n, \r or \xHH,
// so that a message shows the bytes of the input it names and never acts on the terminal. No
// byte of a multi-byte character in UTF-8 or code page 932 is a control byte. In the form Utf8
// the C1 controls (U+0080-U+009F) and every byte that is no part of a UTF-8 character are
// written as \xHH too, each byte of them, so that a terminal reading UTF-8 neither obeys nor
// swallows them.
std::string Printable(std::string_view text, TextForm form = TextForm::Bytes);

// `text` between single quotes, as the messages quote a token or a name.
std::string Quoted(std::string_view text);

// The languages of the messages.
enum class Language { English, Japanese, Chinese };
inline constexpr Language kLanguages[] = {Language::English, Language::Japanese, Language::Chinese};

// Tables of texts ----------------------------------------------------------------------------

// One text of a language's table: the message `id` as a UTF-8 template, in which "{name}" stands
// for a value filled in (Fill).
template <class Id>
struct Entry {
  Id id;
  const char* text;
};

// Whether `table` holds every id from 0 up to Id::kCount, each once, in that order: what each
// language's table is checked for when it is compiled.
template <class Id, std::size_t N>
constexpr bool CoversEveryId(const Entry<Id> (&table)[N]) {
  if (N != static_cast<std::size_t>(Id::kCount)) return false;
  for (std::size_t i = 0; i < N; ++i) {
    if (static_cast<std::size_t>(table[i].id) != i) return false;
  }
  return true;
}

// `text` with each "{name}" of `values` replaced by its value, in one pass: a value is never read
// for placeholders. A "{name}" that `values` lacks stays as it is.
std::string Fill(std::string_view text, std::initializer_list<std::pair<std::string_view, std::string_view>> values);

// The names of the placeholders of a template, sorted, each once.
std::vector<std::string> Placeholders(std::string_view text);

// `utf8` (a template of a table) in the encoding `codec` writes, into `out`; false where that
// encoding lacks one of its characters. A null codec writes UTF-8.
bool InEncoding(std::string_view utf8, codepage::TextCodec* codec, std::string& out);

// The messages of a failing line --------------------------------------------------------------

// The texts of the line layer's tables. The values: {text} the bytes a message quotes (a token,
// a character, "0x" and hexadecimal digits), {code} a code point as "U+XXXX", {where} the code
// system or encoding that lacks it (itself the text of ShiftJisCode, JisCode, FanucCode,
// CodePage with {number}, or "UTF-8").
enum class LineText {
  NotAnInteger,  // a piece of a token that is no hexadecimal number: the window's only message
  NoCodeShown,   // a character without a code in {where}
  NoCode,        // the same for a character that has no code page 932 form to show
  NotText,       // bytes that are no character of {where}
  LineBreak,     // a decoded 0x0A or 0x0D, which would split the line
  NotACode,      // a token that is no code of {where}
  Plain,         // a message of quill's own in English, {text}, the same in every language
  ShiftJisCode,
  JisCode,
  FanucCode,
  CodePage,
  kCount
};

// The template of `id` in `language` (UTF-8).
std::string_view TextOf(Language language, LineText id);

// Where a character or bytes have no place: a code system, or the encoding of a code page.
struct Where {
  enum class Kind { System, CodePage } kind = Kind::CodePage;
  convert::ListSystem system = convert::ListSystem::ShiftJis;
  unsigned code_page = 932;  // 65001 is UTF-8

  static Where In(convert::ListSystem system) { return {Kind::System, system, 0}; }
  static Where InCodePage(unsigned code_page) { return {Kind::CodePage, convert::ListSystem::ShiftJis, code_page}; }
};

// A message of a failing line in no language yet: which text, and its values.
struct Message {
  LineText id = LineText::NotAnInteger;
  std::string text;  // {text}, code page 932 bytes as the input gave them
  std::string code;  // {code}
  Where where;       // {where}
};

// The messages of the failures. `shown` is the character in code page 932, or empty when it has
// none; `bytes` are shown as "0x" and their hexadecimal digits.
Message NotAnInteger(std::string_view text);
Message NoCode(std::string_view shown, long code_point, Where where);
Message NotText(std::string_view bytes, Where where);
Message LineBreak(char line_break);
Message NotACode(std::string_view token, convert::ListSystem system);
// A message that has one text in every language, English: the dump reader's (DumpMessages.h).
Message Plain(std::string_view english);

// `message` in `language`, as `codec` writes it. Japanese is the window's text with its error
// box's full stop; the English and Chinese texts end with their own. The values it quotes that
// are no text of that encoding are written as \xHH. Where the encoding lacks a character of the
// language's text (Chinese in code page 932), the message is written in English.
std::string Render(const Message& message, Language language, codepage::TextCodec& codec);

// A code page 932 message as the error box shows it (its full stop), in the output encoding of
// `codec`. Bytes of the input that the message names and that are no text of that encoding are
// written as \xHH.
std::string BoxText(codepage::TextCodec& codec, std::string message);

// The Japanese messages as code page 932 text without the box's full stop, as `quill show` and
// the page's character view give a reason.
const char* SystemName(convert::ListSystem system);  // "JISコード"...
std::string NoCodeMessage(std::string_view shown, long code_point, std::string_view where);
std::string NotTextMessage(std::string_view bytes, std::string_view encoding);
std::string NotACodeMessage(std::string_view token, convert::ListSystem system);

// The reasons of quill show -f for a token of the kinds beyond the code systems, in English (ASCII,
// and so code page 932 text too), the token quoted.
// "'09-01' names no character of code page 932": a row-cell or EUC-JP code without a character.
std::string NamesNoCharacterMessage(std::string_view token);
// "'95-01' is no row-cell of the grid, 01-01 to 94-94".
std::string NotARowCellMessage(std::string_view token);
// "'U+110000' is no Unicode code point".
std::string NotACodePointMessage(std::string_view token);
// "'A1' is no EUC-JP code".
std::string NotAnEucJpCodeMessage(std::string_view token);
// "'E381' is no UTF-8 character".
std::string NotUtf8CharacterMessage(std::string_view token);

// Code page 932 text in the output encoding of `codec`, as BoxText writes it but without the full
// stop.
std::string OutputText(codepage::TextCodec& codec, std::string_view text);

// The Japanese forms of characters without a code (codepage/JapaneseForms.h), -------

// " (軸 U+8EF8 has the code 7C34)" in `language`, in the output encoding of `codec` (English where
// that encoding lacks a character of the language's text): the form that a message of a
// character without a code suggests, after its text. `shown` is the form in code page 932,
// `code` its token in the code system, as the list writes it.
std::string FormNote(Language language, codepage::TextCodec& codec, std::string_view shown, char32_t form,
                     std::string_view code);

// "Japanese form 軸 U+8EF8: Shift-JIS 8EB2, JIS 3C34, FANUC 7C34": the form of a character in
// the code systems that lack it, with its codes there. `shown` is the form in code page 932,
// `codes` the systems and codes ("Shift-JIS 8EB2, JIS 3C34").
std::string FormCodesNote(std::string_view shown, char32_t form, std::string_view codes);

// "轴 -> 軸": a character written as its form. Both are text of the output encoding.
std::string ReplacementText(std::string_view from, std::string_view to);

// The character `code_point` in the output encoding of `codec`: itself in UTF-8, else its code
// page 932 form written by the codec, else "U+XXXX".
std::string CharacterText(codepage::TextCodec& codec, char32_t code_point);

}  // namespace lines
