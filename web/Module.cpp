// The page's entry points into the engine, compiled to WebAssembly. Every conversion is one run of
// the line layer's stream of lines (lines/LineStream.h); this file only moves bytes between it
// and the page, and hands the page each error as fields.
//
// Memory handed to the page: the page writes its input into the buffer that qw_input returns and
// reads every result through the pointer and length getters below. A pointer stays valid until
// the next call of an entry point (memory may grow and buffers move).
#include <bit>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <new>
#include <string>
#include <string_view>
#include <vector>

#include <wasm_simd128.h>

#include "Entry.h"
#include "LineStream.h"
#include "Messages.h"
#include "OutputBuffer.h"
#include "TextCodec.h"
#include "Utf16.h"

namespace {

using web::SystemOf;
using web::Utf8;

using convert::Direction;

Direction DirectionOf(int direction) { return direction == 1 ? Direction::Encode : Direction::Decode; }

std::string input;  // the page's input, UTF-8 or code page 932 bytes

// How the next conversions read and write hexadecimal (qw_hex): decode's form, encode's form,
// and whether the bytes of 16-bit words are swapped.
lines::HexForm hex_form = lines::HexForm::Auto;
lines::WriteForm write_form = lines::WriteForm::List;
bool swap_words = false;

// The line layer's options for the hexadecimal forms set by qw_hex.
void SetHex(lines::LineOptions& options) {
  options.form = hex_form;
  options.write_form = write_form;
  options.swap = swap_words;
}

// A message as quill's error lines show it: the failing token as typed (where there is one),
// then the message.
std::string WithToken(const lines::LineError& error, std::string message) {
  if (error.token.empty()) return message;
  return lines::Printable(error.token, lines::TextForm::Utf8) + ": " + message;
}

// Typed text ----------------------------------------------------------------------------------

// The result of the last qw_convert. The converted text stays UTF-8: the page makes strings only
// of the rows it shows, and of the whole text only when it is copied or carried over.
struct Typed {
  std::string_view text;   // the converted lines, UTF-8, each ended by LF but the last
  std::u16string message;  // the failing line's message, as the window's error box words it
  std::size_t line = 0;    // 1-based line of the failure; 0: every line converted
  std::size_t column = 0;  // 1-based column (characters) of the failure
  // The part of the input to mark: from `mark_start` to `mark_end`, UTF-16 units of the whole
  // input.
  std::size_t mark_start = 0, mark_end = 0;
};
Typed typed;

// Keeps the first error of a run, and whether the input was read as a dump.
class FirstError final : public lines::ErrorSink {
 public:
  void Failed(const lines::LineError& error) override {
    if (!failed) record = error;
    failed = true;
  }
  void FormRead(bool read_dump, bool) override { dump = read_dump; }
  bool failed = false;
  bool dump = false;
  lines::LineError record;
};

int form_read = 0;  // 1 where the last typed conversion read its input as a dump

}  // namespace

// Room for `size` bytes of input; the page writes its input there before a call that reads it.
QW_EXPORT char* qw_input(std::size_t size) {
  input.resize(size);
  return input.data();
}

// Converts the `size` bytes of UTF-8 text at qw_input, a line at a time as quill converts its
// lines (direction 0 decode, 1 encode; system 0 Shift-JIS, 1 JIS, 2 FANUC), up to the first line
// that fails: every line before it converted, then what of the failing line converted before its
// failing token (decode) or character (encode). A last line without a line ending gets none, and
// a byte order mark is a character of the text. Returns 0 when every line converted, 1 when a
// line failed (qw_error_* tell where and why).
QW_EXPORT int qw_convert(int direction, int system, std::size_t size) {
  lines::LineOptions options;
  options.direction = DirectionOf(direction);
  options.system = SystemOf(system);
  options.failed_text = lines::FailedText::Kept;
  options.skips_byte_order_mark = false;
  options.ends_last_line = false;
  SetHex(options);
  // The converted lines, UTF-8; kept from call to call, so that its memory is taken once.
  static lines::BufferOutput out;
  out.bytes.Clear();
  FirstError error;
  lines::LineStream stream(options, Utf8(), out, error);
  const std::string_view text(input.data(), size);
  stream.Begin();
  if (stream.Feed(text)) stream.End();
  stream.Flush();
  typed = Typed{};
  typed.text = out.bytes.View();
  form_read = error.dump ? 1 : 0;
  if (!error.failed) return 0;
  const lines::LineError& e = error.record;
  typed.line = e.line;
  typed.column = e.column;
  typed.message = web::Utf8ToUtf16(WithToken(e, e.message));
  // The mark: the failing token or character; an empty token has nothing to mark but its place.
  const std::string_view line = text.substr(static_cast<std::size_t>(e.line_start));
  const std::size_t units_before = web::Utf16Length(text.substr(0, static_cast<std::size_t>(e.line_start)));
  typed.mark_start = units_before + web::Utf16Length(line.substr(0, e.byte));
  typed.mark_end = typed.mark_start + web::Utf16Length(line.substr(e.byte, e.length));
  return 1;
}

