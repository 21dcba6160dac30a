// quill's line handling: arguments, one output line per input line, the error lines and the
// exit statuses, in UTF-8 and in raw code page 932.
#include <gtest/gtest.h>

#ifdef _WIN32
#include <process.h>
// Windows names the process-number function _getpid, so TestFile can call getpid on every
// platform.
#define getpid _getpid
#else
#include <unistd.h>
#endif

#include <cstdio>
#include <random>
#include <string>
#include <vector>

#include "Quill.h"
#include "QuillStream.h"

using convert::ListSystem;
using quill::Direction;
using quill::TextChoice;

namespace {

// UTF-8 bytes (the tests' own literals are code page 932).
std::string U8(const char8_t* s) { return reinterpret_cast<const char*>(s); }

using quill_test::MemoryOutput;

// Code page 932 is chosen only for Cp932. Any other TextChoice value gets the UTF-8 codec, which
// reads the input and writes the output.
std::unique_ptr<codepage::TextCodec> CodecOf(TextChoice text) {
  return text == TextChoice::Cp932 ? codepage::MakeCp932Codec() : codepage::MakeUtf8Codec();
}

// One line-handling case holds the options it runs with, the raw input bytes, and the exact
// standard output, standard error and status expected. The instantiation's name generator turns
// name into the test's name, so each name must be unique and a valid identifier.
struct QuillCase {
  const char* name;
  Direction direction;
  ListSystem system;
  TextChoice text;
  bool keep_going;
  std::string input;
  std::string out;
  std::string err;
  int status;
};

// Lets gtest print a case by its name instead of dumping its fields.
std::ostream& operator<<(std::ostream& os, const QuillCase& c) { return os << c.name; }

// The status is derived from the stream's failed flag: 1 when any line failed and 0 otherwise,
// which are the only two statuses the cases expect.
struct Result {
  std::string out, err;
  int status;
};

// Feeds `input` in pieces of `chunk` bytes, as a file of that name.
Result RunLines(const QuillCase& c, std::size_t chunk) {
  // Fields not set below keep their defaults from quill::Options.
  quill::Options options;
  // Every expected error text is written in that language, so the messages must be chosen before
  // streaming starts.
  options.language = lines::Language::Japanese;  // the window's messages
  options.direction = c.direction;
  options.system = c.system;
  options.keep_going = c.keep_going;
  // The codec is passed on by reference and stays alive in this local until StreamLines has
  // returned.
  const auto codec = CodecOf(c.text);
  // "in.txt" is the name that begins every expected error line, as in "in.txt:2:4: …".
  const quill_test::Streamed streamed = quill_test::StreamLines(options, *codec, c.input, chunk, "in.txt");
  // Maps the failed flag onto the 0/1 status that the cases list.
  return {streamed.out, streamed.err, streamed.failed ? 1 : 0};
}

// A parameterized fixture; each QuillCase value runs the test body once.
class QuillCases : public ::testing::TestWithParam<QuillCase> {};

// Runs each case twice and compares all three results each time.
TEST_P(QuillCases, OutputErrorsAndStatus) {
  const QuillCase& c = GetParam();
  // Whole, and a byte at a time: the line handling must not depend on where reads end.
  for (std::size_t chunk : {c.input.size() + 1, std::size_t{1}}) {
    // A chunk of input.size()+1 is larger than the input, so the whole input arrives in one piece.
    // For an empty input both chunks are 1, and the two runs are the same.
    const Result r = RunLines(c, chunk);
    // The chunk size printed with a mismatch tells which of the two runs differed.
    EXPECT_EQ(r.out, c.out) << "chunk " << chunk;
    EXPECT_EQ(r.err, c.err) << "chunk " << chunk;
    EXPECT_EQ(r.status, c.status) << "chunk " << chunk;
  }
}

// One-letter aliases keep each case on a single line of the table below.
constexpr auto D = Direction::Decode;
constexpr auto E = Direction::Encode;
constexpr auto S = ListSystem::ShiftJis;
constexpr auto J = ListSystem::Jis;
constexpr auto F = ListSystem::Fanuc;
constexpr auto kUtf8 = TextChoice::Utf8;
constexpr auto kCp932 = TextChoice::Cp932;

// An example of how a column is counted, from decode_rewrite_error_column: in " 2422 GG22\r\n" the
// space is column 1, 2422 takes columns 2 to 5 and the second space column 6, so GG22 is reported
// at 1:7. With keep_going, a failing line still writes an empty output line. So
// decode_keep_going's four input lines give "A\n\nB\n\n", and the status is 1.
INSTANTIATE_TEST_SUITE_P(
    Lines, QuillCases,
    ::testing::Values(
        QuillCase{"decode_sjis", D, S, kUtf8, false, "82A0 41\n", U8(u8"あA\n"), "", 0},
        QuillCase{"decode_crlf_kept", D, S, kUtf8, false, "82A0\r\n41\r\n", U8(u8"あ\r\nA\r\n"), "", 0},
        QuillCase{"decode_empty_line_and_no_last_newline", D, S, kUtf8, false, "\n41", "\nA\n", "", 0},
        QuillCase{"decode_too_short_gives_empty_line", D, J, kUtf8, false, "4\n2422\n", U8(u8"\nあ\n"), "", 0},
        QuillCase{"decode_jis", D, J, kUtf8, false, "2422 2424 41\n", U8(u8"あいA\n"), "", 0},
        QuillCase{"decode_fanuc", D, F, kUtf8, false, "6422 6424\n", U8(u8"あい\n"), "", 0},
        QuillCase{"decode_stops_at_first_error", D, S, kUtf8, false, "41\n41 G1\n42\n", "A\n",
                  U8(u8"in.txt:2:4: G1: '0xG1' は整数ではありません.\n"), 1},
        QuillCase{"decode_keep_going", D, S, kUtf8, true, "41\n41 G1\n42\n4G\n", "A\n\nB\n\n",
                  U8(u8"in.txt:2:4: G1: '0xG1' は整数ではありません.\nin.txt:4:1: 4G: '0x4G' は整数ではありません.\n"), 1},
        QuillCase{"decode_rewrite_error_column", D, J, kUtf8, false, " 2422 GG22\r\n", "",
                  U8(u8"in.txt:1:7: GG22: '0xGG' は整数ではありません.\n"), 1},
        QuillCase{"decode_lone_lead_byte_in_utf8", D, S, kUtf8, false, "41 82\n", "",
                  U8(u8"in.txt:1:4: 82: 0x82 はコードページ932の文字ではありません.\n"), 1},
        QuillCase{"decode_0x80_in_utf8", D, S, kUtf8, false, "41\n80 41\n", "A\n",
                  U8(u8"in.txt:2:1: 80: 0x80 はコードページ932の文字ではありません.\n"), 1},
        QuillCase{"decode_lone_lead_byte_in_cp932", D, S, kCp932, false, "41 82\n", "A\x82\n", "", 0},
        QuillCase{"decode_error_in_cp932", D, F, kCp932, false, "6422 G\n", "",
                  "in.txt:1:6: G: '0xG' は整数ではありません.\n", 1},
        // Control bytes of the input that a message shows are escapes, never the bytes: a CR
        // would send the terminal's cursor back over the message, an ESC start a sequence.
        QuillCase{"decode_cr_in_message_escaped", D, S, kUtf8, false, "41\r42\n", "",
                  U8(u8"in.txt:1:1: 41\\r42: '0x\\r4' は整数ではありません.\n"), 1},
        QuillCase{"decode_esc_in_message_escaped", D, S, kCp932, true, "41\x1B[31m 42\n43\n", "\nC\n",
                  "in.txt:1:1: 41\\x1B[31m: '0x\\x1B[' は整数ではありません.\n", 1},
        QuillCase{"decode_zero_tab_and_delete_in_message_escaped", D, S, kUtf8, true,
                  std::string("4\0 41\n82A0 \t1\n1\x7F 41\n", 20), "\n\n\n",
                  U8(u8"in.txt:1:1: 4\\x00: '0x4\\x00' は整数ではありません.\nin.txt:2:6: \\t1: '0x\\t1' は整数ではありません.\n"
                     u8"in.txt:3:1: 1\\x7F: '0x1\\x7F' は整数ではありません.\n"), 1},
        QuillCase{"decode_broken_piece_escaped", D, S, kUtf8, false, U8(u8"1あ\n"), "",
                  U8(u8"in.txt:1:1: 1あ: '0x1\\x82' は整数ではありません.\n"), 1},
        QuillCase{"decode_list_with_no_cp932_character", D, S, kUtf8, false, U8(u8"41 😀\n"), "",
                  U8(u8"in.txt:1:4: 😀: U+1F600 はコードページ932にない文字です.\n"), 1},
        QuillCase{"decode_earlier_token_error_first", D, J, kUtf8, false, U8(u8"GG22 2422 😀\n"), "",
                  U8(u8"in.txt:1:1: GG22: '0xGG' は整数ではありません.\n"), 1},
        QuillCase{"decode_earlier_broken_byte_first", D, S, kUtf8, false, "41 80 G1\n", "",
                  U8(u8"in.txt:1:4: 80: 0x80 はコードページ932の文字ではありません.\n"), 1},
        QuillCase{"decode_lead_byte_then_error", D, S, kUtf8, false, "82 G1\n", "",
                  U8(u8"in.txt:1:4: G1: '0xG1' は整数ではありません.\n"), 1},
        QuillCase{"decode_line_break_refused", D, J, kCp932, true, "41 0A\n0D 42\n42\n", "\n\nB\n",
                  "in.txt:1:4: 0A: 0x0A は1行に書けない文字です.\nin.txt:2:1: 0D: 0x0D は1行に書けない文字です.\n", 1},
        QuillCase{"encode_first_failing_character", E, J, kUtf8, false, U8(u8"あⅰ😀\n"), "",
                  U8(u8"in.txt:1:2: ⅰ: 'ⅰ' (U+2170) はJISコードにない文字です.\n"), 1},
        QuillCase{"encode_one_way_substitute_refused", E, S, kUtf8, false, U8(u8"a¥\n"), "",
                  U8(u8"in.txt:1:2: ¥: U+00A5 はシフトJISコードにない文字です.\n"), 1},
        QuillCase{"encode_sjis", E, S, kUtf8, false, U8(u8"あA\n\n"), "82A0 41\n\n", "", 0},
        QuillCase{"encode_jis", E, J, kUtf8, false, U8(u8"あいA\r\n"), "2422 2424 41\r\n", "", 0},
        QuillCase{"encode_fanuc", E, F, kUtf8, false, U8(u8"あい ｱ"), "6422 6424 20 B1\n", "", 0},
        QuillCase{"encode_ibm_extension_not_in_jis", E, J, kUtf8, false, U8(u8"Aⅰ\n"), "",
                  U8(u8"in.txt:1:2: ⅰ: 'ⅰ' (U+2170) はJISコードにない文字です.\n"), 1},
        QuillCase{"encode_emoji", E, S, kUtf8, true, U8(u8"a😀\nb\n"), "\n62\n",
                  U8(u8"in.txt:1:2: 😀: U+1F600 はシフトJISコードにない文字です.\n"), 1},
        QuillCase{"encode_broken_utf8", E, F, kUtf8, false, "a\xFF\n", "",
                  U8(u8"in.txt:1:2: \xFF: 0xFF はUTF-8の文字ではありません.\n"), 1},
        QuillCase{"encode_zero_byte", E, S, kUtf8, false, std::string("a\0\n", 3), "",
                  U8(u8"in.txt:1:2: \\x00: U+0000 はシフトJISコードにない文字です.\n"), 1},
        QuillCase{"encode_cp932", E, J, kCp932, false, "\x82\xA0" "A\n", "2422 41\n", "", 0},
        QuillCase{"encode_cp932_unassigned", E, S, kCp932, false, "A\x81\xAD\n", "",
                  "in.txt:1:2: \x81\xAD: 0x81AD はコードページ932の文字ではありません.\n", 1},
        QuillCase{"encode_cp932_0x80", E, S, kCp932, false, "\x80\n", "",
                  "in.txt:1:1: \x80: 0x80 はコードページ932の文字ではありません.\n", 1},
        QuillCase{"encode_cp932_earlier_character_first", E, J, kCp932, false, "\xFA\x40\x81\xAD\n", "",
                  "in.txt:1:1: \xFA@: 'ⅰ' (U+2170) はJISコードにない文字です.\n", 1},
        // The JIS forms of seven characters are encoded as their Windows twins in every code
        // system; decoding writes the Windows forms.
        QuillCase{"encode_jis_forms_in_sjis", E, S, kUtf8, false, U8(u8"〜‖−—¢£¬\n"),
                  "8160 8161 817C 815C 8191 8192 81CA\n", "", 0},
        QuillCase{"encode_jis_forms_in_jis", E, J, kUtf8, false, U8(u8"〜‖−—¢£¬\n"),
                  "2141 2142 215D 213D 2171 2172 224C\n", "", 0},
        QuillCase{"encode_jis_forms_in_fanuc", E, F, kUtf8, false, U8(u8"〜‖−—¢£¬\n"),
                  "6141 6142 615D 613D 6171 6172 624C\n", "", 0},
        QuillCase{"encode_windows_forms_as_before", E, S, kUtf8, false, U8(u8"～∥－―￠￡￢\n"),
                  "8160 8161 817C 815C 8191 8192 81CA\n", "", 0},
        QuillCase{"decode_writes_windows_forms", D, S, kUtf8, false, "8160 8161 817C 815C 8191 8192 81CA\n",
                  U8(u8"～∥－―￠￡￢\n"), "", 0},
        QuillCase{"encode_overline_refused", E, J, kUtf8, false, U8(u8"a‾\n"), "",
                  U8(u8"in.txt:1:2: ‾: U+203E はJISコードにない文字です.\n"), 1},
        // A byte order mark at the start of a UTF-8 input is skipped, and counts for no column.
        QuillCase{"encode_byte_order_mark_skipped", E, S, kUtf8, true, U8(u8"\uFEFFあ😀\nA\n"), "\n41\n",
                  U8(u8"in.txt:1:2: 😀: U+1F600 はシフトJISコードにない文字です.\n"), 1},
        QuillCase{"decode_byte_order_mark_skipped", D, S, kUtf8, true, U8(u8"\uFEFF41 G1\n82A0\n"),
                  U8(u8"\nあ\n"), U8(u8"in.txt:1:4: G1: '0xG1' は整数ではありません.\n"), 1},
        QuillCase{"byte_order_mark_alone", E, S, kUtf8, false, U8(u8"\uFEFF"), "", "", 0},
        QuillCase{"byte_order_mark_then_a_line", D, J, kUtf8, false, U8(u8"\uFEFF2422\n"), U8(u8"あ\n"), "", 0},
        QuillCase{"encode_byte_order_mark_inside_a_line", E, S, kUtf8, false, U8(u8"a\uFEFFb\n"), "",
                  U8(u8"in.txt:1:2: \uFEFF: U+FEFF はシフトJISコードにない文字です.\n"), 1},
        QuillCase{"decode_byte_order_mark_on_a_later_line", D, S, kUtf8, false, U8(u8"41\n\uFEFF42\n"), "A\n",
                  U8(u8"in.txt:2:1: \uFEFF42: U+FEFF はコードページ932にない文字です.\n"), 1},
        QuillCase{"encode_two_byte_order_marks", E, S, kUtf8, false, U8(u8"\uFEFF\uFEFFa\n"), "",
                  U8(u8"in.txt:1:1: \uFEFF: U+FEFF はシフトJISコードにない文字です.\n"), 1},
        QuillCase{"encode_start_like_a_mark", E, S, kUtf8, false, "\xEF\xBB", "",
                  U8(u8"in.txt:1:1: \xEF: 0xEF はUTF-8の文字ではありません.\n"), 1},
        QuillCase{"decode_byte_order_mark_not_skipped_in_cp932", D, S, kCp932, false, "\xEF\xBB\xBF" "41\n", "",
                  "in.txt:1:1: \xEF\xBB\xBF" "41: '0x\xEF\xBB' は整数ではありません.\n", 1},
        QuillCase{"encode_byte_order_mark_not_skipped_in_cp932", E, S, kCp932, false, "\xEF\xBB\xBF" "41\n", "",
                  "in.txt:1:1: \xEF\xBB: 0xEFBB はコードページ932の文字ではありません.\n", 1}),
    [](const auto& info) { return std::string(info.param.name); });

// args holds only what follows the program name; the test puts "quill" in front of it.
struct ArgumentCase {
  const char* name;
  std::vector<const char*> args;
  quill::Command command;
};

// Prints a case by its name when a test fails.
std::ostream& operator<<(std::ostream& os, const ArgumentCase& c) { return os << c.name; }

class Arguments : public ::testing::TestWithParam<ArgumentCase> {};

TEST_P(Arguments, GiveTheirCommand) {
  // argv[0] is the program name, as a real command line would give it.
  std::vector<const char*> argv = {"quill"};
  argv.insert(argv.end(), GetParam().args.begin(), GetParam().args.end());
  // The argument count comes from the vector, so it always matches the entries passed.
  const quill::Parsed parsed = quill::ParseArguments(static_cast<int>(argv.size()), argv.data());
  // The parser's error text is printed with a mismatch, to show why it chose that command.
  EXPECT_EQ(parsed.command, GetParam().command) << parsed.error;
  // A usage error must be a single line that starts with the program name, so it can be written to
  // standard error as it stands.
  if (parsed.command == quill::Command::UsageError) {
    // rfind with position 0 can only match at the very start, so comparing the result with 0 is a
    // prefix test.
    EXPECT_EQ(parsed.error.rfind("quill: ", 0), 0u);
    EXPECT_EQ(parsed.error.find('\n'), std::string::npos);
  }
}

// decode_files covers a value joined to its option (-fjis), "-" taken as a file name, and "--"
// ending the options so that "-b" counts as a file.
INSTANTIATE_TEST_SUITE_P(
    Given, Arguments,
    ::testing::Values(ArgumentCase{"help", {"--help"}, quill::Command::Help},
                      ArgumentCase{"version", {"--version"}, quill::Command::Version},
                      ArgumentCase{"nothing", {}, quill::Command::UsageError},
                      ArgumentCase{"unknown_command", {"convert"}, quill::Command::UsageError},
                      ArgumentCase{"unknown_option", {"decode", "-x"}, quill::Command::UsageError},
                      ArgumentCase{"unknown_system", {"decode", "-f", "euc"}, quill::Command::UsageError},
                      ArgumentCase{"missing_system", {"encode", "-t"}, quill::Command::UsageError},
                      ArgumentCase{"to_is_for_encode", {"decode", "-t", "jis"}, quill::Command::UsageError},
                      ArgumentCase{"both_encodings", {"encode", "--cp932", "--utf8"}, quill::Command::UsageError},
                      ArgumentCase{"decode_files", {"decode", "-fjis", "-k", "a", "-", "--", "-b"},
                                   quill::Command::Run}),
    [](const auto& info) { return std::string(info.param.name); });

// Checks the "--to=" form of the system option and that every option lands in Options. The files
// keep their order, and "-y" after "--" is a file name, not an option.
TEST(QuillArguments, OptionsAsGiven) {
  const char* argv[] = {"quill", "encode", "--to=fanuc", "--keep-going", "--cp932", "x.txt", "--", "-y"};
  // 8 is the number of entries in argv above and must change along with that array.
  const quill::Parsed parsed = quill::ParseArguments(8, argv);
  ASSERT_EQ(parsed.command, quill::Command::Run);
  EXPECT_EQ(parsed.options.direction, Direction::Encode);
  EXPECT_EQ(parsed.options.system, F);
  EXPECT_TRUE(parsed.options.keep_going);
  EXPECT_EQ(parsed.options.text, kCp932);
  EXPECT_EQ(parsed.options.files, (std::vector<std::string>{"x.txt", "-y"}));
}

// A path in the test folder of this test's own: ctest runs the tests side by side, each in a
// process of its own, so tests of one fixture must not share their files, nor two runs of the
// tests at once theirs (the process's number).
std::string TestFile(const std::string& stem) {
  // The name joins the temp folder, the stem, the running test's name and the process number. For
  // example, stem "quill_run_a" in CountsTheLinesOfEachFileFromOne gives
  // "<temp>quill_run_a_CountsTheLinesOfEachFileFromOne_<pid>.txt".
  return ::testing::TempDir() + stem + "_" + ::testing::UnitTest::GetInstance()->current_test_info()->name() +
         "_" + std::to_string(getpid()) + ".txt";
}

// Files one after another, as quill's run reads them: a file of a good and a bad line, and a
// file that does not exist.
class QuillRun : public ::testing::Test {
 protected:
  void SetUp() override {
    std::FILE* f = std::fopen(file_.c_str(), "wb");
    // A fatal failure in SetUp makes gtest skip the test body, so no test runs without its file.
    ASSERT_NE(f, nullptr);
    std::fputs("41\n4G\n", f);
    std::fclose(f);
    // Removes any leftover of an earlier run, so missing_ really is missing.
    std::remove(missing_.c_str());
  }
  // Only file_ is ever created, so it is the only file to remove.
  void TearDown() override { std::remove(file_.c_str()); }
  // Each call sets the file list and keep_going anew. Standard input is the process's stdin, but
  // no test here names "-".
  int Run(std::vector<std::string> files, bool keep_going) {
    options_.files = std::move(files);
    options_.keep_going = keep_going;
    options_.language = lines::Language::Japanese;
    return quill::Run(options_, *codec_, stdin, out_, err_);
  }

