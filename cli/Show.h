// quill show: what each character of a text is, or the character of each code: a line for each
// with its codes in the three code systems, its row and cell, its kind and the notes on its twin
// codes, after a header line. Lines of characters and codes that have none give the reason.
#pragma once

#include <cstddef>
#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

#include "Arguments.h"
#include "CharacterRow.h"
#include "OutputBuffer.h"
#include "TextCodec.h"

namespace quill {

// The listing, in the output encoding of `codec`: the header line at once, then a line for each
// character or code. Aligned in columns of a terminal's cells (ASCII and half-width katakana take
// one, every other character two), or with `tsv` tab-separated fields without alignment.
class ShowListing {
 public:
  ShowListing(bool tsv, codepage::TextCodec& codec, lines::Output& out);

  // The line of a character given by its code point.
  void Character(char32_t code_point);
  // The line of the one code page 932 character whose bytes are `bytes`.
  void Cp932Character(std::string_view bytes);
  // The line of a code of `system` as it is written (code page 932 text): two or four
  // hexadecimal digits.
  void Code(convert::ListSystem system, std::string_view token);
  // The line of bytes that are no character of the input's encoding, named `encoding`.
  void NotText(std::string_view bytes, std::string_view encoding);

  // True once a line gave a reason instead of a character.
  bool Failed() const { return failed_; }
  // Writes what is held; false when the output failed, now or before.
  bool Finish();

 private:
  // The line of a row: its fields, or its reason.
  void List(const lines::CharacterRow& row);
  // ASCII text in the output encoding.
  std::string Ascii(std::string_view text);
  // A line: the character shown, taking `width` cells, the ASCII fields up to the notes, and the
  // notes in the output encoding.
  void Line(const std::string& shown, std::size_t width, const std::vector<std::string>& fields,
            const std::string& notes);
  void Put(std::string_view bytes);

  bool tsv_;
  codepage::TextCodec& codec_;
  lines::Output& out_;
  std::string held_;
  bool failed_ = false;
  bool output_failed_ = false;
};

// Lists each character of `text`, a text in the input encoding of `in_codec`; line breaks (CR,
// LF) are not listed.
void ListText(std::string_view text, codepage::TextCodec& in_codec, ShowListing& listing);

// Lists each code of `text`, codes of `system` between blanks, tabs and line breaks, a text in
// the input encoding of `in_codec`.
void ListCodes(std::string_view text, convert::ListSystem system, codepage::TextCodec& in_codec, ShowListing& listing);

// quill show with `options`: each of `operands` (texts or codes, in the encoding of
// `operand_codec`), or standard input `in` without any, listed on `out`; reading and writing
// errors on `err`. Returns the exit status.
int Show(const Options& options, const std::vector<std::string>& operands, codepage::TextCodec& operand_codec,
         codepage::TextCodec& codec, std::FILE* in, lines::Output& out, lines::Output& err);

// quill show from the command line, through `codec`. The operands are the command line's: on
// Windows read again from its UTF-16 form, since the C runtime's arguments hold only the
// characters of the ANSI code page.
int ShowMain(const Options& options, codepage::TextCodec& codec, int argc, char** argv);

}  // namespace quill
