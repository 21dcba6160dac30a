// The texts of a line that fails, worded as the window's error box words them, and the escape
// that keeps a message from acting on a terminal.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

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

// The messages of a failing line, as code page 932 text -------------------------------------

// The code system as the messages name it.
const char* SystemName(convert::ListSystem system);

// "'c' (U+XXXX) は<where>にない文字です": a character that has no code there. `shown` is the
// character in code page 932, or empty when it has none.
std::string NoCodeMessage(std::string_view shown, long code_point, std::string_view where);

// "0xHHHH は<encoding>の文字ではありません": bytes that are no character of that encoding.
std::string NotTextMessage(std::string_view bytes, std::string_view encoding);

// "0x0A は1行に書けない文字です": a decoded line break (0x0A or 0x0D), which would split the line.
std::string LineBreakMessage(char line_break);

// A code page 932 message as the error box shows it (its full stop), in the output encoding of
// `codec`. Bytes of the input that the message names and that are no text of that encoding are
// written as \xHH.
std::string BoxText(codepage::TextCodec& codec, std::string message);

// "'%s' は<system>ではありません": a token that is no code of the system.
std::string NotACodeMessage(std::string_view token, convert::ListSystem system);

// Code page 932 text in the output encoding of `codec`, as BoxText writes it but without the full
// stop.
std::string OutputText(codepage::TextCodec& codec, std::string_view text);

// The Japanese forms of characters without a code (codepage/JapaneseForms.h), in English -------

// " (軸 U+8EF8 has the code 7C34)": the form that a message of a character without a code
// suggests, after the window's text. `shown` is the form in code page 932, `code` its token in
// the code system, as the list writes it.
std::string FormNote(std::string_view shown, char32_t form, std::string_view code);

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