  // file_ and missing_ are built while the fixture is constructed, inside the running test, so
  // current_test_info names that test.
  const std::string file_ = TestFile("quill_run_a");
  const std::string missing_ = TestFile("quill_run_missing");
  // This is the error line without its file name. The tests put the path in front, as quill writes
  // it.
  const std::string error_line_ = ":2:1: 4G: '0x4G' は整数ではありません.\n";
  quill::Options options_;
  const std::unique_ptr<codepage::TextCodec> codec_ = codepage::MakeCp932Codec();
  // Collect what Run writes, so the tests can compare whole texts.
  MemoryOutput out_, err_;
};

// Lines are counted again from 1 in each file, so the second file's failure is again ":2:1" and
// not ":4:1". With keep_going, the second file is read after the first one fails.
TEST_F(QuillRun, CountsTheLinesOfEachFileFromOne) {
  EXPECT_EQ(Run({file_, file_}, true), quill::kExitConversionFailed);
  EXPECT_EQ(out_.text, "A\n\nA\n\n");
  EXPECT_EQ(err_.text, file_ + error_line_ + file_ + error_line_);
}

TEST_F(QuillRun, StopsAtTheFirstFailingLineBeforeAMissingFile) {
  EXPECT_EQ(Run({file_, missing_, file_}, false), quill::kExitConversionFailed);
  EXPECT_EQ(out_.text, "A\n");
  EXPECT_EQ(err_.text, file_ + error_line_);
}

// A file that cannot be opened ends the run with the usage status and a single message line,
// "quill: <path>: …".
TEST_F(QuillRun, EndsWithStatus2AtAFileThatCannotBeRead) {
  EXPECT_EQ(Run({missing_}, false), quill::kExitUsage);
  EXPECT_EQ(err_.text.rfind("quill: " + missing_ + ": ", 0), 0u) << err_.text;
  // Exactly one newline means a single message and no second line about the failure.
  EXPECT_EQ(std::count(err_.text.begin(), err_.text.end(), '\n'), 1);
}

// A file of some 3.5 MB, read in many pieces, with failing lines in the first piece, further on
// and at the end: quill's run of it, named and as standard input, gives what the line stream
// gives for the same bytes in memory, and stops where it stops without keep-going.
TEST(QuillRunLarge, GivesWhatTheStreamGivesForTheSameBytes) {
  // Each line is a first token ("8341", or "4G" on failing lines) followed by 19 copies of "
  // 82A0". That is 99 bytes plus a one- or two-byte ending, so about 35,000 lines reach 3.5 MB.
  std::string input;
  // A fixed seed gives the same input, and the same failing lines, on every run.
  std::mt19937 rng(3);
  for (int line = 0; input.size() < 3500000; ++line) {
    const bool fails = line == 7 || (line > 1000 && rng() % 20000 == 0);
    for (int token = 0; token < 20; ++token) input += token ? " 82A0" : (fails ? "4G" : "8341");
    input += line % 3 ? "\n" : "\r\n";
  }
  input += "41 4G";  // a last line without an ending, which fails too
  const std::string file = TestFile("quill_run_large");
  std::FILE* f = std::fopen(file.c_str(), "wb");
  ASSERT_NE(f, nullptr);
  // A short write would make the file differ from input, and the comparisons would then be
  // meaningless.
  ASSERT_EQ(std::fwrite(input.data(), 1, input.size(), f), input.size());
  std::fclose(f);
  // Options.language is left at its default here; want and the runs share the same options, so
  // their messages match.
  const auto codec = codepage::MakeUtf8Codec();
  for (const bool keep_going : {true, false}) {
    for (const bool named : {true, false}) {
      quill::Options options;
      options.keep_going = keep_going;
      // With no files named, Run reads the stream it is given as standard input.
      if (named) options.files = {file};
      // The expected texts come from streaming the same bytes in one piece. The name in the
      // messages is the file's path when named, and "-" for standard input.
      const quill_test::Streamed want = quill_test::StreamLines(options, *codec, input, input.size(), named ? file : "-");
      // In one stream, and by two threads where there are.
      for (const bool ahead : {false, true}) {
        quill::Reading reading;
        // Both values of ahead must give the same texts as the single-stream reading.
        reading.ahead = ahead;
        reading.least = 0;
        quill_test::MemoryOutput out, err;
        // The file is also opened when it is named. Run then reads the file by name, and this
        // stream is only there as its standard input.
        std::FILE* in = std::fopen(file.c_str(), "rb");
        ASSERT_NE(in, nullptr);
        EXPECT_EQ(quill::Run(options, *codec, in, out, err, reading), quill::kExitConversionFailed);
        std::fclose(in);
        // The flags print as digits, such as "101", to show which combination differed.
        EXPECT_EQ(out.text, want.out) << keep_going << named << ahead;
        EXPECT_EQ(err.text, want.err) << keep_going << named << ahead;
      }
    }
  }
  std::remove(file.c_str());
}

// A byte order mark at the start of every UTF-8 file and of standard input is skipped.
TEST(QuillRunUtf8, SkipsTheByteOrderMarkOfEachFileAndOfStandardInput) {
  const std::string a = TestFile("quill_run_bom");
  std::FILE* f = std::fopen(a.c_str(), "wb");
  ASSERT_NE(f, nullptr);
  // The file is a byte order mark followed by "41 4G\n". Opening it again below lets "-" read the
  // very same bytes.
  std::fputs("\xEF\xBB\xBF" "41 4G\n", f);
  std::fclose(f);
  std::FILE* in = std::fopen(a.c_str(), "rb");
  ASSERT_NE(in, nullptr);

  quill::Options options;
  options.keep_going = true;
  // The same content is read once by name and once through "-", so both readings must skip the
  // mark.
  options.files = {a, "-"};
  options.language = lines::Language::Japanese;
  const auto codec = codepage::MakeUtf8Codec();
  MemoryOutput out, err;
  EXPECT_EQ(quill::Run(options, *codec, in, out, err), quill::kExitConversionFailed);
  std::fclose(in);
  // Each reading's one line fails, and each still writes an empty output line.
  EXPECT_EQ(out.text, "\n\n");
  // The mark takes no column. "41 " fills columns 1 to 3, so 4G is at column 4.
  const std::string message = U8(u8":1:4: 4G: '0x4G' は整数ではありません.\n");
  // The messages come in file order, each prefixed with its name: the path, then "-".
  EXPECT_EQ(err.text, a + message + "-" + message);
}

}  // namespace
