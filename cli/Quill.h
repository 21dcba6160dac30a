// quill: the conversions of the window on the command line, both ways, a line at a time.
//
//   quill decode [-f sjis|jis|fanuc] [-k] [--cp932|--utf8] [FILE...]   code lists in, text out
//   quill encode [-t sjis|jis|fanuc] [-k] [--cp932|--utf8] [FILE...]   text in, code lists out
#pragma once

#include <cstddef>
#include <cstdio>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "Pipeline.h"
#include "QuickLine.h"
#include "TextCodec.h"

namespace quill {

enum class Direction { Decode, Encode };
enum class TextChoice { Default, Cp932, Utf8 };

struct Options {
  Direction direction = Direction::Decode;
  convert::ListSystem system = convert::ListSystem::ShiftJis;
  bool keep_going = false;
  TextChoice text = TextChoice::Default;
  std::vector<std::string> files;  // none: standard input; "-" is standard input too
};

enum class Command { Run, Help, Version, UsageError };

struct Parsed {
  Command command = Command::UsageError;
  Options options;
  std::string error;  // for UsageError: one line, without the line ending
};

Parsed ParseArguments(int argc, const char* const* argv);

extern const char kUsage[];
extern const char kVersion[];

// Exit statuses.
inline constexpr int kExitOk = 0;
inline constexpr int kExitConversionFailed = 1;
inline constexpr int kExitUsage = 2;

struct LineError {
  std::size_t column = 0;  // 1-based, in characters of the line
  std::string message;     // in the output encoding, as the window's error box words it
};

// Bytes on their way out: grown without filling, so that a line is converted straight into it.
class OutputBuffer {
 public:
  // Room for at least `n` more bytes at the end; Grow then takes the bytes written there.
  char* Room(std::size_t n) { return capacity_ - size_ >= n ? data_.get() + size_ : Enlarge(n); }
  void Grow(std::size_t n) { size_ += n; }
  void Append(std::string_view bytes);
  void Clear() { size_ = 0; }
  std::size_t size() const { return size_; }
  bool empty() const { return size_ == 0; }
  std::string_view View() const { return {data_.get(), size_}; }

 private:
  char* Enlarge(std::size_t n);

  std::unique_ptr<char[]> data_;
  std::size_t size_ = 0;
  std::size_t capacity_ = 0;
};

// The conversion of one line, without its line ending.
class LineConverter {
 public:
  LineConverter(Direction direction, convert::ListSystem system, TextCodec& codec)
      : direction_(direction), system_(system), codec_(codec), quick_(QuickTablesFor(direction, codec)) {}

  // True with `out` replaced by the converted line; false with `error`.
  bool Convert(std::string_view line, std::string& out, LineError& error);

  // The quick path alone: true with the converted line appended to `out`, false when the line is
  // left to Convert (`out` unchanged). Where it converts, Convert gives the same.
  bool ConvertQuickly(std::string_view line, OutputBuffer& out);
  // The same for the whole lines at the start of `text`, each with its line ending, up to the
  // first that the quick path leaves (QuickDecodeLines).
  QuickLines ConvertLinesQuickly(std::string_view text, OutputBuffer& out);

 private:
  bool Decode(std::string_view line, std::string& out, LineError& error);
  bool Encode(std::string_view line, std::string& out, LineError& error);
  // The conversion of a code list and of a text, both code page 932.
  bool DecodeList(std::string_view list, std::string& out, LineError& error);
  bool EncodeText(std::string_view text, std::string& out, LineError& error);
  // A code page 932 message as the error box shows it, in the output encoding.
  std::string BoxText(std::string message);
  // The quick path's tables for converting this way in this codec, or null.
  static const QuickTables* QuickTablesFor(Direction direction, TextCodec& codec);

  Direction direction_;
  convert::ListSystem system_;
  TextCodec& codec_;
  const QuickTables* quick_;
  std::string cp932_;
  convert::Conversion conversion_;
};

// Where the output goes: a file, or memory in tests.
class Output {
 public:
  virtual ~Output() = default;
  virtual bool Write(std::string_view bytes) = 0;
};

// Streams inputs line by line: each line is converted whole and written whole, with the line
// ending it came with (CRLF stays CRLF; LF otherwise, also for a last line without one).
class LineStream {
 public:
  LineStream(const Options& options, TextCodec& codec, Output& out, Output& err)
      : keep_going_(options.keep_going),
        reads_utf8_(codec.ReadsUtf8()),
        converter_(options.direction, options.system, codec),
        out_(out),
        err_(err) {}

  // Starts the input named `name` (in messages), at line 1. A UTF-8 input may start with a byte
  // order mark, which is skipped: it is no part of the first line, and counts for no column.
  void Begin(std::string name);
  // Feeds the next bytes of the input. False when the conversion stops (a failed line without
  // keep-going, or an output that cannot be written).
  bool Feed(std::string_view bytes);
  // Ends the input: converts a last line without a line ending. False as for Feed.
  bool End();
  // Writes out what is buffered. False when the output cannot be written.
  bool Flush();

  bool AnyFailed() const { return failed_; }
  bool OutputFailed() const { return output_failed_; }

 private:
  // One line the full way; first the quick way, unless that already left it.
  bool Line(std::string_view line, bool crlf, bool try_quick);
  // Feed, once the byte order mark is behind.
  bool FeedLines(std::string_view bytes);

  bool keep_going_;
  bool reads_utf8_;
  bool at_start_ = false;  // a byte order mark may still come
  std::string start_;      // the first bytes of the input while they may be its start
  LineConverter converter_;
  Output& out_;
  Output& err_;
  std::string name_;
  std::size_t line_number_ = 0;
  std::string pending_;  // the start of a line whose end has not been fed yet
  std::string converted_;
  OutputBuffer buffer_;  // whole output lines not yet written
  bool failed_ = false;
  bool output_failed_ = false;
};

// An output into a C stream, flushed after every write.
class FileOutput final : public Output {
 public:
  explicit FileOutput(std::FILE* file) : file_(file) {}
  bool Write(std::string_view bytes) override;

 private:
  std::FILE* file_;
};

// Converts the files of `options` one after another ("-" and no file at all: `in`) and returns
// the exit status.
int Run(const Options& options, TextCodec& codec, std::FILE* in, Output& out, Output& err);

}  // namespace quill
