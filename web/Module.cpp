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

// One failing line of the last qw_convert, as the page shows and marks it.
struct TypedError {
  std::u16string message;           // the line's message, as the window's error box words it
  std::u16string english, chinese;  // the same message in English and Simplified Chinese
  std::size_t line = 0;             // 1-based line
  std::size_t column = 0;           // 1-based column (characters) of the failing token or character
  // The failing token or character in the whole input: `byte_start` to `byte_end` in its UTF-8
  // bytes, `mark_start` to `mark_end` in its UTF-16 units (an empty token: both its place).
  std::size_t byte_start = 0, byte_end = 0;
  std::size_t mark_start = 0, mark_end = 0;
};

// The failing lines' records that a conversion keeps; the others are only counted.
constexpr std::size_t kTypedErrorsKept = 1000;

// The result of the last qw_convert. The converted text stays UTF-8: the page makes strings only
// of the rows it shows, and of the whole text only when it is copied or carried over.
struct Typed {
  std::string_view text;           // the converted lines, UTF-8, each ended by LF but the last
  std::vector<TypedError> errors;  // the first kTypedErrorsKept failing lines, in input order
  std::size_t error_count = 0;     // every failing line
};
Typed typed;

// Keeps the records of the first kTypedErrorsKept failing lines of a run and counts them all, and
// whether the input was read as a dump.
class TypedErrors final : public lines::ErrorSink {
 public:
  void Failed(const lines::LineError& error) override {
    if (records.size() < kTypedErrorsKept) records.push_back(error);
    ++count;
  }
  void FormRead(bool read_dump, bool) override { dump = read_dump; }
  std::vector<lines::LineError> records;
  std::size_t count = 0;
  bool dump = false;
};

int form_read = 0;  // 1 where the last typed conversion read its input as a dump

}  // namespace

// Room for `size` bytes of input; the page writes its input there before a call that reads it.
QW_EXPORT char* qw_input(std::size_t size) {
  input.resize(size);
  return input.data();
}

// Converts the `size` bytes of UTF-8 text at qw_input, a line at a time as quill converts its
// lines (direction 0 decode, 1 encode; system 0 Shift-JIS, 1 JIS, 2 FANUC). With `keep_going` 0
// it stops at the first line that fails: every line before it converted, then what of the failing
// line converted before its failing token (decode) or character (encode). With `keep_going` 1 it
// goes on as quill's -k does: every line is converted, a failing one as far as its failing token
// or character, and every failing line is counted (qw_error_count) and the first
// kTypedErrorsKept recorded (qw_error_at_*). A last line without a line ending gets none, and a
// byte order mark is a character of the text. Returns 0 when every line converted, 1 when a line
// failed (qw_error_* tell where and why of the first).
QW_EXPORT int qw_convert_lines(int direction, int system, std::size_t size, int keep_going) {
  lines::LineOptions options;
  options.direction = DirectionOf(direction);
  options.system = SystemOf(system);
  options.keep_going = keep_going != 0;
  options.failed_text = lines::FailedText::Kept;
  options.skips_byte_order_mark = false;
  options.ends_last_line = false;
  SetHex(options);
  // The converted lines, UTF-8; kept from call to call, so that its memory is taken once.
  static lines::BufferOutput out;
  out.bytes.Clear();
  TypedErrors errors;
  lines::LineStream stream(options, Utf8(), out, errors);
  const std::string_view text(input.data(), size);
  stream.Begin();
  if (stream.Feed(text)) stream.End();
  stream.Flush();
  typed = Typed{};
  typed.text = out.bytes.View();
  typed.error_count = errors.count;
  form_read = errors.dump ? 1 : 0;
  if (errors.count == 0) return 0;
  // The marks: the records come in input order, so the UTF-16 units before each line are counted
  // on from the line before. An empty token has nothing to mark but its place.
  std::size_t counted_bytes = 0, counted_units = 0;
  typed.errors.reserve(errors.records.size());
  for (const lines::LineError& e : errors.records) {
    const auto line_start = static_cast<std::size_t>(e.line_start);
    counted_units += web::Utf16Length(text.substr(counted_bytes, line_start - counted_bytes));
    counted_bytes = line_start;
    const std::string_view line = text.substr(line_start);
    TypedError shown;
    shown.message = web::Utf8ToUtf16(WithToken(e, e.message));
    shown.english =
        web::Utf8ToUtf16(WithToken(e, lines::WordedIn(e, lines::Language::English, Utf8(), options.system)));
    shown.chinese =
        web::Utf8ToUtf16(WithToken(e, lines::WordedIn(e, lines::Language::Chinese, Utf8(), options.system)));
    shown.line = e.line;
    shown.column = e.column;
    shown.byte_start = line_start + e.byte;
    shown.byte_end = shown.byte_start + e.length;
    shown.mark_start = counted_units + web::Utf16Length(line.substr(0, e.byte));
    shown.mark_end = shown.mark_start + web::Utf16Length(line.substr(e.byte, e.length));
    typed.errors.push_back(std::move(shown));
  }
  return 1;
}

