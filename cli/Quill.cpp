#include "Quill.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>

#include "Encode.h"
#include "ErrorText.h"
#include "Version.h"

namespace quill {

using convert::ListSystem;

const char kUsage[] =
    "usage: quill decode [-f sjis|jis|fanuc] [-k] [--cp932|--utf8] [FILE...]\n"
    "       quill encode [-t sjis|jis|fanuc] [-k] [--cp932|--utf8] [FILE...]\n"
    "       quill --help | --version\n"
    "\n"
    "decode  each line a code list (Shift-JIS codes by default), each output line its text\n"
    "encode  each line a text, each output line its code list (Shift-JIS codes by default)\n"
    "\n"
    "  -f, --from SYSTEM   the code system of the lists to decode: sjis, jis or fanuc\n"
    "  -t, --to SYSTEM     the code system of the lists to write: sjis, jis or fanuc\n"
    "  -k, --keep-going    convert every line; a failing line gives an empty line\n"
    "      --cp932         text in and out is code page 932 bytes\n"
    "      --utf8          text in and out is UTF-8\n"
    "\n"
    "With no FILE, or FILE -, the lines come from standard input. Text is UTF-8 by default on\n"
    "Linux and in the console's code page on Windows. Errors go to standard error as\n"
    "FILE:LINE:COLUMN: message; exit status 0 when every line converted, 1 when one failed,\n"
    "2 for a usage error or an unreadable file.\n";

const char kVersion[] = "quill (Quillamor) " QUILLAMOR_VERSION_TEXT "\n";

namespace {

bool ParseSystem(std::string_view name, ListSystem& system) {
  if (name == "sjis") {
    system = ListSystem::ShiftJis;
  } else if (name == "jis") {
    system = ListSystem::Jis;
  } else if (name == "fanuc") {
    system = ListSystem::Fanuc;
  } else {
    return false;
  }
  return true;
}

Parsed Usage(std::string message) {
  Parsed parsed;
  parsed.command = Command::UsageError;
  parsed.error = "quill: " + std::move(message) + " (quill --help shows the usage)";
  return parsed;
}

}  // namespace

Parsed ParseArguments(int argc, const char* const* argv) {
  if (argc < 2) return Usage("no command");
  const std::string_view command = argv[1];
  Parsed parsed;
  if (command == "--help" || command == "-h") {
    parsed.command = argc == 2 ? Command::Help : Command::UsageError;
    if (argc != 2) return Usage("--help takes no arguments");
    return parsed;
  }
  if (command == "--version") {
    if (argc != 2) return Usage("--version takes no arguments");
    parsed.command = Command::Version;
    return parsed;
  }
  Options& options = parsed.options;
  if (command == "decode") {
    options.direction = Direction::Decode;
  } else if (command == "encode") {
    options.direction = Direction::Encode;
  } else {
    return Usage("unknown command '" + std::string(command) + "'");
  }
  const char system_short = options.direction == Direction::Decode ? 'f' : 't';
  const std::string_view system_long = options.direction == Direction::Decode ? "--from" : "--to";
  bool options_end = false;
  for (int i = 2; i < argc; ++i) {
    const std::string_view arg = argv[i];
    if (options_end || arg == "-" || arg.empty() || arg[0] != '-') {
      options.files.emplace_back(arg);
      continue;
    }
    if (arg == "--") {
      options_end = true;
      continue;
    }
    // The code system: -f jis, -fjis, --from jis, --from=jis (-t and --to for encode).
    std::string_view value;
    bool is_system = false;
    if (arg.size() >= 2 && arg[1] == system_short) {
      is_system = true;
      value = arg.substr(2);
    } else if (arg == system_long) {
      is_system = true;
    } else if (arg.substr(0, system_long.size() + 1) == std::string(system_long) + "=") {
      is_system = true;
      value = arg.substr(system_long.size() + 1);
      if (value.empty()) return Usage(std::string(arg) + " needs sjis, jis or fanuc");
    }
    if (is_system) {
      if (value.empty()) {
        if (i + 1 >= argc) return Usage(std::string(arg) + " needs sjis, jis or fanuc");
        value = argv[++i];
      }
      if (!ParseSystem(value, options.system)) {
        return Usage("unknown code system '" + std::string(value) + "' (sjis, jis or fanuc)");
      }
    } else if (arg == "-k" || arg == "--keep-going") {
      options.keep_going = true;
    } else if (arg == "--cp932" || arg == "--utf8") {
      const TextChoice choice = arg == "--cp932" ? TextChoice::Cp932 : TextChoice::Utf8;
      if (options.text != TextChoice::Default && options.text != choice) {
        return Usage("--cp932 and --utf8 exclude each other");
      }
      options.text = choice;
    } else {
      return Usage("unknown option '" + std::string(arg) + "'");
    }
  }
  parsed.command = Command::Run;
  return parsed;
}

// Messages ---------------------------------------------------------------------------------
// The texts are code page 932, spelled out as bytes so that they do not depend on the
// compiler's execution character set.

namespace {

// The code system as the messages name it.
const char* SystemName(ListSystem system) {
  switch (system) {
    case ListSystem::Jis:  // "JISコード"
      return "\x4A\x49\x53\x83\x52\x81\x5B\x83\x68";
    case ListSystem::Fanuc:  // "ファナックコード"
      return "\x83\x74\x83\x40\x83\x69\x83\x62\x83\x4E\x83\x52\x81\x5B\x83\x68";
    case ListSystem::ShiftJis:
      break;
  }
  // "シフトJISコード"
  return "\x83\x56\x83\x74\x83\x67\x4A\x49\x53\x83\x52\x81\x5B\x83\x68";
}

// "'c' (U+XXXX) は<where>にない文字です": a character that has no code there. `shown` is the
// character in code page 932, or empty when it has none.
std::string NoCodeMessage(std::string_view shown, long code_point, std::string_view where) {
  char number[24];
  std::snprintf(number, sizeof number, "U+%04lX", code_point < 0 ? 0L : code_point);
  std::string message;
  if (!shown.empty()) {
    message += '\'';
    message.append(shown);
    message += "' (";
    message += number;
    message += ')';
  } else {
    message += number;
  }
  message += " \x82\xCD";  // " は"
  message.append(where);
  message += "\x82\xC9\x82\xC8\x82\xA2\x95\xB6\x8E\x9A\x82\xC5\x82\xB7";  // "にない文字です"
  return message;
}

// "0xHHHH は<encoding>の文字ではありません": bytes that are no character of that encoding.
std::string NotTextMessage(std::string_view bytes, std::string_view encoding) {
  std::string message = "0x";
  for (char c : bytes) vcl::AppendHex2(message, static_cast<unsigned char>(c));
  message += " \x82\xCD";  // " は"
  message.append(encoding);
  message += "\x82\xCC\x95\xB6\x8E\x9A\x82\xC5\x82\xCD\x82\xA0\x82\xE8\x82\xDC\x82\xB9\x82\xF1";  // "の文字ではありません"
  return message;
}

// The offset of the first CR or LF, or npos: two memchr passes over the text, which outrun both a
// byte loop and find_first_of (that one calls memchr once per byte).
std::size_t FirstLineBreak(std::string_view text) {
  const char* const data = text.data();
  const auto* lf = static_cast<const char*>(std::memchr(data, '\n', text.size()));
  const std::size_t before = lf ? static_cast<std::size_t>(lf - data) : text.size();
  const auto* cr = static_cast<const char*>(std::memchr(data, '\r', before));
  if (cr) return static_cast<std::size_t>(cr - data);
  return lf ? before : std::string_view::npos;
}

}  // namespace

std::string LineConverter::BoxText(std::string message) {
  message = vcl::ErrorBoxText(message);  // the full stop the error box adds
  std::string out;
  TextFailure failure;
  if (codec_.FromCp932(message, out, failure)) return out;
  // The message names bytes of the input that are no text of the output encoding: those are
  // written as \xHH, the rest as text.
  out.clear();
  std::string piece;
  for (std::size_t i = 0; i < message.size();) {
    std::size_t length = convert::Cp932CharLength(std::string_view(message).substr(i));
    if (length == 0) length = 1;
    const std::string_view character = std::string_view(message).substr(i, length);
    if (codec_.FromCp932(character, piece, failure)) {
      out += piece;
    } else {
      for (char c : character) {
        char escaped[8];
        std::snprintf(escaped, sizeof escaped, "\\x%02X", static_cast<unsigned char>(c));
        out += escaped;
      }
    }
    i += length;
  }
  return out;
}

char* OutputBuffer::Enlarge(std::size_t n) {
  const std::size_t capacity = std::max(2 * capacity_, size_ + n);
  std::unique_ptr<char[]> data(new char[capacity]);
  if (size_ > 0) std::memcpy(data.get(), data_.get(), size_);
  data_ = std::move(data);
  capacity_ = capacity;
  return data_.get() + size_;
}

void OutputBuffer::Append(std::string_view bytes) {
  if (bytes.empty()) return;
  std::memcpy(Room(bytes.size()), bytes.data(), bytes.size());
  size_ += bytes.size();
}

const QuickTables* LineConverter::QuickTablesFor(Direction direction, TextCodec& codec) {
  const QuickTables* tables = codec.Quick();
  if (!tables) return nullptr;
  // A code list is ASCII, the same bytes in code page 932. A byte beyond ASCII is no digit and
  // no blank, and ends the quick path wherever it stands. The quick encoding reads UTF-8.
  if (direction == Direction::Decode) return codec.AsciiCompatible() ? tables : nullptr;
  return tables->codes ? tables : nullptr;
}

bool LineConverter::ConvertQuickly(std::string_view line, OutputBuffer& out) {
  if (!quick_) return false;
  const std::size_t written =
      direction_ == Direction::Decode ? QuickDecode(line, system_, *quick_, out.Room(2 * line.size() + 8))
                                      : QuickEncode(line, system_, *quick_, out.Room(3 * line.size() + 8));
  if (written == kNoQuickPath) return false;
  out.Grow(written);
  return true;
}

QuickLines LineConverter::ConvertLinesQuickly(std::string_view text, OutputBuffer& out) {
  if (!quick_) return {};
  const QuickLines done =
      direction_ == Direction::Decode ? QuickDecodeLines(text, system_, *quick_, out.Room(2 * text.size() + 16))
                                      : QuickEncodeLines(text, system_, *quick_, out.Room(3 * text.size() + 16));
  out.Grow(done.written);
  return done;
}

bool LineConverter::Convert(std::string_view line, std::string& out, LineError& error) {
  return direction_ == Direction::Decode ? Decode(line, out, error) : Encode(line, out, error);
}

bool LineConverter::Decode(std::string_view line, std::string& out, LineError& error) {
  // A code list is ASCII as a rule, the same bytes in every encoding quill reads.
  if (codec_.AsciiCompatible() && IsAscii(line)) return DecodeList(line, out, error);
  TextFailure failure;
  if (codec_.ToCp932(line, cp932_, failure)) return DecodeList(cp932_, out, error);
  // A failing token before the character comes first: the whole tokens before it are tried.
  TextFailure ignored;
  if (codec_.ToCp932(line.substr(0, failure.offset), cp932_, ignored)) {
    const std::size_t blank = cp932_.rfind(' ');
    if (blank != std::string::npos && !DecodeList(std::string_view(cp932_).substr(0, blank), out, error)) {
      return false;
    }
  }
  error.column = codec_.CountChars(line.substr(0, failure.offset)) + 1;
  error.message = BoxText(failure.code_point < 0
                              ? NotTextMessage(line.substr(failure.offset, failure.length), codec_.Name())
                              : NoCodeMessage({}, failure.code_point, kCp932Name));
  return false;
}

bool LineConverter::DecodeList(std::string_view list, std::string& out, LineError& error) {
  convert::ConvertCodeList(list, system_, conversion_);
  // A list too short to rewrite or decode gives no text, as in the window.
  const std::string_view text = conversion_.text;
  TextFailure failure;
  const bool text_ok = codec_.FromCp932(text, out, failure);
  // What of the text cannot be written, first: bytes that are no text of the output encoding
  // (but not a lead byte at the very end of a failed list, waiting for the trail byte that the
  // failing token did not give), or a line break, which would split the line.
  bool no_text = !text_ok;
  if (no_text && conversion_.Failed() && failure.offset + 1 == text.size() &&
      vcl::IsCp932LeadByte(text.back())) {
    no_text = false;
  }
  const std::size_t line_break = FirstLineBreak(text);
  const bool breaks = line_break != std::string_view::npos && (!no_text || line_break < failure.offset);
  if (!no_text && !breaks) {
    if (!conversion_.Failed()) return true;
    error.column = CountCp932Chars(list.substr(0, conversion_.error.position - 1)) + 1;
    error.message = BoxText(conversion_.error.message);
    return false;
  }
  const std::size_t at = breaks ? line_break : failure.offset;
  const std::size_t position = convert::TokenPositionOfTextByte(list, system_, at);
  error.column = CountCp932Chars(list.substr(0, position == 0 ? 0 : position - 1)) + 1;
  if (breaks) {
    // "0x0A は1行に書けない文字です"
    error.message = BoxText(std::string("0x") + (text[at] == '\n' ? "0A" : "0D") +
                            " \x82\xCD\x31\x8D\x73\x82\xC9\x8F\x91\x82\xAF\x82\xC8\x82\xA2\x95\xB6\x8E\x9A\x82\xC5\x82\xB7");
    return false;
  }
  const std::string_view bytes = text.substr(failure.offset, failure.length);
  error.message = BoxText(failure.code_point < 0 ? NotTextMessage(bytes, kCp932Name)
                                                 : NoCodeMessage(bytes, failure.code_point, codec_.Name()));
  return false;
}

bool LineConverter::Encode(std::string_view line, std::string& out, LineError& error) {
  TextFailure failure;
  if (codec_.ToCp932(line, cp932_, failure)) return EncodeText(cp932_, out, error);
  // A character before it that has no code in the system comes first.
  TextFailure ignored;
  if (codec_.ToCp932(line.substr(0, failure.offset), cp932_, ignored) && !EncodeText(cp932_, out, error)) {
    return false;
  }
  error.column = codec_.CountChars(line.substr(0, failure.offset)) + 1;
  error.message = BoxText(failure.code_point < 0
                              ? NotTextMessage(line.substr(failure.offset, failure.length), codec_.Name())
                              : NoCodeMessage({}, failure.code_point, SystemName(system_)));
  return false;
}

bool LineConverter::EncodeText(std::string_view text, std::string& out, LineError& error) {
  out.clear();
  TextFailure failure;
  if (codec_.IsCp932() && !CheckCp932(text, failure)) {
    // Bytes that are no code page 932 text; a character before them without a code comes first.
    if (!EncodeText(text.substr(0, failure.offset), out, error)) return false;
    out.clear();
    error.column = CountCp932Chars(text.substr(0, failure.offset)) + 1;
    error.message = BoxText(NotTextMessage(text.substr(failure.offset, failure.length), kCp932Name));
    return false;
  }
  const std::size_t bad = convert::EncodeCodeList(text, system_, out);
  if (bad == convert::kEncoded) return true;
  error.column = CountCp932Chars(text.substr(0, bad)) + 1;
  const std::size_t length = convert::Cp932CharLength(text.substr(bad));
  if (length == 0 && text[bad] != '\0') {
    error.message = BoxText(NotTextMessage(text.substr(bad, 1), kCp932Name));
  } else {
    // The zero byte decodes to nothing, and a double-byte character outside the code system's
    // rows has no code there.
    const std::string_view character = text.substr(bad, length == 0 ? 1 : length);
    const long code_point = length == 0 ? 0 : Cp932CodePoint(character);
    error.message = BoxText(NoCodeMessage(length == 0 ? std::string_view() : character, code_point,
                                          SystemName(system_)));
  }
  return false;
}

// Streaming -------------------------------------------------------------------------------

namespace {
constexpr std::size_t kBufferLimit = 1 << 16;
constexpr std::size_t kQuickRun = 1 << 13;
}

void LineStream::Begin(std::string name) {
  // The output buffer at its full size at once: growing it step by step would fault in fresh
  // pages at every step.
  buffer_.Room(kBufferLimit + 3 * kQuickRun + 16);
  name_ = std::move(name);
  line_number_ = 0;
  pending_.clear();
  at_start_ = reads_utf8_;
  start_.clear();
}

bool LineStream::Flush() {
  if (!buffer_.empty()) {
    if (!output_failed_ && !out_.Write(buffer_.View())) output_failed_ = true;
    buffer_.Clear();
  }
  return !output_failed_;
}

bool LineStream::Line(std::string_view line, bool crlf, bool try_quick) {
  ++line_number_;
  if (try_quick && converter_.ConvertQuickly(line, buffer_)) {
    // The lines the quick runs do not reach: lines longer than a run, lines split between two
    // reads, a last line without a line ending.
    char* const end = buffer_.Room(2);
    end[0] = crlf ? '\r' : '\n';
    end[1] = '\n';
    buffer_.Grow(crlf ? 2 : 1);
    return buffer_.size() < kBufferLimit || Flush();
  }
  LineError error;
  if (converter_.Convert(line, converted_, error)) {
    buffer_.Append(converted_);
  } else {
    failed_ = true;
    // Every earlier line is out before the message.
    if (!Flush()) return false;
    const std::string message = name_ + ":" + std::to_string(line_number_) + ":" +
                                std::to_string(error.column) + ": " + error.message + "\n";
    err_.Write(message);
    if (!keep_going_) return false;
  }
  buffer_.Append(crlf ? "\r\n" : "\n");
  if (buffer_.size() >= kBufferLimit) return Flush();
  return true;
}

namespace {
constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";
}

bool LineStream::Feed(std::string_view bytes) {
  if (at_start_ && !bytes.empty()) {
    if (start_.empty() && bytes.size() >= kByteOrderMark.size()) {
      at_start_ = false;
      if (bytes.substr(0, kByteOrderMark.size()) == kByteOrderMark) bytes.remove_prefix(kByteOrderMark.size());
    } else {
      // The input comes in pieces shorter than the mark: its first bytes wait until they tell.
      const std::size_t take = std::min(bytes.size(), kByteOrderMark.size() - start_.size());
      start_.append(bytes.substr(0, take));
      bytes.remove_prefix(take);
      if (start_.size() < kByteOrderMark.size() && kByteOrderMark.substr(0, start_.size()) == start_) return true;
      at_start_ = false;
      const std::string first = std::move(start_);
      start_.clear();
      if (first != kByteOrderMark && !FeedLines(first)) return false;
    }
  }
  return FeedLines(bytes);
}

bool LineStream::FeedLines(std::string_view bytes) {
  while (!bytes.empty()) {
    bool quick_tried = false;  // on the line that comes next, when it lies within the run
    if (pending_.empty()) {
      // As many whole lines as the quick path takes, in runs over a part of the input each (so
      // that the output buffer stays small: every fresh page of memory costs a fault); then the
      // next line the full way.
      quick_tried = true;
      QuickLines done;
      do {
        done = converter_.ConvertLinesQuickly(bytes.substr(0, kQuickRun), buffer_);
        line_number_ += done.lines;
        bytes.remove_prefix(done.read);
        if (buffer_.size() >= kBufferLimit && !Flush()) return false;
      } while (done.lines > 0 && bytes.size() > 0);
      if (bytes.empty()) break;
    }
    const std::size_t newline = bytes.find('\n');
    if (newline == std::string_view::npos) {
      pending_.append(bytes);
      return true;
    }
    std::string_view line = bytes.substr(0, newline);
    bytes.remove_prefix(newline + 1);
    if (!pending_.empty()) {
      pending_.append(line);
      line = pending_;
    }
    const bool crlf = !line.empty() && line.back() == '\r';
    if (crlf) line.remove_suffix(1);
    const bool go_on = Line(line, crlf, !(quick_tried && newline < kQuickRun));
    pending_.clear();
    if (!go_on) return false;
  }
  return true;
}

bool LineStream::End() {
  if (at_start_) {
    // An input shorter than the mark, which began as it does.
    at_start_ = false;
    const std::string first = std::move(start_);
    start_.clear();
    if (!FeedLines(first)) return false;
  }
  if (pending_.empty()) return true;
  const std::string line = std::move(pending_);
  pending_.clear();
  return Line(line, false, true);
}

bool FileOutput::Write(std::string_view bytes) {
  return std::fwrite(bytes.data(), 1, bytes.size(), file_) == bytes.size() && std::fflush(file_) == 0;
}

namespace {
// A one-line message of quill itself, on standard error.
void Message(Output& err, const char* format, const char* a, const char* b = "") {
  char line[1024];
  std::snprintf(line, sizeof line, format, a, b);
  err.Write(line);
}
}  // namespace

int Run(const Options& options, TextCodec& codec, std::FILE* in, Output& out, Output& err) {
  LineStream stream(options, codec, out, err);
  std::vector<std::string> files = options.files;
  if (files.empty()) files.emplace_back("-");
  // Read in pieces of 64 KB, into memory that is not cleared first.
  const std::size_t chunk_size = 1 << 16;
  const std::unique_ptr<char[]> chunk(new char[chunk_size]);
  for (const std::string& name : files) {
    const bool is_in = name == "-";
    std::FILE* file = is_in ? in : std::fopen(name.c_str(), "rb");
    if (!file) {
      const int error = errno;
      stream.Flush();
      Message(err, "quill: %s: %s\n", name.c_str(), std::strerror(error));
      return kExitUsage;
    }
    stream.Begin(name);
    bool go_on = true;
    for (;;) {
      const std::size_t n = std::fread(chunk.get(), 1, chunk_size, file);
      if (n > 0 && !stream.Feed(std::string_view(chunk.get(), n))) {
        go_on = false;
        break;
      }
      if (n < chunk_size) break;
    }
    const bool read_failed = go_on && std::ferror(file);
    const int read_error = errno;
    if (go_on && !read_failed) go_on = stream.End();
    if (!is_in) std::fclose(file);
    if (read_failed) {
      stream.Flush();
      Message(err, "quill: %s: %s\n", name.c_str(), std::strerror(read_error));
      return kExitUsage;
    }
    if (!go_on) break;
  }
  if (!stream.Flush() || stream.OutputFailed()) {
    Message(err, "quill: %s\n", "cannot write the output");
    return kExitUsage;
  }
  return stream.AnyFailed() ? kExitConversionFailed : kExitOk;
}

}  // namespace quill
