// The text encoding of quill's text in and out, and its conversion to and from code page 932,
// the encoding the conversion engine works in.
#pragma once

#include <cstddef>
#include <memory>
#include <string>
#include <string_view>

#include "fast/FastTables.h"

namespace codepage {

// Where a text could not be converted: the 0-based byte offset and the length of the first
// character that failed, and its Unicode code point, or -1 when the bytes are no character of
// the text's encoding at all.
struct TextFailure {
  std::size_t offset = 0;
  std::size_t length = 1;
  long code_point = -1;
};

class TextCodec {
 public:
  virtual ~TextCodec() = default;

  // True when the text is code page 932 itself and nothing is converted.
  virtual bool IsCp932() const = 0;

  // True when ASCII text has the same bytes in this encoding as in code page 932.
  virtual bool AsciiCompatible() const { return true; }

  // True when the text read is UTF-8: a byte order mark at the start of an input is then
  // skipped.
  virtual bool ReadsUtf8() const = 0;

  // True when the text written is UTF-8, where every character can be written as it is, also
  // those that code page 932 spells otherwise (the JIS forms of JisForms.h).
  virtual bool WritesUtf8() const = 0;

  // The name of the text encoding in messages, as code page 932 text.
  virtual std::string Name() const = 0;

  // The Windows code page number of the text written: 932, 65001 for UTF-8, or the console's.
  virtual unsigned CodePage() const = 0;

  // Converts UTF-8 text (a message of quill's own) into the encoding written. Replaces `out`.
  // False, with `out` unspecified, where the text is no UTF-8 or has a character this encoding
  // lacks. This one goes through code page 932; an encoding that holds characters code page 932
  // lacks converts directly.
  virtual bool FromUtf8(std::string_view in, std::string& out);

  // Converts a text in this encoding into code page 932, the JIS forms of seven characters as
  // their Windows twins (JisForms.h). Replaces `out`; where it fails, `out` holds the code page
  // 932 text of the characters before `failure.offset`.
  virtual bool ToCp932(std::string_view in, std::string& out, TextFailure& failure) = 0;

  // Converts code page 932 text into this encoding. Replaces `out`. A failure names the bytes
  // that are no code page 932 character (code_point -1) or have no form in this encoding.
  virtual bool FromCp932(std::string_view in, std::string& out, TextFailure& failure) = 0;

  // The number of characters in a text of this encoding (a broken byte counts as one).
  virtual std::size_t CountChars(std::string_view in) const = 0;

  // The byte offset where character `chars` (0-based, counted as CountChars counts) of a text of
  // this encoding starts; the text's size where it has no more than `chars` characters.
  virtual std::size_t OffsetOfChar(std::string_view in, std::size_t chars) const = 0;

  // The tables of the engine's fast paths (convert/fast/FastPath.h) for this encoding, or null.
  virtual const convert::FastTables* FastPathTables() { return nullptr; }
};

// "コードページ932", code page 932's name in messages.
inline constexpr char kCp932Name[] = "\x83\x52\x81\x5B\x83\x68\x83\x79\x81\x5B\x83\x57\x39\x33\x32";

// Code page 932 bytes in and out, converted by nothing.
std::unique_ptr<TextCodec> MakeCp932Codec();
// UTF-8 in and out: through the tables built from the mapping file on Linux, through the
// platform's converter on Windows.
std::unique_ptr<TextCodec> MakeUtf8Codec();
// The platform's text: UTF-8 on Linux; the console's code pages on Windows.
std::unique_ptr<TextCodec> MakeDefaultCodec();

// False with the failing character when `in` is not code page 932 text. `code_point` of the
// failure is -1.
bool CheckCp932(std::string_view in, TextFailure& failure);

// The end of the step of code page 932 text `in` that starts at `start`, a character boundary:
// whole characters (a lead byte takes the byte after it) of at least `step` bytes, or the rest of
// the text. A lead byte as the text's last byte ends the last step alone.
inline constexpr std::size_t kCheckStep = std::size_t{1} << 16;
std::size_t Cp932StepEnd(std::string_view in, std::size_t start, std::size_t step = kCheckStep);

// What codec.FromCp932 gives for `in` but the converted text: false with the same failure, true
// where it converts. The text is converted a step (Cp932StepEnd) at a time into one reused
// buffer, so that checking a long text costs the memory of a step rather than of the text's
// whole conversion.
bool CheckFromCp932(TextCodec& codec, std::string_view in, TextFailure& failure, std::size_t step = kCheckStep);

// The Unicode code point of one code page 932 character, or -1.
long Cp932CodePoint(std::string_view character);

// False with the first bytes of `in` that are no code page 932 character by their shape alone
// (0x80, 0xA0, 0xFD-0xFF, a lead byte without its trail byte). The zero byte passes.
bool CheckCp932Shape(std::string_view in, TextFailure& failure);

}  // namespace codepage
