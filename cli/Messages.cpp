/*
 * Builds every text quill writes besides the converted lines. Usage errors go through UsageError,
 * which adds the "quill: " prefix and the help hint but no line ending. File, output and memory
 * errors end with their own newline, and any file name in them passes through Printable. The
 * messages of a failing line are assembled as code page 932 bytes. BoxText then turns such a
 * message into a codec's output encoding, falling back to one character at a time so that
 * unencodable bytes become \xHH escapes rather than losing the whole message.
 */
#include "Messages.h"

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "AnsiString.h"
#include "ErrorText.h"
#include "Version.h"

namespace quill {

using convert::ListSystem;

const char kUsage[] =
    "usage: quill decode [-f sjis|jis|fanuc] [-k] [--cp932|--utf8] [FILE...]\n"
    "       quill encode [-t sjis|jis|fanuc] [-k] [--cp932|--utf8] [FILE...]\n"
    "       quill show [--tsv] [--cp932|--utf8] [TEXT...]\n"
    "       quill show -f sjis|jis|fanuc [--tsv] [--cp932|--utf8] [CODE...]\n"
    "       quill --help | --version\n"
    "\n"
    "decode  each line a code list (Shift-JIS codes by default), each output line its text\n"
    "encode  each line a text, each output line its code list (Shift-JIS codes by default)\n"
    "show    each character of the texts (or of the codes) a line: its Unicode code point,\n"
    "        Shift-JIS, JIS and FANUC codes, row-cell, kind and twin codes\n"
    "\n"
    "  -f, --from SYSTEM   the code system of the lists to decode, or of the codes to show:\n"
    "                      sjis, jis or fanuc\n"
    "  -t, --to SYSTEM     the code system of the lists to write: sjis, jis or fanuc\n"
    "  -k, --keep-going    convert every line; a failing line gives an empty line\n"
    "      --tsv           show tab-separated fields, without the alignment\n"
    "      --cp932         text in and out is code page 932 bytes\n"
    "      --utf8          text in and out is UTF-8\n"
    "\n"
    "With no FILE, or FILE -, the lines come from standard input, as do show's texts or codes\n"
    "when none is given. Text is UTF-8 by default on Linux and in the console's code page on\n"
    "Windows. Errors go to standard error as FILE:LINE:COLUMN: message; show lists a\n"
    "character or code that has none as a line with the reason. Exit status 0 when every line\n"
    "converted, 1 when one failed, 2 for a usage error or an unreadable file.\n";

const char kVersion[] = "quill (Quillamor) " QUILLAMOR_VERSION_TEXT "\n";

namespace {
std::string UsageError(std::string message) {
  // For example, UnknownCommandError("frob") yields "quill: unknown command 'frob' (quill --help
  // shows the usage)".
  return "quill: " + std::move(message) + " (quill --help shows the usage)";
}
std::string Quoted(std::string_view text) {
  std::string quoted;
  // Two extra bytes for the surrounding quotes, so the appends need no reallocation.
  quoted.reserve(text.size() + 2);
  quoted.append(1, '\'').append(text).append(1, '\'');
  return quoted;
}
}  // namespace

std::string NoCommandError() { return UsageError("no command"); }
std::string TakesNoArgumentsError(std::string_view option) {
  return UsageError(std::string(option) + " takes no arguments");
}
std::string UnknownCommandError(std::string_view command) { return UsageError("unknown command " + Quoted(command)); }
std::string NeedsSystemError(std::string_view option) {
  return UsageError(std::string(option) + " needs sjis, jis or fanuc");
}
std::string UnknownSystemError(std::string_view name) {
  return UsageError("unknown code system " + Quoted(name) + " (sjis, jis or fanuc)");
}
std::string TextChoicesExcludeError() { return UsageError("--cp932 and --utf8 exclude each other"); }
std::string UnknownOptionError(std::string_view option) { return UsageError("unknown option " + Quoted(option)); }

std::string FileError(std::string_view name, int error_number) {
  // error_number is an errno value, rendered through strerror, so the caller must pass the value
  // saved right after the failing call.
  return "quill: " + Printable(name) + ": " + std::strerror(error_number) + "\n";
}
std::string OutputError() { return "quill: cannot write the output\n"; }
std::string InputIsOutputError(std::string_view name) {
  return "quill: " + Printable(name) + ": input file is output file\n";
}
std::string OutOfMemoryError(std::string_view name, std::size_t line) {
  return "quill: " + Printable(name) + ":" + std::to_string(line) + ": " + std::strerror(ENOMEM) + "\n";
}

std::string Printable(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (const char c : text) {
    const auto byte = static_cast<unsigned char>(c);
    // Bytes 0x80-0xFF are kept as they are, so the bytes of multi-byte characters pass through
    // unchanged.
    if (byte >= 0x20 && byte != 0x7F) {
      out += c;
    } else if (c == '\t') {
      out += "\\t";
    } else if (c == '\n') {
      out += "\\n";
    } else if (c == '\r') {
      out += "\\r";
    } else {
      char escaped[8];
      // "\xHH" takes four characters plus the terminator, which fits in eight; byte 0x1B becomes
      // "\x1B".
      std::snprintf(escaped, sizeof escaped, "\\x%02X", byte);
      out += escaped;
    }
  }
  return out;
}

// The texts below are code page 932, spelled out as bytes so that they do not depend on the
// compiler's execution character set.

const char* SystemName(ListSystem system) {
  // There is no default case: ShiftJis, or any value not listed, falls through to the Shift-JIS
  // name after the switch.
  switch (system) {
    case ListSystem::Jis:  // "JISコード"
      return "\x4A\x49\x53\x83\x52\x81\x5B\x83\x68";
    case ListSystem::Fanuc:  // "ファナックコード"
      return "\x83\x74\x83\x40\x83\x69\x83\x62\x83\x4E\x83\x52\x81\x5B\x83\x68";
    case ListSystem::ShiftJis: break;
  }
  // "シフトJISコード"
  return "\x83\x56\x83\x74\x83\x67\x4A\x49\x53\x83\x52\x81\x5B\x83\x68";
}

std::string NoCodeMessage(std::string_view shown, long code_point, std::string_view where) {
  char number[24];
  // A negative code point prints as U+0000. %04lX pads to at least four upper-case digits, so
  // 0x3042 gives "U+3042" and 0x1F600 gives "U+1F600".
  std::snprintf(number, sizeof number, "U+%04lX", code_point < 0 ? 0L : code_point);
  // With shown empty, the message starts with the bare number and has no quotes or parentheses.
  std::string message = shown.empty() ? std::string(number) : Quoted(shown) + " (" + number + ")";
  message += " \x82\xCD";  // " は"
  message.append(where);
  message += "\x82\xC9\x82\xC8\x82\xA2\x95\xB6\x8E\x9A\x82\xC5\x82\xB7";  // "にない文字です"
  return message;
}

std::string NotTextMessage(std::string_view bytes, std::string_view encoding) {
  std::string message = "0x";
  // One "0x" prefix, then each byte of bytes in order.
  for (char c : bytes) vcl::AppendHex2(message, static_cast<unsigned char>(c));
  message += " \x82\xCD";  // " は"
  message.append(encoding);
  message +=
      "\x82\xCC\x95\xB6\x8E\x9A\x82\xC5\x82\xCD\x82\xA0\x82\xE8\x82\xDC\x82\xB9\x82\xF1";  // "の文字ではありません"
  return message;
}

// Any character other than '\n' is reported as 0D.
std::string LineBreakMessage(char line_break) {
  // " は1行に書けない文字です"
  return std::string("0x") + (line_break == '\n' ? "0A" : "0D") +
         " \x82\xCD\x31\x8D\x73\x82\xC9\x8F\x91\x82\xAF\x82\xC8\x82\xA2\x95\xB6\x8E\x9A\x82\xC5\x82\xB7";
}

std::string BoxText(codepage::TextCodec& codec, std::string message) {
  message = vcl::ErrorBoxText(message);  // the full stop the error box adds
  std::string out;
  codepage::TextFailure failure;
  // Fast path: when the whole message converts at once, that result is returned unchanged.
  if (codec.FromCp932(message, out, failure)) return out;
  // Clearing out ensures nothing from the failed whole-message attempt remains before the rebuild.
  out.clear();
  std::string piece;
  for (std::size_t i = 0; i < message.size();) {
    std::size_t length = vcl::Cp932CharLength(std::string_view(message).substr(i));
    // A length of 0 is treated as one byte so the loop always advances; a stray byte is then tried
    // alone and escaped if the codec rejects it.
    if (length == 0) length = 1;
    const std::string_view character = std::string_view(message).substr(i, length);
    if (codec.FromCp932(character, piece, failure)) {
      out += piece;
    } else {
      // Every byte of a rejected character is escaped, so a two-byte character that fails yields
      // two \xHH escapes.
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

}  // namespace quill