// qw_convert_lines stopping at the first line that fails.
QW_EXPORT int qw_convert(int direction, int system, std::size_t size) {
  return qw_convert_lines(direction, system, size, 0);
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

// The columns that the character at `p` (UTF-8, `left` bytes of the line from there) takes in
// the result box: ASCII and half-width katakana (U+FF61 to U+FF9F) one, every other character two
// (the code systems' other characters are full width in a Japanese monospace font). Never more
// than the character's bytes.
std::size_t Columns(const unsigned char* p, std::size_t left) {
  if (p[0] < 0x80) return 1;
  if (p[0] == 0xEF && left >= 3) {
    const unsigned point = 0xF000u | (static_cast<unsigned>(p[1] & 0x3F) << 6) | (p[2] & 0x3Fu);
    if (point >= 0xFF61 && point <= 0xFF9F) return 1;
  }
  return 2;
}

// Whether the `n` bytes at `p` are all ASCII: 16 a step through WebAssembly SIMD, the rest one
// at a time.
bool AllAscii(const char* p, std::size_t n) {
  std::size_t i = 0;
  for (; i + 16 <= n; i += 16) {
    if (wasm_i8x16_bitmask(wasm_v128_load(p + i)) != 0) return false;
  }
  for (; i < n; ++i) {
    if (static_cast<unsigned char>(p[i]) >= 0x80) return false;
  }
  return true;
}

// Adds to row_starts the start of every row but the first of the line [start, stop) of `text`
// (no line feed in it), cut so that no row takes more than `row_columns` columns (Columns) and
// each takes at least one character.
void CutLine(std::string_view text, std::size_t start, std::size_t stop, std::size_t row_columns) {
  // What is left of the line from `row`, no more bytes than row_columns, takes no more columns
  // either: it is the last row.
  std::size_t row = start;
  while (stop - row > row_columns) {
    if (AllAscii(text.data() + row, row_columns)) {
      row += row_columns;  // a byte a column
    } else {
      std::size_t columns = 0, i = row;
      for (; i < stop; ++i) {
        const auto* p = reinterpret_cast<const unsigned char*>(text.data() + i);
        if ((p[0] & 0xC0) == 0x80) continue;  // within a character
        const std::size_t width = Columns(p, stop - i);
        if (columns != 0 && columns + width > row_columns) break;
        columns += width;
      }
      if (i == stop) return;  // the rest fits in this row
      row = i;
    }
    row_starts.push_back(static_cast<std::uint32_t>(row));
  }
}

}  // namespace

// Cuts the converted text into the rows of a view that shows each line in rows of at most
// `row_columns` columns (at least 1; CutLine): writes the byte offset where each row starts, the first
// 0, to qw_text_row_starts and returns their number. A line feed ends its row and is in none;
// the row after the last line feed starts at its end, so a text ending in one has an empty row
// last.
QW_EXPORT std::size_t qw_text_rows(std::size_t row_columns) {
  const std::string_view text = typed.text;
  row_starts.assign(1, 0);
  std::size_t start = 0;
  ForEachLineFeed(text, [&](std::size_t feed) {
    CutLine(text, start, feed, row_columns);
    start = feed + 1;
    row_starts.push_back(static_cast<std::uint32_t>(start));
  });
  CutLine(text, start, text.size(), row_columns);
  return row_starts.size();
}
QW_EXPORT const std::uint32_t* qw_text_row_starts() { return row_starts.data(); }

namespace {

// The first failing line's record, or an empty one when every line converted.
const TypedError& FirstTyped() {
  static const TypedError none;
  return typed.errors.empty() ? none : typed.errors.front();
}

}  // namespace

