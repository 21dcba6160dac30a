// quill's command line:
//
//   quill decode [-f sjis|jis|fanuc] [--form list|dump|auto] [--swap] [--verbose] [-k]
//                [--cp932|--utf8] [FILE...]                            code lists or dumps in, text out
//   quill encode [-t sjis|jis|fanuc] [--form list|hex|c|escape|url] [--swap] [-k]
//                [--cp932|--utf8] [FILE...]                            text in, code lists or dumps out
//   quill show [--tsv] [--cp932|--utf8] [TEXT...]                       what each character is
//   quill show -f sjis|jis|fanuc [--tsv] [--cp932|--utf8] [CODE...]     the same for codes
//   quill --help | --version
#pragma once

#include <string>
#include <vector>

#include "Conversion.h"
#include "Dump.h"
#include "fast/FastPath.h"

namespace quill {

using convert::Direction;
enum class TextChoice { Default, Cp932, Utf8 };

struct Options {
  Direction direction = Direction::Decode;
  convert::ListSystem system = convert::ListSystem::ShiftJis;
  bool keep_going = false;
  // decode: how the input is read (auto by default); encode: how the codes are written.
  lines::HexForm form = lines::HexForm::Auto;
  lines::WriteForm write_form = lines::WriteForm::List;
  bool swap = false;     // the bytes of every 16-bit word of a dump swapped
  bool verbose = false;  // decode: the form read told on standard error for every input
  TextChoice text = TextChoice::Default;
  std::vector<std::string> files;  // none: standard input; "-" is standard input too
  // show: its texts or codes (none: standard input), whether they are codes of `system` (-f),
  // and whether the listing is tab-separated.
  std::vector<std::string> operands;
  bool codes = false;
  bool tsv = false;
};

enum class Command { Run, Show, Help, Version, UsageError };

struct Parsed {
  Command command = Command::UsageError;
  Options options;
  std::string error;  // for UsageError: one line, without the line ending
};

// The command and its options. The code system takes its value as getopt does: -f jis, -fjis,
// --from jis, --from=jis (-t and --to for encode); --form takes its value the same ways. "--" ends the options; "-" is
// a file.
Parsed ParseArguments(int argc, const char* const* argv);

}  // namespace quill
