#include "QuillMessages.h"

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "AnsiString.h"
#include "ErrorText.h"
#include "Version.h"

namespace quill {

const char kUsage[] =
    "usage: quill decode [-f sjis|jis|fanuc] [--form list|dump|auto] [--swap] [--verbose] [-k]\n"
    "                    [--cp932|--utf8] [FILE...]\n"
    "       quill encode [-t sjis|jis|fanuc] [--form list|hex|c|escape|url] [--swap] [-k]\n"
    "                    [--cp932|--utf8] [FILE...]\n"
    "       quill show [--tsv] [--cp932|--utf8] [TEXT...]\n"
    "       quill show -f sjis|jis|fanuc [--tsv] [--cp932|--utf8] [CODE...]\n"
    "       quill -h | --help | --version\n"
    "\n"
    "decode  each line a code list (Shift-JIS codes by default), each output line its text;\n"
    "        or a hexadecimal dump of bytes (xxd, hexdump -C, od, C arrays, \\x and % escapes)\n"
    "encode  each line a text, each output line its code list (Shift-JIS codes by default)\n"
    "show    each character of the texts (or of the codes) a line: its Unicode code point,\n"
    "        Shift-JIS, JIS and FANUC codes, row-cell, kind and twin codes\n"
    "\n"
    "  -f, --from SYSTEM   the code system of the lists to decode, or of the codes to show:\n"
    "                      sjis, jis or fanuc\n"
    "  -t, --to SYSTEM     the code system of the lists to write: sjis, jis or fanuc\n"
    "      --form FORM     decode: list (each line a code list, read as the window reads it),\n"
    "                      dump (the whole input one dump of bytes) or auto (a dump where the\n"
    "                      first line that is not blank is plainly one, else lists; the default);\n"
    "                      encode: list (the default), hex (one run of pairs), c (0x82, 0xA0),\n"
    "                      escape (\\x82\\xA0) or url (%82%A0)\n"
    "      --swap          the two bytes of every 16-bit word of a dump swapped (PLC registers)\n"
    "      --verbose       decode: tell on standard error whether each input is read as a dump\n"
    "  -k, --keep-going    convert every line; a failing line gives an empty line\n"
    "      --tsv           show tab-separated fields, without the alignment\n"
    "      --cp932         text in and out is code page 932 bytes\n"
    "      --utf8          text in and out is UTF-8\n"
    "\n"
    "With no FILE, or FILE -, the lines come from standard input, as do show's texts or codes\n"
    "when none is given. Text is UTF-8 by default on Linux and in the console's code page on\n"
    "Windows. Errors go to standard error as FILE:LINE:COLUMN: TOKEN: message; show lists a\n"
    "character or code that has none as a line with the reason. Exit status 0 when every line\n"
    "converted, 1 when one failed, 2 for a usage error, a file that cannot be read, an input\n"
    "that is the output (or standard error) itself, an output that cannot be written, or\n"
    "memory that runs out.\n";

const char kVersion[] = "quill (Quillamor) " QUILLAMOR_VERSION_TEXT "\n";

namespace {
std::string UsageError(std::string message) {
  return "quill: " + std::move(message) + " (quill --help shows the usage)";
}
std::string Quoted(std::string_view text) {
  std::string quoted(1, '\'');
  quoted += PrintableName(text);
  quoted += '\'';
  return quoted;
}
}  // namespace

std::string PrintableName(std::string_view name) {
#ifdef _WIN32
  return lines::Printable(name);
#else
  return lines::Printable(name, lines::TextForm::Utf8);
#endif
}

std::string NoCommandError() { return UsageError("no command"); }
std::string TakesNoArgumentsError(std::string_view option) {
  return UsageError(PrintableName(option) + " takes no arguments");
}
std::string UnknownCommandError(std::string_view command) { return UsageError("unknown command " + Quoted(command)); }
std::string NeedsSystemError(std::string_view option) {
  return UsageError(PrintableName(option) + " needs sjis, jis or fanuc");
}
std::string UnknownSystemError(std::string_view name) {
  return UsageError("unknown code system " + Quoted(name) + " (sjis, jis or fanuc)");
}
std::string TextChoicesExcludeError() { return UsageError("--cp932 and --utf8 exclude each other"); }
std::string UnknownOptionError(std::string_view option) { return UsageError("unknown option " + Quoted(option)); }
std::string NeedsFormError(std::string_view option, bool decode) {
  return UsageError(PrintableName(option) +
                    (decode ? " needs list, dump or auto" : " needs list, hex, c, escape or url"));
}
std::string UnknownFormError(std::string_view name, bool decode) {
  return UsageError("unknown form " + Quoted(name) +
                    (decode ? " (list, dump or auto)" : " (list, hex, c, escape or url)"));
}
std::string FormReadNote(std::string_view name, bool dump) {
  return "quill: " + PrintableName(name) +
         (dump ? ": read as a dump (--form dump)\n" : ": read as code lists (--form list)\n");
}
std::string NoSuchKernelError(std::string_view name) {
  return "quill: QUILLAMOR_KERNEL=" + PrintableName(name) + ": no such kernel on this processor";
}

std::string FileError(std::string_view name, int error_number) {
  return "quill: " + PrintableName(name) + ": " + std::strerror(error_number) + "\n";
}
std::string OutputError() { return "quill: cannot write the output\n"; }
std::string InputIsOutputError(std::string_view name) {
  return "quill: " + PrintableName(name) + ": input file is output file\n";
}
std::string OutOfMemoryError(std::string_view name, std::size_t line) {
  return "quill: " + PrintableName(name) + ":" + std::to_string(line) + ": " + std::strerror(ENOMEM) + "\n";
}

}  // namespace quill
