// A text streamed line by line: each line is converted whole and written whole, with the line
// ending it came with (CRLF stays CRLF; LF otherwise, also for a last line without one). A line
// that fails is reported to an ErrorSink as a LineError record.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "Dump.h"
#include "LineConverter.h"
#include "OutputBuffer.h"
#include "TextCodec.h"

namespace lines {

// A fast run converts lines over this much of the input at a time, so that the output buffer
// stays small: every fresh page of memory costs a fault.
inline constexpr std::size_t kFastRun = std::size_t{1} << 15;

struct LineOptions {
  Direction direction = Direction::Decode;
  convert::ListSystem system = convert::ListSystem::ShiftJis;
  // Whether the stream goes on after a line that fails (a failed line then ends with its line
  // ending as any other), or stops there.
  bool keep_going = false;
  // What a failed line writes: nothing (Dropped), or its text converted before the failure
  // (Kept).
  FailedText failed_text = FailedText::Dropped;
  // Whether a UTF-8 input's byte order mark is skipped: it is then no part of the first line,
  // and counts for no column.
  bool skips_byte_order_mark = true;
  // Whether a last line without a line ending is written with LF, or with no line ending.
  bool ends_last_line = true;
  // The language of the errors' messages (LineError::message); every record also carries the
  // message in no language (LineError::what).
  Language language = Language::Japanese;
  // Encoding: whether each character without a code is written as its Japanese form where that
  // has one (LineConverter), each such character reported to the ErrorSink.
  bool japanese_forms = false;
  // Decode: how the input is read (Dump.h). Encode: how the codes are written.
  HexForm form = HexForm::List;
  WriteForm write_form = WriteForm::List;
  // Dumps read and written: the two bytes of every 16-bit word swapped.
  bool swap = false;
};

// Where the errors of the lines that fail go, one record each, in the order of the lines.
class ErrorSink {
 public:
  virtual ~ErrorSink() = default;
  // Called after every line before the failing one has been written to the output.
  virtual void Failed(const LineError& error) = 0;
  // A character of line `line` that was written as its Japanese form; called, in the order of the
  // characters, after every line before it has been written and before the line itself is.
  virtual void Replaced(std::size_t line, const Replacement& replacement) {
    static_cast<void>(line);
    static_cast<void>(replacement);
  }
  // Decode: how the input is read, a dump or code lists, told once an input's form is known
  // (`chosen`: by the form Auto), before any of its lines is written.
  virtual void FormRead(bool dump, bool chosen) {
    static_cast<void>(dump);
    static_cast<void>(chosen);
  }
};

// The output is written in pieces of about 64 KB, each of whole lines; an output that is memory
// (Output::Memory) is converted into in place instead.
class LineStream {
 public:
  LineStream(const LineOptions& options, codepage::TextCodec& codec, Output& out, ErrorSink& errors)
      : keep_going_(options.keep_going),
        keeps_failed_text_(options.failed_text == FailedText::Kept),
        reads_byte_order_mark_(options.skips_byte_order_mark && codec.ReadsUtf8()),
        ends_last_line_(options.ends_last_line),
        converter_(options.direction, options.system, codec, options.failed_text, options.language,
                   options.japanese_forms),
        codec_(codec),
        form_(options.direction == Direction::Decode ? options.form : HexForm::List),
        system_(options.system),
        dump_(options.system, options.swap, codec, options.keep_going, options.language),
        language_(options.language),
        writes_dump_(options.direction == Direction::Encode && options.write_form != WriteForm::List),
        writer_(options.write_form, options.system, options.swap),
        out_(out),
        errors_(errors),
        in_place_(out.Memory() != nullptr),
        buffer_(in_place_ ? *out.Memory() : own_buffer_) {}

  // Starts an input, at line 1 and byte 0.
  void Begin();
  // Feeds the next bytes of the input. False when the conversion stops (a failed line without
  // keep-going, or an output that cannot be written).
  bool Feed(std::string_view bytes);
  // Feeds `bytes` of which the `read` bytes from `start` on, whole lines and `lines` of them,
  // were converted the fast way into `converted` already. Where `start` is not the start of a
  // line after all (the bytes before it do not end one), those lines are converted anew.
  bool FeedConverted(std::string_view bytes, std::size_t start, std::size_t read, std::size_t lines,
                     std::string_view converted);
  // Ends the input: converts a last line without a line ending. False as for Feed.
  bool End();
  // Writes out what is buffered. False when the output cannot be written.
  bool Flush();
  // Gives back the memory of a line not yet converted (where memory ran out); the whole lines
  // buffered stay for Flush.
  void Abandon();

