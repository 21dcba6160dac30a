// The conversion of one of quill's lines, without its line ending: the engine's quick path where
// it takes the line, else the full conversion through the text codec, with the error of a line
// that fails.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "Arguments.h"
#include "Messages.h"
#include "OutputBuffer.h"
#include "Conversion.h"
#include "fast/QuickPath.h"
#include "TextCodec.h"

namespace quill {

struct LineError {
  std::size_t column = 0;  // 1-based, in characters of the line
  std::string message;     // in the output encoding, as the window's error box words it
};

class LineConverter {
 public:
  // What Convert leaves in `out` for a code list that fails to decode: the text decoded before
  // its failing token, in the output encoding (Kept), or nothing (Dropped, for a caller that
  // writes no part of a failed line: that text is then only checked for what cannot be written,
  // a step at a time, and never held whole).
  enum class FailedText { Kept, Dropped };

  LineConverter(Direction direction, convert::ListSystem system, codepage::TextCodec& codec,
                FailedText failed_text = FailedText::Kept)
      : direction_(direction),
        system_(system),
        codec_(codec),
        quick_(QuickTablesFor(direction, codec)),
        keeps_failed_text_(failed_text == FailedText::Kept) {}

  // True with `out` replaced by the converted line; false with `error`, and `out` as FailedText
  // says for a list that fails to decode, empty for a text that fails to encode.
  bool Convert(std::string_view line, std::string& out, LineError& error);

  // The quick path alone: true with the converted line appended to `out`, false when the line is
  // left to Convert (`out` unchanged). Where it converts, Convert gives the same.
  bool ConvertQuickly(std::string_view line, OutputBuffer& out);
  // The same for the whole lines at the start of `text`, each with its line ending, up to the
  // first that the quick path leaves (convert::QuickDecodeLines).
  // Reads nothing but the tables, so that a second thread may call it while this one converts.
  convert::QuickRun ConvertLinesQuickly(std::string_view text, OutputBuffer& out) const;
  // The same into `room`, which holds convert::QuickRoom of the text's size.
  convert::QuickRun ConvertLinesQuickly(std::string_view text, char* room) const;

  Direction direction() const { return direction_; }
  // Whether this conversion has a quick path at all.
  bool Quick() const { return quick_ != nullptr; }

 private:
  bool Decode(std::string_view line, std::string& out, LineError& error);
  bool Encode(std::string_view line, std::string& out, LineError& error);
  // The conversion of a code list and of a text, both code page 932.
  bool DecodeList(std::string_view list, std::string& out, LineError& error);
  // `keep` false for a text that is checked alone, its list not kept: true where each character
  // has a code, with `out` unspecified.
  bool EncodeText(std::string_view text, std::string& out, LineError& error, bool keep);
  // The error of a decoded text that cannot be written: bytes that are no text of the output
  // encoding at `failure`, or a line break at `line_break` (npos for none), whichever comes first.
  void TextError(std::string_view list, std::string_view text, const codepage::TextFailure* failure,
                 std::size_t line_break, LineError& error);
  // The error of a line whose text failed to convert into code page 932 at `failure`.
  void UnreadableError(std::string_view line, const codepage::TextFailure& failure, std::string_view where,
                       LineError& error);
  std::string BoxText(std::string message) { return quill::BoxText(codec_, std::move(message)); }
  // The quick path's tables for converting this way in this codec, or null.
  static const convert::QuickTables* QuickTablesFor(Direction direction, codepage::TextCodec& codec);

  Direction direction_;
  convert::ListSystem system_;
  codepage::TextCodec& codec_;
  const convert::QuickTables* quick_;
  bool keeps_failed_text_;
  std::string cp932_;
  convert::Conversion conversion_;
};

}  // namespace quill
