// quill's command line:
//
//   quill decode [-f sjis|jis|fanuc] [-k] [--cp932|--utf8] [FILE...]   code lists in, text out
//   quill encode [-t sjis|jis|fanuc] [-k] [-j] [--cp932|--utf8] [FILE...]   text in, code lists out
//   quill show [--tsv] [--cp932|--utf8] [TEXT...]                       what each character is
//   quill show -f sjis|jis|fanuc [--tsv] [--cp932|--utf8] [CODE...]     the same for codes
//   quill --help | --version
#pragma once

#include <string>
#include <vector>

#include "Conversion.h"
#include "fast/FastPath.h"

namespace quill {

using convert::Direction;
enum class TextChoice { Default, Cp932, Utf8 };

struct Options {
  Direction direction = Direction::Decode;
  convert::ListSystem system = convert::ListSystem::ShiftJis;
  bool keep_going = false;
  // encode: each character without a code written as its Japanese form where that has one (-j).
  bool japanese_forms = false;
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
// --from jis, --from=jis (-t and --to for encode). "--" ends the options; "-" is a file.
Parsed ParseArguments(int argc, const char* const* argv);

}  // namespace quill