// Sets how the conversions after it read and write hexadecimal: `form` decode's (0 auto, 1 list,
// 2 dump), `write` encode's (0 list, 1 hex, 2 c, 3 escape, 4 url), `swap` 1 for the bytes of
// every 16-bit word swapped. The page starts with 0, 0, 0.
QW_EXPORT void qw_hex(int form, int write, int swap) {
  constexpr lines::HexForm kForms[] = {lines::HexForm::Auto, lines::HexForm::List, lines::HexForm::Dump};
  constexpr lines::WriteForm kWrites[] = {lines::WriteForm::List, lines::WriteForm::Hex, lines::WriteForm::C,
                                          lines::WriteForm::Escape, lines::WriteForm::Url};
  hex_form = kForms[form >= 0 && form < 3 ? form : 0];
  write_form = kWrites[write >= 0 && write < 5 ? write : 0];
  swap_words = swap != 0;
}

// 1 where the last qw_convert decoded its input as a dump, else 0.
QW_EXPORT int qw_form_read() { return form_read; }

// The converted text: qw_text_size bytes of UTF-8 at qw_text.
QW_EXPORT const char* qw_text() { return typed.text.data(); }
QW_EXPORT std::size_t qw_text_size() { return typed.text.size(); }

namespace {

std::vector<std::uint32_t> row_starts;

// Calls `at(i)` with the offset i of every line feed of `text`, in order: 16 bytes a step through
// WebAssembly SIMD, the bytes after the last whole step one at a time.
template <class At>
void ForEachLineFeed(std::string_view text, At at) {
  const char* p = text.data();
  const std::size_t n = text.size();
  const v128_t feed = wasm_i8x16_splat('\n');
  std::size_t i = 0;
  for (; i + 16 <= n; i += 16) {
    for (std::uint32_t hits = wasm_i8x16_bitmask(wasm_i8x16_eq(wasm_v128_load(p + i), feed)); hits != 0;
         hits &= hits - 1) {
      at(i + static_cast<std::size_t>(std::countr_zero(hits)));
    }
  }
  for (; i < n; ++i) {
    if (p[i] == '\n') at(i);
  }
}

// Adds to row_starts the start of every row but the first of the line [start, stop) of `text`
// (no line feed in it), cut every `row_chars` characters.
void CutLine(std::string_view text, std::size_t start, std::size_t stop, std::size_t row_chars) {
  // A line of no more bytes than row_chars has no more characters either: one row.
  if (stop - start <= row_chars) return;
  std::size_t chars = 0;
  for (std::size_t i = start; i < stop; ++i) {
    if ((static_cast<unsigned char>(text[i]) & 0xC0) == 0x80) continue;  // within a character
    if (chars == row_chars) {
      row_starts.push_back(static_cast<std::uint32_t>(i));
      chars = 0;
    }
    ++chars;
  }
}

}  // namespace

// Cuts the converted text into the rows of a view that shows each line in rows of at most
// `row_chars` characters (at least 1): writes the byte offset where each row starts, the first
// 0, to qw_text_row_starts and returns their number. A line feed ends its row and is in none;
// the row after the last line feed starts at its end, so a text ending in one has an empty row
// last.
QW_EXPORT std::size_t qw_text_rows(std::size_t row_chars) {
  const std::string_view text = typed.text;
  row_starts.assign(1, 0);
  std::size_t start = 0;
  ForEachLineFeed(text, [&](std::size_t feed) {
    CutLine(text, start, feed, row_chars);
    start = feed + 1;
    row_starts.push_back(static_cast<std::uint32_t>(start));
  });
  CutLine(text, start, text.size(), row_chars);
  return row_starts.size();
}
QW_EXPORT const std::uint32_t* qw_text_row_starts() { return row_starts.data(); }
QW_EXPORT const char16_t* qw_error_message() { return typed.message.data(); }
QW_EXPORT std::size_t qw_error_units() { return typed.message.size(); }
QW_EXPORT std::size_t qw_error_line() { return typed.line; }
QW_EXPORT std::size_t qw_error_column() { return typed.column; }
QW_EXPORT std::size_t qw_mark_start() { return typed.mark_start; }
QW_EXPORT std::size_t qw_mark_end() { return typed.mark_end; }

// Files ---------------------------------------------------------------------------------------

