// quill show: the listing of each way of asking (texts, codes of the three systems, standard
// input), aligned and tab-separated, in UTF-8 and in code page 932, the lines of characters and
// codes that have none, and the exit statuses.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "QuillStream.h"
#include "Show.h"

namespace {

using convert::ListSystem;
using quill::TextChoice;
using quill_test::MemoryOutput;

// UTF-8 bytes (the tests' own literals are code page 932).
std::string U8(const char8_t* s) { return reinterpret_cast<const char*>(s); }

constexpr auto S = ListSystem::ShiftJis;
constexpr auto J = ListSystem::Jis;
constexpr auto F = ListSystem::Fanuc;
constexpr auto kUtf8 = TextChoice::Utf8;
constexpr auto kCp932 = TextChoice::Cp932;

constexpr bool kTexts = false, kCodes = true;
constexpr bool kAligned = false, kTsv = true;

struct ShowCase {
  const char* name;
  bool codes;
  ListSystem system;
  bool tsv;
  TextChoice text;
  std::vector<std::string> operands;
  std::string input;  // standard input, read when there are no operands
  std::string out;
  int status;
};

std::ostream& operator<<(std::ostream& os, const ShowCase& c) { return os << c.name; }

const std::string kHeader = "char  Unicode  Shift-JIS  JIS   FANUC  row-cell  kind                        notes\n";
const std::string kTsvHeader = "char\tUnicode\tShift-JIS\tJIS\tFANUC\trow-cell\tkind\tnotes\n";

class Show : public ::testing::TestWithParam<ShowCase> {};

TEST_P(Show, ListingAndStatus) {
  const ShowCase& c = GetParam();
  quill::Options options;
  options.codes = c.codes;
  options.system = c.system;
  options.tsv = c.tsv;
  const auto codec = c.text == kCp932 ? codepage::MakeCp932Codec() : codepage::MakeUtf8Codec();
  std::FILE* in = std::tmpfile();
  ASSERT_NE(in, nullptr);
  std::fwrite(c.input.data(), 1, c.input.size(), in);
  std::rewind(in);
  MemoryOutput out, err;
  const int status = quill::Show(options, c.operands, *codec, *codec, in, out, err);
  std::fclose(in);
  EXPECT_EQ(out.text, c.out);
  EXPECT_EQ(err.text, "");
  EXPECT_EQ(status, c.status);
}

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
        ShowCase{"NothingToShow", kTexts, S, kAligned, kUtf8, {}, "", kHeader, 0}));

// The command line of show: its options, and "-" as a text.
TEST(ShowArguments, OptionsAndOperands) {
  const char* argv[] = {"quill", "show", "-fjis", "--tsv", "--utf8", "2422", "-", "--", "-k"};
  const quill::Parsed parsed = quill::ParseArguments(9, argv);
  ASSERT_EQ(parsed.command, quill::Command::Show) << parsed.error;
  EXPECT_TRUE(parsed.options.codes);
  EXPECT_EQ(parsed.options.system, J);
  EXPECT_TRUE(parsed.options.tsv);
  EXPECT_EQ(parsed.options.text, kUtf8);
  EXPECT_EQ(parsed.options.operands, (std::vector<std::string>{"2422", "-", "-k"}));
  EXPECT_TRUE(parsed.options.files.empty());

  const char* texts[] = {"quill", "show", "--cp932", "x"};
  const quill::Parsed plain = quill::ParseArguments(4, texts);
  ASSERT_EQ(plain.command, quill::Command::Show);
  EXPECT_FALSE(plain.options.codes);
  EXPECT_FALSE(plain.options.tsv);

  for (const char* wrong : {"-k", "-t", "--to=jis", "-f"}) {
    const char* bad[] = {"quill", "show", wrong};
    EXPECT_EQ(quill::ParseArguments(3, bad).command, quill::Command::UsageError) << wrong;
  }
  const char* tsv_in_decode[] = {"quill", "decode", "--tsv"};
  EXPECT_EQ(quill::ParseArguments(3, tsv_in_decode).command, quill::Command::UsageError);
}

}  // namespace
