// quill: the conversions of the window on the command line, both ways, a line at a time.
#pragma once

#include <cstddef>
#include <cstdio>

#include <string>

#include "Arguments.h"
#include "LineStream.h"
#include "OutputBuffer.h"
#include "QuillMessages.h"
#include "TextCodec.h"

namespace quill {

using lines::FileOutput;
using lines::LineStream;
using lines::Output;
using lines::StringOutput;

// The line layer's options for `quill decode|encode` with `options`: a failed line gives an
// empty line (with -k) and none of its text is held.
lines::LineOptions LineOptionsOf(const Options& options);

// quill's error lines: "NAME:LINE:COLUMN: message" for each line that fails (and a line for each
// character written as its Japanese form), on `err`: the name
// through PrintableName, the message (in the output encoding) through lines::Printable in
// `message_form`.
class ErrorLines final : public lines::ErrorSink {
 public:
  explicit ErrorLines(Output& err, lines::TextForm message_form = lines::TextForm::Bytes, bool verbose = false)
      : err_(err), message_form_(message_form), verbose_(verbose) {}
  // The name of the input that the lines after come from.
  void Name(std::string name) { name_ = std::move(name); }
  // "NAME:LINE:COLUMN: TOKEN: message", the token (where it is not empty) as typed.
  void Failed(const lines::LineError& error) override;
  // "NAME:LINE:COLUMN: 轴 -> 軸" for each character written as its Japanese form.
  void Replaced(std::size_t line, const lines::Replacement& replacement) override;
  // The form read, where auto chose a dump, and always with `verbose`.
  void FormRead(bool dump, bool chosen) override;

 private:
  Output& err_;
  lines::TextForm message_form_;
  bool verbose_;
  std::string name_;
};

// Up to `size` bytes of the file `fd` at its position: as many as there are, once there are any
// (a pipe's or a terminal's bytes as they come). Returns the count, 0 at the end of the input,
// or -1 with errno; a read that a signal breaks off is made again.
long ReadSome(int fd, char* bytes, std::size_t size);

// Exit statuses.
inline constexpr int kExitOk = 0;
inline constexpr int kExitConversionFailed = 1;
inline constexpr int kExitUsage = 2;

// How Run reads its inputs. With `ahead`, a regular file of at least `least` bytes (and two
// pieces) is read and converted in pieces by the stream's thread and `threads` more (Ahead.h,
// not on Windows); any other input is read in one stream. A regular file is read in large
// pieces; any other input (a pipe, a terminal, a socket) as its bytes come, each line written
// before the next read waits for more.
struct Reading {
  bool ahead = false;
  unsigned threads = 1;  // at least one
  // Pieces of 256 KB: a piece and what it is converted into fit in a processor core's own cache.
  std::size_t piece = std::size_t{1} << 18;
  // Below this more threads cost more than they gain, as a rule (their start, and a piece held
  // up where a thread's processor is taken from it for a moment).
  std::size_t least = std::size_t{8} << 20;
};

// Converts the files of `options` one after another ("-" and no file at all: `in`) and returns
// the exit status. An input that is the file `out` or `err` writes to, an input that cannot be
// read, and memory that runs out stop the run with a message and kExitUsage, every line before
// written.
int Run(const Options& options, codepage::TextCodec& codec, std::FILE* in, Output& out, Output& err,
        const Reading& reading = {});

}  // namespace quill