// The first failing line of the last qw_convert: its message (qw_error_units UTF-16 units at
// qw_error_message), line, column and the UTF-16 offsets of its mark; 0 and empty when none.
QW_EXPORT const char16_t* qw_error_message() { return FirstTyped().message.data(); }
QW_EXPORT std::size_t qw_error_units() { return FirstTyped().message.size(); }
// The message's translation: `language` 0 English, 1 Simplified Chinese.
QW_EXPORT const char16_t* qw_error_translation(int language) {
  return (language == 1 ? FirstTyped().chinese : FirstTyped().english).data();
}
QW_EXPORT std::size_t qw_error_translation_units(int language) {
  return (language == 1 ? FirstTyped().chinese : FirstTyped().english).size();
}
QW_EXPORT std::size_t qw_error_line() { return FirstTyped().line; }
QW_EXPORT std::size_t qw_error_column() { return FirstTyped().column; }
QW_EXPORT std::size_t qw_mark_start() { return FirstTyped().mark_start; }
QW_EXPORT std::size_t qw_mark_end() { return FirstTyped().mark_end; }

// Every failing line of the last qw_convert_lines (qw_error_count), and the records kept of them
// (qw_error_records, at most kTypedErrorsKept): record `i`'s fields as TypedError holds them.
QW_EXPORT std::size_t qw_error_count() { return typed.error_count; }
QW_EXPORT std::size_t qw_error_records() { return typed.errors.size(); }
QW_EXPORT const char16_t* qw_error_at_message(std::size_t i) { return typed.errors[i].message.data(); }
QW_EXPORT std::size_t qw_error_at_units(std::size_t i) { return typed.errors[i].message.size(); }
// Record `i`'s translation: `language` 0 English, 1 Simplified Chinese.
QW_EXPORT const char16_t* qw_error_at_translation(std::size_t i, int language) {
  return (language == 1 ? typed.errors[i].chinese : typed.errors[i].english).data();
}
QW_EXPORT std::size_t qw_error_at_translation_units(std::size_t i, int language) {
  return (language == 1 ? typed.errors[i].chinese : typed.errors[i].english).size();
}
QW_EXPORT std::size_t qw_error_at_line(std::size_t i) { return typed.errors[i].line; }
QW_EXPORT std::size_t qw_error_at_column(std::size_t i) { return typed.errors[i].column; }
QW_EXPORT std::size_t qw_error_at_byte_start(std::size_t i) { return typed.errors[i].byte_start; }
QW_EXPORT std::size_t qw_error_at_byte_end(std::size_t i) { return typed.errors[i].byte_end; }
QW_EXPORT std::size_t qw_error_at_mark_start(std::size_t i) { return typed.errors[i].mark_start; }
QW_EXPORT std::size_t qw_error_at_mark_end(std::size_t i) { return typed.errors[i].mark_end; }

// Files ---------------------------------------------------------------------------------------

namespace {

// The error records of a file, as the page takes them: UTF-8 messages (Japanese, and its English
// and Chinese translations), control bytes escaped as quill's error lines escape them.
struct FileErrors final : lines::ErrorSink {
  convert::ListSystem system = convert::ListSystem::ShiftJis;  // of the file's conversion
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
    english.push_back(
        lines::Printable(WithToken(shown, lines::WordedIn(error, lines::Language::English, Utf8(), system))));
    chinese.push_back(
        lines::Printable(WithToken(shown, lines::WordedIn(error, lines::Language::Chinese, Utf8(), system))));
  }
  bool cp932 = false;
  std::vector<std::size_t> line_numbers, columns;
  std::vector<std::string> messages, english, chinese;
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
  stream.errors.system = options.system;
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
// Record i's translation (UTF-8): `language` 0 English, 1 Simplified Chinese.
QW_EXPORT const char* qw_stream_error_translation(std::size_t i, int language) {
  return (language == 1 ? stream.errors.chinese : stream.errors.english)[i].data();
}
QW_EXPORT std::size_t qw_stream_error_translation_size(std::size_t i, int language) {
  return (language == 1 ? stream.errors.chinese : stream.errors.english)[i].size();
}
QW_EXPORT void qw_stream_take() {
  stream.out.text.clear();
  const bool cp932 = stream.errors.cp932;
  const convert::ListSystem system = stream.errors.system;
  stream.errors = FileErrors{};
  stream.errors.cp932 = cp932;
  stream.errors.system = system;
}
