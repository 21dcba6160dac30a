// The conversion of one line, without its line ending: the engine's fast path where it takes the
// line, else the full conversion through the text codec. A line that fails gives an error record.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "Conversion.h"
#include "Messages.h"
#include "OutputBuffer.h"
#include "TextCodec.h"
#include "fast/FastPath.h"

namespace lines {

using convert::Direction;

// What a line that fails leaves of its converted text: nothing (Dropped: that text is then only
// checked for what cannot be written, a step at a time, and never held whole), or the text
// converted before its failing token or character (Kept).
enum class FailedText { Dropped, Kept };

// Where and why a line failed.
struct LineError {
  std::size_t line = 0;          // 1-based number of the line in its input (set by the stream)
  std::uint64_t line_start = 0;  // byte offset of the line's start in its input (set by the stream)
  std::size_t byte = 0;          // byte offset in the line of the failing token or character
  std::size_t length = 0;        // its length in bytes: up to the next blank for a token (0 for an
                                 // empty one), the character's bytes for a character
  std::size_t column = 0;        // 1-based, in characters of the line
  std::string message;           // in the output encoding, in the converter's language (Japanese:
                                 // as the window's error box words it)
  Message what;                  // the same message in no language yet, for rendering in another
  std::size_t kept = 0;          // bytes of converted text the line kept before the failure
  std::string token;             // the failing token or character as typed (the `length` bytes
                                 // from `byte` of the line; set by the stream)
  // Encoding: the Japanese form of the failing character where it has no code in the system and
  // a form of it has one (codepage/JapaneseForms.h), which `message` then names; 0 otherwise.
  char32_t form = 0;
};

// `error`'s message in `language`, as `codec` writes it: its `what` rendered, then the Japanese
// form it names (`form`, with its code in `system`) as LineConverter names it.
std::string WordedIn(const LineError& error, Language language, codepage::TextCodec& codec, convert::ListSystem system);

// A character that an encoding with Japanese forms wrote as its form.
struct Replacement {
  std::size_t column = 0;            // 1-based, in characters of the line
  std::size_t byte = 0, length = 0;  // the character's place in the line, in bytes
  char32_t from = 0, to = 0;         // the character and its form
  std::string text;                  // "轴 -> 軸" in the output encoding (ReplacementText)
};

class LineConverter {
 public:
  // With `japanese_forms`, an encoded line writes each character that has no code in the system
  // as its Japanese form where that has one, and lists it in Replacements().
  LineConverter(Direction direction, convert::ListSystem system, codepage::TextCodec& codec,
                FailedText failed_text = FailedText::Kept, Language language = Language::Japanese,
                bool japanese_forms = false)
      : direction_(direction),
        system_(system),
        codec_(codec),
        tables_(FastTablesFor(direction, system, codec)),
        keeps_failed_text_(failed_text == FailedText::Kept),
        language_(language),
        japanese_forms_(japanese_forms && direction == Direction::Encode) {}

  // True with `out` replaced by the converted line. False with `error` (all but its line and
  // line_start), and `out` as FailedText says: with Kept, the text converted before the failing
  // token (decode) or the list of the characters before the failing one (encode), `error.kept`
  // bytes; with Dropped, empty.
  // An encoding names the Japanese form of a character without a code in its error (LineError's
  // `form`); with Japanese forms it writes such characters as their forms, and a line that then
  // converts lists them in Replacements(), in their order.
  bool Convert(std::string_view line, std::string& out, LineError& error);
  // The characters the last line that Convert converted wrote as their forms (none where it
  // failed).
  const std::vector<Replacement>& Replacements() const { return replacements_; }

  // The fast path alone: true with the converted line appended to `out`, false when the line is
  // left to Convert (`out` unchanged). Where it converts, Convert gives the same.
  bool ConvertFast(std::string_view line, OutputBuffer& out);
  // The same for the whole lines at the start of `text`, each with its line ending, up to the
  // first that the fast path leaves (convert::FastDecodeLines).
  // Reads nothing but the tables, so that a second thread may call it while this one converts.
  convert::FastRun ConvertLinesFast(std::string_view text, OutputBuffer& out) const;
  // The same into `room`, which holds convert::FastRoom of the text's size.
  convert::FastRun ConvertLinesFast(std::string_view text, char* room) const;

  Direction direction() const { return direction_; }
  // Whether this conversion has a fast path at all.
  bool HasFastPath() const { return tables_ != nullptr; }

 private:
  bool Decode(std::string_view line, std::string& out, LineError& error);
  bool Encode(std::string_view line, std::string& out, LineError& error);
  // The conversion of a code list and of a text, both code page 932. `keep` false for a text
  // that is only checked, its list not built: true where each character has a code, with `out`
  // unspecified.
  bool DecodeList(std::string_view list, std::string& out, LineError& error);
  bool EncodeText(std::string_view text, std::string& out, LineError& error, bool keep);
  // The line's characters as code points into `characters_`, up to the first bytes that are no
  // text of the codec's encoding; `failure` then places those bytes in the line, and the result
  // is false.
  bool Characters(std::string_view line, codepage::TextFailure& failure);
  // Names in `error` the Japanese form of the character without a code that it reports, if any.
  void NameForm(std::string_view line, LineError& error);
  // The line encoded with each character that has no code written as its form, and those
  // characters in replacements_; false as Encode gives it where a character has no form.
  bool EncodeForms(std::string_view line, std::string& out, LineError& error);
  // The error of a decoded text that cannot be written: bytes that are no text of the output
  // encoding at `failure`, or a line break at `line_break` (npos for none), whichever comes first;
  // `out` becomes the text of the tokens before the failing one.
  void TextError(std::string_view list, std::string_view text, const codepage::TextFailure* failure,
                 std::size_t line_break, std::string& out, LineError& error);
  // Sets the place of the error at the character that starts at `at` of code page 932 `text`
  // (the line, or its conversion into code page 932): its column, and its byte offset and
  // `length` (bytes of `text` from `at`) in the line itself.
  void Place(std::string_view text, std::size_t at, std::size_t length, LineError& error) const;
  // The error of a line that the codec could not convert into code page 932 at `failure`: `length`
  // bytes of the line from there marked, the character named as having no place in `where`, and
  // `out` the text kept.
  void UnreadableError(std::string_view line, const codepage::TextFailure& failure, std::size_t length, Where where,
                       const std::string& out, LineError& error);
  // Sets the place of the error at the token of the code list `list` that starts at byte `at`.
  void PlaceToken(std::string_view list, std::size_t at, LineError& error) const;
  // Sets the error's `what` and its message: `what` in the converter's language.
  void Say(Message what, LineError& error);
  // The fast path's tables for converting this way in this codec, or null.
  static const convert::FastTables* FastTablesFor(Direction direction, convert::ListSystem system,
                                                  codepage::TextCodec& codec);

  Direction direction_;
  convert::ListSystem system_;
  codepage::TextCodec& codec_;
  const convert::FastTables* tables_;
  bool keeps_failed_text_;
  Language language_;
  bool japanese_forms_;
  long no_code_ = -1;  // the character without a code that the line failed at, -1 for none
  std::u32string characters_;
  std::string forms_text_;
  std::vector<Replacement> replacements_;
  std::string_view line_;  // the line being converted, in the codec's encoding
  std::string cp932_;
  convert::Conversion conversion_;
};

}  // namespace lines