namespace {

// The error records of a file, as the page takes them: UTF-8 messages, control bytes escaped as
// quill's error lines escape them.
struct FileErrors final : lines::ErrorSink {
  void Failed(const lines::LineError& error) override {
    line_numbers.push_back(error.line);
    columns.push_back(error.column);
    std::string token = error.token;
    if (cp932) {
      // The token is code page 932 bytes, as the message is: both shown in UTF-8.
      std::string utf8;
      codepage::TextFailure failure;
      token = Utf8().FromCp932(token, utf8, failure) ? utf8 : lines::Printable(token, lines::TextForm::Utf8);
    }
    lines::LineError shown = error;
    shown.token = token;
    messages.push_back(
        lines::Printable(WithToken(shown, cp932 ? lines::BoxText(Utf8(), error.message) : error.message)));
  }
  bool cp932 = false;
  std::vector<std::size_t> line_numbers, columns;
  std::vector<std::string> messages;
};

struct Stream {
  std::unique_ptr<codepage::TextCodec> codec;
  lines::StringOutput out;
  FileErrors errors;
  std::unique_ptr<lines::LineStream> run;
  std::size_t memory_line = 0;  // the line that memory ran out in, else 0
};
Stream stream;

// Runs `step` of the stream; where memory runs out in it (the module's memory may grow only so
// far), gives back the memory of the line in progress, keeps the lines before it and notes the
// line, as quill does. Returns what `step` returns, or false.
template <class Step>
bool Guarded(Step step) {
  if (stream.memory_line != 0) return false;
  try {
    return step();
  } catch (const std::bad_alloc&) {
    stream.run->Abandon();
    stream.run->Flush();
    stream.memory_line = stream.run->LineInProgress();
    return false;
  }
}

}  // namespace

// Starts converting a file as `quill decode|encode` converts one: direction and system as for
// qw_convert, `keep_going` as -k, `cp932` as --cp932 (else --utf8).
QW_EXPORT void qw_stream_begin(int direction, int system, int keep_going, int cp932) {
  lines::LineOptions options;
  options.direction = DirectionOf(direction);
  options.system = SystemOf(system);
  options.keep_going = keep_going != 0;
  SetHex(options);
  stream.codec = cp932 != 0 ? codepage::MakeCp932Codec() : codepage::MakeUtf8Codec();
  stream.out.text.clear();
  stream.errors = FileErrors{};
  stream.errors.cp932 = cp932 != 0;
  stream.memory_line = 0;
  stream.run = std::make_unique<lines::LineStream>(options, *stream.codec, stream.out, stream.errors);
  stream.run->Begin();
}

// Feeds the `size` bytes at qw_input. Returns 1 to go on, 0 when the conversion stopped at a
// failing line or where memory ran out (qw_stream_memory_line).
QW_EXPORT int qw_stream_feed(std::size_t size) {
  const bool go_on =
      Guarded([size] { return stream.run->Feed(std::string_view(input.data(), size)) && stream.run->Flush(); });
  return go_on ? 1 : 0;
}

// Ends the file: converts a last line without a line ending. Returns quill's exit status: 0 when
// every line converted, 1 when one failed, 2 where memory ran out.
QW_EXPORT int qw_stream_end(int stopped) {
  if (!stopped) Guarded([] { return stream.run->End(); });
  stream.run->Flush();
  if (stream.memory_line != 0) return 2;
  return stream.run->AnyFailed() ? 1 : 0;
}

// The line of the file that memory ran out in, as quill names it ("NAME:LINE: Cannot allocate
// memory"); 0 where it did not.
QW_EXPORT std::size_t qw_stream_memory_line() { return stream.memory_line; }

// The converted bytes and the errors since the last qw_stream_take: qw_stream_error_count
// records, each its line, its column and its message (UTF-8).
QW_EXPORT const char* qw_stream_output() { return stream.out.text.data(); }
QW_EXPORT std::size_t qw_stream_output_size() { return stream.out.text.size(); }
QW_EXPORT std::size_t qw_stream_error_count() { return stream.errors.line_numbers.size(); }
QW_EXPORT std::size_t qw_stream_error_line(std::size_t i) { return stream.errors.line_numbers[i]; }
QW_EXPORT std::size_t qw_stream_error_column(std::size_t i) { return stream.errors.columns[i]; }
QW_EXPORT const char* qw_stream_error_message(std::size_t i) { return stream.errors.messages[i].data(); }
QW_EXPORT std::size_t qw_stream_error_message_size(std::size_t i) { return stream.errors.messages[i].size(); }
QW_EXPORT void qw_stream_take() {
  stream.out.text.clear();
  const bool cp932 = stream.errors.cp932;
  stream.errors = FileErrors{};
  stream.errors.cp932 = cp932;
}
