// quill show: the listing of each way of asking (texts, codes of the three systems, standard
// input), aligned and tab-separated, in UTF-8 and in code page 932, the lines of characters and
// codes that have none, and the exit statuses.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <utility>
#include <vector>

#include "QuillStream.h"
#include "Show.h"

namespace {

using lines::AskedKind;
using quill::ShowColumn;
using quill::TextChoice;
using quill_test::MemoryOutput;

// UTF-8 bytes (the tests' own literals are code page 932).
std::string U8(const char8_t* s) { return reinterpret_cast<const char*>(s); }

// One-letter aliases for the asked kinds that most cases use, so each ShowCase row stays short;
// the other kinds (RowCell, CodePoint, EucJp, Utf8Bytes) are spelled out in full in the rows that
// use them.
constexpr auto S = AskedKind::ShiftJis;
constexpr auto J = AskedKind::Jis;
constexpr auto F = AskedKind::Fanuc;
// Picks the codec the test builds: with kCp932 the operands, the standard input and the expected
// listing are all code page 932 bytes, as in the Cp932 and Cp932Facts cases; with kUtf8 they are
// all UTF-8.
constexpr auto kUtf8 = TextChoice::Utf8;
constexpr auto kCp932 = TextChoice::Cp932;

// Named values for ShowCase::codes and ShowCase::tsv, so a row reads kTexts or kCodes, kAligned or
// kTsv, instead of a bare false or true.
constexpr bool kTexts = false, kCodes = true;
constexpr bool kAligned = false, kTsv = true;

// The columns of the listing before it had the bytes of other encodings and the Unihan facts.
const std::vector<ShowColumn> kCodeColumns = {ShowColumn::Char,  ShowColumn::Unicode, ShowColumn::ShiftJis,
                                              ShowColumn::Jis,   ShowColumn::Fanuc,   ShowColumn::RowCell,
                                              ShowColumn::Kind,  ShowColumn::Notes};

// One row of the table: the options to set, what Show is given, and the exact standard output and
// exit status it must produce. Each row gives every field up to status; a row that leaves out
// columns gets kCodeColumns, whose headers are kHeader and kTsvHeader.
struct ShowCase {
  const char* name;
  // false reads each operand as text and lists every character in it; true reads each operand as
  // codes of the asked kind, split on whitespace, so "fa5c EEE0\tFBFC" is three codes and
  // lowercase hex is accepted.
  bool codes;
  AskedKind asked;
  bool tsv;
  TextChoice text;
  // Several operands are listed one after another in the order given, as in EachKind, where two
  // texts give ten lines.
  std::vector<std::string> operands;
  std::string input;  // standard input, read when there are no operands
  // The whole expected output: the header first, then one line per character or code in input
  // order, with each report of a character or code that has none in its place among the listed
  // lines.
  std::string out;
  // In these cases the status is 1 exactly when out holds at least one such report line, and 0
  // otherwise; NothingToShow, with its header alone, is 0.
  int status;
  std::vector<ShowColumn> columns = kCodeColumns;  // empty: all
};

// Lets gtest name a failing parameter by its case name instead of printing the struct's bytes.
std::ostream& operator<<(std::ostream& os, const ShowCase& c) { return os << c.name; }

// The aligned widths count display cells: "char" plus two spaces makes six, so the full-width あ is
// followed by four spaces and the half-width ｱ or A by five, and ^I, being two cells, also by
// four.
const std::string kHeader = "char  Unicode  Shift-JIS  JIS   FANUC  row-cell  kind                        notes\n";
// The same columns with one tab between fields and no padding; a row whose notes are empty still
// ends with a tab before the newline.
const std::string kTsvHeader = "char\tUnicode\tShift-JIS\tJIS\tFANUC\trow-cell\tkind\tnotes\n";

// The header when columns is empty: the code columns in their order, then EUC-JP, UTF-8, UTF-16
// and the Unihan facts, with notes kept last. The EveryColumn case uses it.
const std::string kAllTsvHeader =
    "char\tUnicode\tShift-JIS\tJIS\tFANUC\trow-cell\tkind\tEUC-JP\tUTF-8\tUTF-16\tstrokes\tradical\tname\tmeaning\t"
    "reading\tnotes\n";

// Parameterized over the ShowCase table below; ListingAndStatus runs once for each row.
class Show : public ::testing::TestWithParam<ShowCase> {};

// Copies the row's settings into Options, feeds Show the operands and a standard input stream, and
// checks stdout, stderr and the status together. Reports about characters or codes that have none
// go to stdout, in line with the listing, so stderr must stay empty in every case, even those that
// end with status 1.
TEST_P(Show, ListingAndStatus) {
  const ShowCase& c = GetParam();
  quill::Options options;
  options.codes = c.codes;
  options.asked = c.asked;
  options.tsv = c.tsv;
  options.columns = c.columns;
  // The one codec is passed for both codec parameters of Show, so input is read and the listing
  // written in the same encoding; the Cp932 case depends on this, since its expected output is
  // code page 932 bytes.
  const auto codec = c.text == kCp932 ? codepage::MakeCp932Codec() : codepage::MakeUtf8Codec();
  // The input is written even when there are operands, and Show must ignore it then. rewind is
  // needed because fwrite leaves the position at the end; without it Show would read an empty
  // stream, and StandardInput would list nothing.
  std::FILE* in = std::tmpfile();
  ASSERT_NE(in, nullptr);
  std::fwrite(c.input.data(), 1, c.input.size(), in);
  std::rewind(in);
  MemoryOutput out, err;
  const int status = quill::Show(options, c.operands, *codec, *codec, in, out, err);
  // Closed only after Show returns, which also removes the temporary file.
  std::fclose(in);
  EXPECT_EQ(out.text, c.out);
  EXPECT_EQ(err.text, "");
  EXPECT_EQ(status, c.status);
}

// Among the cases: both codes of a twin pair list the character with the code Windows writes (ED40
// and FA5C both give 纊 as FA5C); row-cells are accepted as 16-01, 1601, 16区1点 and 区点1601; a code
// point such as A5 that exists but is outside code page 932 gets the same report as a character
// typed as text; standard input drops the byte order mark, the line breaks and the empty lines. A
// meaning that does not fit its column is cut and ends in "..." unless it is the last column.
INSTANTIATE_TEST_SUITE_P(
    Cases, Show,
    ::testing::Values(
        ShowCase{"EachKind", kTexts, S, kAligned, kUtf8, {U8(u8"あ漢ｱA"), U8(u8"～〜①纊髙\uE000")}, "",
                 kHeader +
                     U8(u8"あ    U+3042   82A0       2422  6422   04-02     JIS X 0208 non-kanji\n"
                        u8"漢    U+6F22   8ABF       3441  7441   20-33     JIS X 0208 level 1 kanji\n"
                        u8"ｱ     U+FF71   B1         B1    B1     -         half-width katakana\n"
                        u8"A     U+0041   41         41    41     -         ASCII\n"
                        u8"～    U+FF5E   8160       2141  6141   01-33     JIS X 0208 non-kanji\n"
                        u8"〜    U+301C   8160       2141  6141   01-33     JIS X 0208 non-kanji        JIS form of U+FF5E\n"
                        u8"①    U+2460   8740       -     -      13-01     NEC special character\n"
                        u8"纊    U+7E8A   FA5C       -     -      -         IBM extension               "
                        u8"twin ED40 (89-01 NEC-selected IBM extension), Windows writes FA5C; "
                        u8"Japanese form 絖 U+7D56: JIS 652D, FANUC A52D\n"
                        u8"髙    U+9AD9   FBFC       -     -      -         IBM extension               "
                        u8"twin EEE0 (92-66 NEC-selected IBM extension), Windows writes FBFC; "
                        u8"Japanese form 高 U+9AD8: JIS 3962, FANUC 7962\n"
                        u8"\uE000    U+E000   F040       -     -      -         user-defined\n"),
                 0},
        ShowCase{"ThreeCodesAndAJisForm", kTexts, S, kAligned, kUtf8, {U8(u8"∵¬")}, "",
                 kHeader +
                     U8(u8"∵    U+2235   81E6       2268  6268   02-72     JIS X 0208 non-kanji        twins 879A (13-90 NEC "
                        u8"special character), FA5B (IBM extension), Windows writes 81E6\n"
                        u8"¬    U+00AC   81CA       224C  624C   02-44     JIS X 0208 non-kanji        JIS form of U+FFE2; "
                        u8"twins EEF9 (92-91 NEC-selected IBM extension), FA54 (IBM extension), Windows writes 81CA\n"),
                 0},
        // Control characters in caret notation; the line breaks of a text are not listed.
        ShowCase{"ControlsAndLineBreaks", kTexts, S, kAligned, kUtf8, {"\t\x7F\r\n "}, "",
                 kHeader +
                     "^I    U+0009   09         09    09     -         ASCII\n"
                     "^?    U+007F   7F         7F    7F     -         ASCII\n"
                     "      U+0020   20         20    20     -         ASCII\n",
                 0},
        ShowCase{"NoCodeOrBrokenText", kTexts, S, kAligned, kUtf8, {U8(u8"😀あ¥"), "\xFF"}, "",
                 kHeader +
                     U8(u8"U+1F600 はコードページ932にない文字です.\n"
                        u8"あ    U+3042   82A0       2422  6422   04-02     JIS X 0208 non-kanji\n"
                        u8"U+00A5 はコードページ932にない文字です.\n"
                        u8"0xFF はUTF-8の文字ではありません.\n"),
                 1},
        ShowCase{"Tsv", kTexts, S, kTsv, kUtf8, {U8(u8"あ纊😀")}, "",
                 kTsvHeader +
                     U8(u8"あ\tU+3042\t82A0\t2422\t6422\t04-02\tJIS X 0208 non-kanji\t\n"
                        u8"纊\tU+7E8A\tFA5C\t-\t-\t-\tIBM extension\ttwin ED40 (89-01 NEC-selected IBM extension), Windows "
                        u8"writes FA5C; "
                        u8"Japanese form 絖 U+7D56: JIS 652D, FANUC A52D\n"
                        u8"U+1F600 はコードページ932にない文字です.\n"),
                 1},
        // Both codes of 纊 and of 髙 give the character, with the code Windows writes.
        ShowCase{"ShiftJisCodes", kCodes, S, kTsv, kUtf8, {"ED40", "fa5c EEE0\tFBFC", "F040", "B1"}, "",
                 kTsvHeader +
                     U8(u8"纊\tU+7E8A\tFA5C\t-\t-\t-\tIBM extension\ttwin ED40 (89-01 NEC-selected IBM extension), Windows "
                        u8"writes FA5C; "
                        u8"Japanese form 絖 U+7D56: JIS 652D, FANUC A52D\n"
                        u8"纊\tU+7E8A\tFA5C\t-\t-\t-\tIBM extension\ttwin ED40 (89-01 NEC-selected IBM extension), Windows "
                        u8"writes FA5C; "
                        u8"Japanese form 絖 U+7D56: JIS 652D, FANUC A52D\n"
                        u8"髙\tU+9AD9\tFBFC\t-\t-\t-\tIBM extension\ttwin EEE0 (92-66 NEC-selected IBM extension), Windows "
                        u8"writes FBFC; "
                        u8"Japanese form 高 U+9AD8: JIS 3962, FANUC 7962\n"
                        u8"髙\tU+9AD9\tFBFC\t-\t-\t-\tIBM extension\ttwin EEE0 (92-66 NEC-selected IBM extension), Windows "
                        u8"writes FBFC; "
                        u8"Japanese form 高 U+9AD8: JIS 3962, FANUC 7962\n"
                        u8"\uE000\tU+E000\tF040\t-\t-\t-\tuser-defined\t\n"
                        u8"ｱ\tU+FF71\tB1\tB1\tB1\t-\thalf-width katakana\t\n"),
                 0},
        // The window reads the JIS and FANUC codes of row 13 and rows 89-92 too.
        ShowCase{"JisAndFanucCodes", kCodes, J, kTsv, kUtf8, {"2422", "2D21", "7921", "41"}, "",
                 kTsvHeader +
                     U8(u8"あ\tU+3042\t82A0\t2422\t6422\t04-02\tJIS X 0208 non-kanji\t\n"
                        u8"①\tU+2460\t8740\t-\t-\t13-01\tNEC special character\t\n"
                        u8"纊\tU+7E8A\tFA5C\t-\t-\t-\tIBM extension\ttwin ED40 (89-01 NEC-selected IBM extension), Windows "
                        u8"writes FA5C; "
                        u8"Japanese form 絖 U+7D56: JIS 652D, FANUC A52D\n"
                        u8"A\tU+0041\t41\t41\t41\t-\tASCII\t\n"),
                 0},
        ShowCase{"FanucCodes", kCodes, F, kTsv, kUtf8, {"6422", "6D21"}, "",
                 kTsvHeader +
                     U8(u8"あ\tU+3042\t82A0\t2422\t6422\t04-02\tJIS X 0208 non-kanji\t\n"
                        u8"①\tU+2460\t8740\t-\t-\t13-01\tNEC special character\t\n"),
                 0},
        ShowCase{"CodesWithoutCharacter", kCodes, S, kAligned, kUtf8, {"8540 82 00 G1 824 4142 0041"}, "",
                 kHeader + U8(u8"0x8540 はシフトJISコードの文字ではありません.\n"
                              u8"0x82 はシフトJISコードの文字ではありません.\n"
                              u8"0x00 はシフトJISコードの文字ではありません.\n"
                              u8"'G1' はシフトJISコードではありません.\n"
                              u8"'824' はシフトJISコードではありません.\n"
                              u8"'4142' はシフトJISコードではありません.\n"
                              u8"'0041' はシフトJISコードではありません.\n"),
                 1},
        ShowCase{"JisCodesWithoutCharacter", kCodes, J, kAligned, kUtf8, {"2F21", "2080", "82A0", U8(u8"あ")}, "",
                 kHeader + U8(u8"0x2F21 はJISコードの文字ではありません.\n"
                              u8"'2080' はJISコードではありません.\n"
                              u8"'82A0' はJISコードではありません.\n"
                              u8"'あ' はJISコードではありません.\n"),
                 1},
        // Code page 932 in and out: the JIS form cannot be written there, nor read.
        ShowCase{"Cp932", kTexts, S, kAligned, kCp932, {"\x82\xA0\x81\x60", "\x85\x40\x82"}, "",
                 kHeader +
                     "あ    U+3042   82A0       2422  6422   04-02     JIS X 0208 non-kanji\n"
                     "～    U+FF5E   8160       2141  6141   01-33     JIS X 0208 non-kanji\n"
                     "0x8540 はコードページ932の文字ではありません.\n"
                     "0x82 はコードページ932の文字ではありません.\n",
                 1},
        ShowCase{"StandardInput", kTexts, S, kAligned, kUtf8, {}, U8(u8"\uFEFFあ\r\nA\n\nｱ"),
                 kHeader +
                     U8(u8"あ    U+3042   82A0       2422  6422   04-02     JIS X 0208 non-kanji\n"
                        u8"A     U+0041   41         41    41     -         ASCII\n"
                        u8"ｱ     U+FF71   B1         B1    B1     -         half-width katakana\n"),
                 0},
        ShowCase{"StandardInputCodes", kCodes, F, kTsv, kUtf8, {}, "6422\t6424\r\n\n B1 ",
                 kTsvHeader +
                     U8(u8"あ\tU+3042\t82A0\t2422\t6422\t04-02\tJIS X 0208 non-kanji\t\n"
                        u8"い\tU+3044\t82A2\t2424\t6424\t04-04\tJIS X 0208 non-kanji\t\n"
                        u8"ｱ\tU+FF71\tB1\tB1\tB1\t-\thalf-width katakana\t\n"),
                 0},
        ShowCase{"NothingToShow", kTexts, S, kAligned, kUtf8, {}, "", kHeader, 0},
        // Every column: a kanji, one of several readings, kana, half-width katakana, ASCII, a
        // named symbol, an IBM extension (EUC-JP at its twin's row-cell) and a character outside
        // code page 932, whose line gives the reason as before.
        ShowCase{"EveryColumn", kTexts, S, kTsv, kUtf8, {U8(u8"漢東あｱA①纊¥")}, "",
                 kAllTsvHeader +
                     U8(u8"漢\tU+6F22\t8ABF\t3441\t7441\t20-33\tJIS X 0208 level 1 kanji\tB4C1\tE6BCA2\t6F22\t14\t85 水\t"
                        u8"CJK UNIFIED IDEOGRAPH-6F22\tthe Chinese people, Chinese language\tカン から\t\n"
                        u8"東\tU+6771\t938C\t456C\t856C\t37-76\tJIS X 0208 level 1 kanji\tC5EC\tE69DB1\t6771\t8\t75 木\t"
                        u8"CJK UNIFIED IDEOGRAPH-6771\teast, eastern, eastward\tトウ ひがし あずま\t\n"
                        u8"あ\tU+3042\t82A0\t2422\t6422\t04-02\tJIS X 0208 non-kanji\tA4A2\tE38182\t3042\t\t\t"
                        u8"HIRAGANA LETTER A\t\t\t\n"
                        u8"ｱ\tU+FF71\tB1\tB1\tB1\t-\thalf-width katakana\t8EB1\tEFBDB1\tFF71\t\t\t"
                        u8"HALFWIDTH KATAKANA LETTER A\t\t\t\n"
                        u8"A\tU+0041\t41\t41\t41\t-\tASCII\t41\t41\t0041\t\t\tLATIN CAPITAL LETTER A\t\t\t\n"
                        u8"①\tU+2460\t8740\t-\t-\t13-01\tNEC special character\tADA1\tE291A0\t2460\t\t\t"
                        u8"CIRCLED DIGIT ONE\t\t\t\n"
                        u8"纊\tU+7E8A\tFA5C\t-\t-\t-\tIBM extension\tF9A1\tE7BA8A\t7E8A\t20\t120 糸\t"
                        u8"CJK UNIFIED IDEOGRAPH-7E8A\tcotton; silk\tコウ ぬめ\t"
                        u8"twin ED40 (89-01 NEC-selected IBM extension), Windows writes FA5C; Japanese form 絖 U+7D56: JIS 652D, "
                        u8"FANUC A52D\n"
                        u8"U+00A5 はコードページ932にない文字です.\n"),
                 1, {}},
        // The aligned listing: a meaning longer than its column is cut where a column follows it,
        // whole where it is the last; the readings and radicals in code page 932 too.
        ShowCase{"AlignedFacts", kTexts, S, kAligned, kUtf8, {U8(u8"丁漢")}, "",
                 U8(u8"char  meaning                                   strokes  reading\n"
                    u8"丁    male adult; robust, vigorous; 4th hea...  2        テイ チョウ トウ ひのと あたる よぼろ\n"
                    u8"漢    the Chinese people, Chinese language      14       カン から\n"),
                 0, {ShowColumn::Char, ShowColumn::Meaning, ShowColumn::Strokes, ShowColumn::Readings}},
        ShowCase{"LastMeaningWhole", kTexts, S, kAligned, kUtf8, {U8(u8"丁")}, "",
                 U8(u8"char  meaning\n丁    male adult; robust, vigorous; 4th heavenly stem\n"), 0,
                 {ShowColumn::Char, ShowColumn::Meaning}},
        ShowCase{"Cp932Facts", kTexts, S, kAligned, kCp932, {"\x8A\xBF"}, "",
                 "char  radical  reading\n\x8A\xBF    85 \x90\x85    \x83\x4A\x83\x93 \x82\xA9\x82\xE7\n", 0,
                 {ShowColumn::Char, ShowColumn::Radical, ShowColumn::Readings}},
        // The kinds of code beyond the code systems, each with its errors.
        ShowCase{"RowCells", kCodes, AskedKind::RowCell, kTsv, kUtf8,
                 {"16-01", "1601", U8(u8"16区1点"), U8(u8"区点1601"), "4-2", "09-01", "95-01", "16-1-1", "160"}, "",
                 "char\tUnicode\n" + U8(u8"亜\tU+4E9C\n亜\tU+4E9C\n亜\tU+4E9C\n亜\tU+4E9C\nあ\tU+3042\n") +
                     "'09-01' names no character of code page 932.\n"
                     "'95-01' is no row-cell of the grid, 01-01 to 94-94.\n"
                     "'16-1-1' is no row-cell of the grid, 01-01 to 94-94.\n"
                     "'160' is no row-cell of the grid, 01-01 to 94-94.\n",
                 1, {ShowColumn::Char, ShowColumn::Unicode}},
        ShowCase{"CodePoints", kCodes, AskedKind::CodePoint, kTsv, kUtf8,
                 {"U+6F22", "6f22", "u+3042", "A5", "110000", "U+", "U+XYZ"}, "",
                 "char\tUnicode\n" + U8(u8"漢\tU+6F22\n漢\tU+6F22\nあ\tU+3042\nU+00A5 はコードページ932にない文字です.\n") +
                     "'110000' is no Unicode code point.\n'U+' is no Unicode code point.\n"
                     "'U+XYZ' is no Unicode code point.\n",
                 1, {ShowColumn::Char, ShowColumn::Unicode}},
        ShowCase{"EucJpCodes", kCodes, AskedKind::EucJp, kTsv, kUtf8,
                 {"A4A2", "b4c1", "ADA1", "F9A1", "8EB1", "41", "A9A1", "8FA2AF", "A1", "8E41", "A4"}, "",
                 "char\tUnicode\tEUC-JP\n" +
                     U8(u8"あ\tU+3042\tA4A2\n漢\tU+6F22\tB4C1\n①\tU+2460\tADA1\n纊\tU+7E8A\tF9A1\nｱ\tU+FF71\t8EB1\n"
                        u8"A\tU+0041\t41\n") +
                     "'A9A1' names no character of code page 932.\n'8FA2AF' is no EUC-JP code.\n"
                     "'A1' is no EUC-JP code.\n'8E41' is no EUC-JP code.\n'A4' is no EUC-JP code.\n",
                 1, {ShowColumn::Char, ShowColumn::Unicode, ShowColumn::EucJp}},
        ShowCase{"Utf8Bytes", kCodes, AskedKind::Utf8Bytes, kTsv, kUtf8,
                 {"E38182", "41", "efbdb1", "E381", "C0AF", "E3818241", "E3818", "F09F9880"}, "",
                 "char\tUTF-8\n" + U8(u8"あ\tE38182\nA\t41\nｱ\tEFBDB1\n") +
                     "'E381' is no UTF-8 character.\n'C0AF' is no UTF-8 character.\n"
                     "'E3818241' is no UTF-8 character.\n'E3818' is no UTF-8 character.\n" +
                     U8(u8"U+1F600 はコードページ932にない文字です.\n"),
                 1, {ShowColumn::Char, ShowColumn::Utf8}}));

// The command line of show: its options, and "-" as a text.
TEST(ShowArguments, OptionsAndOperands) {
  // -fjis joins the kind to -f; "-" before "--" is kept as an operand, and "--" ends the options,
  // so the "-k" after it is also an operand and not the option that is rejected further down.
  const char* argv[] = {"quill", "show", "-fjis", "--tsv", "--utf8", "2422", "-", "--", "-k"};
  // The count must match argv, which has nine entries.
  const quill::Parsed parsed = quill::ParseArguments(9, argv);
  ASSERT_EQ(parsed.command, quill::Command::Show) << parsed.error;
  // Any -f kind switches show to reading codes, with no separate flag.
  EXPECT_TRUE(parsed.options.codes);
  EXPECT_EQ(parsed.options.asked, J);
  EXPECT_TRUE(parsed.options.tsv);
  EXPECT_EQ(parsed.options.text, kUtf8);
  // The operands keep their order, and "--" itself is not among them.
  EXPECT_EQ(parsed.options.operands, (std::vector<std::string>{"2422", "-", "-k"}));
  // show takes no files: every operand, "-" included, goes to operands and none to files.
  EXPECT_TRUE(parsed.options.files.empty());

  // Without -f show reads its operands as text; tsv is off unless asked for, and --cp932 is
  // accepted here like --utf8 above.
  const char* texts[] = {"quill", "show", "--cp932", "x"};
  const quill::Parsed plain = quill::ParseArguments(4, texts);
  ASSERT_EQ(plain.command, quill::Command::Show);
  EXPECT_FALSE(plain.options.codes);
  EXPECT_FALSE(plain.options.tsv);

  // Each of these is a usage error when it is an option of show; a bare -f at the end, with no
  // kind after it, is one too.
  for (const char* wrong : {"-k", "-t", "--to=jis", "-f"}) {
    const char* bad[] = {"quill", "show", wrong};
    EXPECT_EQ(quill::ParseArguments(3, bad).command, quill::Command::UsageError) << wrong;
  }
  // --tsv belongs to show; decode rejects it.
  const char* tsv_in_decode[] = {"quill", "decode", "--tsv"};
  EXPECT_EQ(quill::ParseArguments(3, tsv_in_decode).command, quill::Command::UsageError);
}

// show's -f kinds and --columns, in every form of a value; their errors.
TEST(ShowArguments, KindsAndColumns) {
  // Both spellings of a kind: the short option with its value joined, and the long option with
  // "=". Each kind must set codes as well as asked.
  const std::pair<const char*, AskedKind> kinds[] = {{"-fkuten", AskedKind::RowCell},
                                                     {"--from=unicode", AskedKind::CodePoint},
                                                     {"-feuc", AskedKind::EucJp},
                                                     {"--from=utf8", AskedKind::Utf8Bytes},
                                                     {"-ffanuc", AskedKind::Fanuc}};
  for (const auto& [option, kind] : kinds) {
    const char* argv[] = {"quill", "show", option, "x"};
    const quill::Parsed parsed = quill::ParseArguments(4, argv);
    ASSERT_EQ(parsed.command, quill::Command::Show) << option << parsed.error;
    EXPECT_TRUE(parsed.options.codes);
    EXPECT_EQ(parsed.options.asked, kind) << option;
  }
  // --columns takes its value either as the next argument or after "=". When it is given twice the
  // second list replaces the first: only kuten and utf16 remain, as RowCell and Utf16.
  const char* columns[] = {"quill", "show", "--columns", "reading,char,notes", "--columns=kuten,utf16"};
  const quill::Parsed parsed = quill::ParseArguments(5, columns);
  ASSERT_EQ(parsed.command, quill::Command::Show) << parsed.error;
  EXPECT_EQ(parsed.options.columns, (std::vector<ShowColumn>{ShowColumn::RowCell, ShowColumn::Utf16}));
  // The listed order is kept as given, not the header's order, and sjis maps to ShiftJis and
  // reading to Readings.
  const char* spaced[] = {"quill", "show", "--columns", "char,unicode,sjis,reading"};
  EXPECT_EQ(quill::ParseArguments(4, spaced).options.columns,
            (std::vector<ShowColumn>{ShowColumn::Char, ShowColumn::Unicode, ShowColumn::ShiftJis, ShowColumn::Readings}));

  // Each entry is appended after "quill show", and the full message must match, usage hint
  // included. An empty item between two commas is reported as the unknown column '', and column
  // names are case-sensitive, so 'Char' is rejected. A missing value and an unknown value give
  // different messages, both for --columns and for -f.
  const std::pair<std::vector<const char*>, std::string> errors[] = {
      {{"--columns"}, "quill: --columns needs a list of columns (quill --help shows the usage)"},
      {{"--columns="}, "quill: --columns= needs a list of columns (quill --help shows the usage)"},
      {{"--columns", "char,,sjis"}, "quill: unknown column '' (char, unicode, sjis, jis, fanuc, kuten, kind, euc, "
                                    "utf8, utf16, strokes, radical, name, meaning, reading, notes) (quill --help shows "
                                    "the usage)"},
      {{"--columns", "Char"}, "quill: unknown column 'Char' (char, unicode, sjis, jis, fanuc, kuten, kind, euc, "
                              "utf8, utf16, strokes, radical, name, meaning, reading, notes) (quill --help shows "
                              "the usage)"},
      {{"-f"}, "quill: -f needs sjis, jis, fanuc, kuten, unicode, euc or utf8 (quill --help shows the usage)"},
      {{"-f", "ucs2"}, "quill: unknown kind of code 'ucs2' (sjis, jis, fanuc, kuten, unicode, euc or utf8) (quill "
                       "--help shows the usage)"}};
  // Builds the argument vector for each entry; its size is cast to int to match an argc-style
  // parameter.
  for (const auto& [args, error] : errors) {
    std::vector<const char*> argv = {"quill", "show"};
    argv.insert(argv.end(), args.begin(), args.end());
    const quill::Parsed failed = quill::ParseArguments(static_cast<int>(argv.size()), argv.data());
    // args[0] labels the entry in the failure message, because several entries start with the same
    // option.
    EXPECT_EQ(failed.command, quill::Command::UsageError) << args[0];
    EXPECT_EQ(failed.error, error);
  }
  // decode and encode take neither.
  const char* kuten_in_decode[] = {"quill", "decode", "-f", "kuten"};
  // -f is only an option of show: decode rejects it even with a valid kind.
  EXPECT_EQ(quill::ParseArguments(4, kuten_in_decode).command, quill::Command::UsageError);
  const char* columns_in_encode[] = {"quill", "encode", "--columns", "char"};
  // The same holds for --columns: encode rejects it even with a valid column name.
  EXPECT_EQ(quill::ParseArguments(4, columns_in_encode).command, quill::Command::UsageError);
}

}  // namespace