  // The line that the input is in: the one being converted, else the next to be read (1 at the
  // start). Where memory runs out, the buffer holds the whole lines before it alone.
  std::size_t LineInProgress() const { return line_number_ + 1; }

  const LineConverter& Converter() const { return converter_; }
  // Whether the input may be read ahead in pieces converted as code lists (cli/Ahead.h): not
  // where it is read as a dump or written as one.
  bool ReadsAhead() const { return converter_.HasFastPath() && form_ != HexForm::Dump && !writes_dump_; }
  // Decode: whether the input (the last one begun) is read as a dump; with Auto, known once its
  // first line that is not blank is.
  bool ReadsDump() const { return dumping_; }
  bool AnyFailed() const { return failed_; }
  bool OutputFailed() const { return output_failed_; }

 private:
  // Feed, once the byte order mark is behind: whole lines the fast way, in runs, then the next
  // line the full way.
  bool FeedLines(std::string_view bytes);
  // As many whole lines at the start of `bytes` as the fast path takes, each run over a part of
  // the input. Returns false when the output cannot be written; `refused` tells whether the last
  // run stopped at a whole line that the fast path leaves.
  bool FastLines(std::string_view& bytes, bool& refused);
  // One line the full way; first the fast way, unless that already left it. `size` is the
  // line's size in the input with its line ending. Where it throws (std::bad_alloc), nothing of
  // the line is kept and it is not counted.
  enum class Ending { Lf, CrLf, None };
  bool Line(std::string_view line, Ending ending, bool try_fast, std::size_t size);
  bool ConvertLine(std::string_view line, Ending ending, bool try_fast);
  // Reports the failed line; false when the conversion stops there.
  bool Failed(LineError& error);
  // The first bytes of the input that may be the start of a byte order mark, until they tell.
  bool FeedStart(std::string_view& bytes);
  // Auto: whether head_ tells the input's form (its first line that is not blank is whole, or
  // long enough to tell, or `end`); the form is then set and told.
  bool Decide(bool end);
  // The whole lines of a dump, each read; then the bytes read so far decoded.
  bool DumpLines(std::string_view bytes);
  bool DumpLine(std::string_view line, std::size_t size);
  // Reports the record of a dump's error, its place set already; false where the stream stops.
  bool ReportDump(LineError& error);
  // Auto, a code list: a line with a token that a list would read cut, read as a dump of its
  // own where its tokens are whole bytes (Shift-JIS) or pairs (JIS, FANUC), else refused.
  bool CutLine(std::string_view line, std::string_view end_of_line);

  bool keep_going_;
  bool keeps_failed_text_;
  bool reads_byte_order_mark_;
  bool ends_last_line_;
  LineConverter converter_;
  codepage::TextCodec& codec_;
  HexForm form_;
  convert::ListSystem system_;
  bool deciding_ = false;  // Auto: the form not yet known, the input held in head_
  bool dumping_ = false;   // the input is read as a dump
  std::string head_;
  DumpDecoder dump_;
  Language language_;  // of the messages the stream words itself
  bool writes_dump_;
  DumpWriter writer_;
  OutputBuffer line_out_;  // a cut line's text, read as a dump
  Output& out_;
  ErrorSink& errors_;
  std::size_t line_number_ = 0;
  std::uint64_t line_start_ = 0;  // input offset of the line being converted, or of the next
  bool at_start_ = false;         // a byte order mark may still come
  std::string start_;             // the first bytes of the input while they may be its start
  LineBuffer pending_;            // the start of a line whose end has not been fed yet
  std::string converted_;
  bool in_place_;  // the output is memory, converted into in place: nothing is buffered
  OutputBuffer own_buffer_;
  OutputBuffer& buffer_;  // whole output lines not yet written, or the output itself
  bool failed_ = false;
  bool output_failed_ = false;
};

}  // namespace lines
