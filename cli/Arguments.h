// quill's command line:
//
//   quill decode [-f sjis|jis|fanuc] [--form list|dump|auto] [--swap] [--verbose] [-k]
//                [--cp932|--utf8] [FILE...]                            code lists or dumps in, text out
//   quill encode [-t sjis|jis|fanuc] [--form list|hex|c|escape|url] [--swap] [-k] [-j]
//                [--cp932|--utf8] [FILE...]                            text in, code lists or dumps out
//   quill show [--tsv] [--columns LIST] [--cp932|--utf8] [TEXT...]      what each character is
//   quill show -f KIND [--tsv] [--columns LIST] [--cp932|--utf8] [CODE...]   the same for codes:
//              KIND sjis, jis, fanuc, kuten, unicode, euc or utf8
//   quill --help | --version
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "CharacterRow.h"
#include "Conversion.h"
#include "Messages.h"
#include "Dump.h"
#include "fast/FastPath.h"

namespace quill {

// The columns of quill show, in the order of its default listing.
enum class ShowColumn : std::uint8_t {
  Char,
  Unicode,
  ShiftJis,
  Jis,
  Fanuc,
  RowCell,
  Kind,
  EucJp,
  Utf8,
  Utf16,
  Strokes,
  Radical,
  Name,
  Meaning,
  Readings,
  Notes,
};
inline constexpr std::size_t kShowColumns = 16;
// The names --columns knows them by, in the order of ShowColumn.
inline constexpr const char* kShowColumnNames[kShowColumns] = {
    "char", "unicode", "sjis",    "jis",     "fanuc", "kuten",   "kind",    "euc",
    "utf8", "utf16",   "strokes", "radical", "name",  "meaning", "reading", "notes"};

using convert::Direction;
enum class TextChoice { Default, Cp932, Utf8 };

struct Options {
  Direction direction = Direction::Decode;
  convert::ListSystem system = convert::ListSystem::ShiftJis;
  bool keep_going = false;
  // encode: each character without a code written as its Japanese form where that has one (-j).
  bool japanese_forms = false;
  // decode: how the input is read (auto by default); encode: how the codes are written.
  lines::HexForm form = lines::HexForm::Auto;
  lines::WriteForm write_form = lines::WriteForm::List;
  bool swap = false;     // the bytes of every 16-bit word of a dump swapped
  bool verbose = false;  // decode: the form read told on standard error for every input
  TextChoice text = TextChoice::Default;
  std::vector<std::string> files;  // none: standard input; "-" is standard input too
  // show: its texts or codes (none: standard input), whether they are codes (-f) and of which
  // kind, whether the listing is tab-separated, and its columns (--columns; empty for all, in
  // their order).
  std::vector<std::string> operands;
  bool codes = false;
  lines::AskedKind asked = lines::AskedKind::ShiftJis;
  bool tsv = false;
  // The language of the messages of the lines that fail (the locale's: cli/main.cpp).
  lines::Language language = lines::Language::English;
  std::vector<ShowColumn> columns;
};

enum class Command { Run, Show, Help, Version, UsageError };

struct Parsed {
  Command command = Command::UsageError;
  Options options;
  std::string error;  // for UsageError: one line, without the line ending
};

// The command and its options. The code system takes its value as getopt does: -f jis, -fjis,
// --from jis, --from=jis (-t and --to for encode; show's -f takes the kinds of lines::AskedKind
// by the names sjis, jis, fanuc, kuten, unicode, euc, utf8); so do --form and --columns, a list of
// kShowColumnNames between commas. "--" ends the options; "-" is a file.
Parsed ParseArguments(int argc, const char* const* argv);

}  // namespace quill
