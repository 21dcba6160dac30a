/*
 * Tests the steps that turn a JIS or FANUC code list into a Shift-JIS one: JisToSjis maps one byte
 * pair, TrimCodeList cuts blanks off the text by system, RewriteCodeList rewrites the trimmed text
 * token by token, and RewriteToken rewrites one token. The list test trims first and hands the
 * trimmed view on, then checks either the list, a false result, or the piece the conversion error
 * names.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <optional>
#include <string>

#include "CodeList.h"
#include "error_expectations.h"

using convert::CodeSystem;
using namespace std::string_literals;

// JisToSjis ----------------------------------------------------------------------------------

struct PairCase {
  // Kept unsigned so they print as numbers; each is cast to a byte before the call.
  unsigned first, second, sjis_first, sjis_second;
};

std::ostream& operator<<(std::ostream& os, const PairCase& c) {
  return os << std::hex << c.first << ' ' << c.second;
}

class JisToSjisPairs : public ::testing::TestWithParam<PairCase> {};

TEST_P(JisToSjisPairs, MapsThePair) {
  const PairCase& c = GetParam();
  const auto [first, second] = convert::JisToSjis(static_cast<std::uint8_t>(c.first),
                                                  static_cast<std::uint8_t>(c.second));
  EXPECT_EQ(first, c.sjis_first);
  EXPECT_EQ(second, c.sjis_second);
}

// The expected bytes trace through byte-wide arithmetic. For 24 22 the first byte is (0x24 - 0x21)
// / 2 + 0x81 = 0x82, and with an even first byte the second is 0x22 + 0x7E = 0xA0. For FF FF, 0xDE
// / 2 + 0x81 = 0xF0 is past 0x9F, so 0x40 more gives 0x130, kept as 0x30; the odd first byte gives
// 0xFF + 0x1F, kept as 0x1E.
INSTANTIATE_TEST_SUITE_P(
    WorkedPairs, JisToSjisPairs,
    ::testing::Values(PairCase{0x24, 0x22, 0x82, 0xA0},   // あ
                      PairCase{0x21, 0x21, 0x81, 0x40},   // full-width space
                      PairCase{0x21, 0x5F, 0x81, 0x7E},   // odd first byte, sum below 0x7F
                      PairCase{0x21, 0x60, 0x81, 0x80},   // odd first byte, 0x7F skipped
                      PairCase{0x22, 0x21, 0x81, 0x9F},   // even first byte
                      PairCase{0x30, 0x21, 0x88, 0x9F},   // 亜
                      PairCase{0x5E, 0x7E, 0x9F, 0xFC},   // last first byte below 0xA0
                      PairCase{0x5F, 0x21, 0xE0, 0x40},   // first byte moved up by 0x40
                      PairCase{0x7E, 0x7E, 0xEF, 0xFC},   // highest pair
                      PairCase{0x00, 0x00, 0x71, 0x7E},   // below 0x21 rounds toward zero
                      PairCase{0x1F, 0x21, 0x80, 0x40},   // the same, odd
                      PairCase{0x20, 0x80, 0x81, 0xFE},   // second byte above the JIS range
                      PairCase{0x21, 0xE0, 0x81, 0x00},   // second byte wraps at the skip
                      PairCase{0x21, 0xE1, 0x81, 0x00},   // second byte wraps before the test
                      PairCase{0xFF, 0xFF, 0x30, 0x1E},   // both bytes wrap
                      PairCase{0xE4, 0x22, 0x22, 0xA0}),  // FANUC 24 22 after subtracting 0x40
    [](const auto& info) {
      // Four hex digits and the terminator fit, and no two rows share a pair, so gtest gets a
      // distinct name for each.
      char name[8];
      std::snprintf(name, sizeof name, "%02X%02X", info.param.first, info.param.second);
      return std::string(name);
    });

// TrimCodeList ------------------------------------------------------------------------------

TEST(TrimCodeList, JisTrimsBothEndsFanucOnlyTheStart) {
  // The s literal keeps the trailing zero byte, which a plain string literal would end before.
  const std::string text = "  \t2422\t \x00"s;
  EXPECT_EQ(convert::TrimCodeList(text, CodeSystem::Jis), "2422");
  // FANUC keeps the trailing tab, blank and zero byte, so they reach RewriteCodeList as part of
  // the last token.
  EXPECT_EQ(convert::TrimCodeList(text, CodeSystem::Fanuc), "2422\t \x00"s);
  EXPECT_EQ(convert::TrimCodeList("   ", CodeSystem::Jis), "");
  EXPECT_EQ(convert::TrimCodeList("   ", CodeSystem::Fanuc), "");
}

// RewriteCodeList ---------------------------------------------------------------------------

struct RewriteCase {
  const char* name;
  std::string text;        // as typed into the box
  CodeSystem system;
  std::optional<std::string> list;   // the Shift-JIS list, or nothing when false is returned
  std::optional<std::string> error;  // the piece named by the conversion error
};

std::ostream& operator<<(std::ostream& os, const RewriteCase& c) { return os << c.name; }

class RewriteCodeListCases : public ::testing::TestWithParam<RewriteCase> {};

TEST_P(RewriteCodeListCases, GivesTheListOrTheError) {
  const RewriteCase& c = GetParam();
  const std::string_view trimmed = convert::TrimCodeList(c.text, c.system);
  // Starts non-empty so the checks below show that a failed or false rewrite leaves the list empty
  // rather than untouched.
  std::string list = "left over";
  bool result = false;
  const auto error =
      ConvertErrorOf([&] { result = convert::RewriteCodeList(trimmed, c.system, list); });
  if (c.error) {
    ASSERT_TRUE(error.has_value()) << "no error; list '" << list << "'";
    EXPECT_EQ(*error, NotAnInteger(*c.error));
    EXPECT_EQ(list, "") << "a failed rewrite produces no list";
  } else if (c.list) {
    ASSERT_FALSE(error.has_value()) << *error;
    EXPECT_TRUE(result);
    EXPECT_EQ(list, *c.list);
  } else {
    ASSERT_FALSE(error.has_value()) << *error;
    EXPECT_FALSE(result);
    EXPECT_EQ(list, "");
  }
}

constexpr auto J = CodeSystem::Jis;
constexpr auto F = CodeSystem::Fanuc;
// Stands for no list or no error, unlike "", which expects an error naming the empty token.
const std::optional<std::string> kNone;

// Four-byte tokens come out as four upper-case digits and two-byte tokens are copied as typed,
// unchecked; a blank follows each entry. For FANUC, 0x40 comes off a four-byte token's first byte,
// so 2422 becomes E4 22 and then 22 A0. Since FANUC trims only the start, "41 " is one three-byte
// token: 41 reads, then the lone blank fails and is named, while "6 " is a two-byte token copied
// with its blank.
INSTANTIATE_TEST_SUITE_P(
    Lists, RewriteCodeListCases,
    ::testing::Values(
        RewriteCase{"jis_words", "2422 2424 41", J, "82A0 82A2 41 ", kNone},
        RewriteCase{"lower_case_read_upper_case_out", "254a", J, "8369 ", kNone},
        RewriteCase{"trimmed_tabs_and_blanks", "  \t2422\t ", J, "82A0 ", kNone},
        RewriteCase{"only_blanks", "    ", J, kNone, kNone},
        RewriteCase{"single_byte", "4", J, kNone, kNone},
        RewriteCase{"three_bytes_third_is_second_byte", "242", J, "8280 ", kNone},
        RewriteCase{"bytes_beyond_four_ignored", "242224", J, "82A0 ", kNone},
        RewriteCase{"two_byte_token_unchecked", "2422 zz", J, "82A0 zz ", kNone},
        RewriteCase{"two_byte_token_keeps_case", "2422 4a", J, "82A0 4a ", kNone},
        RewriteCase{"empty_token", "2422  2424", J, kNone, ""},
        RewriteCase{"one_byte_token", "2422 4", J, kNone, ""},
        RewriteCase{"bad_first_piece", "GG22", J, kNone, "GG"},
        RewriteCase{"bad_second_piece", "24G2", J, kNone, "G2"},
        RewriteCase{"both_bad_names_first", "GGZZ", J, kNone, "GG"},
        RewriteCase{"tab_is_no_separator", "2422\t2424", J, "82A0 ", kNone},
        RewriteCase{"out_of_range_pairs", "0000 FFFF 2080 1F21 21E0", J,
                    "717E 301E 81FE 8040 8100 ", kNone},
        RewriteCase{"fanuc_words", "6422 6424", F, "82A0 82A2 ", kNone},
        RewriteCase{"fanuc_two_byte_token_no_adjustment", "41 6422", F, "41 82A0 ", kNone},
        RewriteCase{"fanuc_first_byte_wraps", "2422", F, "22A0 ", kNone},
        RewriteCase{"fanuc_three_byte_token", "642", F, "8280 ", kNone},
        RewriteCase{"fanuc_trailing_blank_joins_last_token", "6422 ", F, "82A0 ", kNone},
        RewriteCase{"fanuc_three_byte_last_token", "41 ", F, kNone, " "},
        RewriteCase{"fanuc_two_trailing_blanks", "6422  ", F, kNone, " "},
        RewriteCase{"fanuc_one_digit_and_blank_copied", "6 ", F, "6  ", kNone},
        RewriteCase{"fanuc_leading_blanks_trimmed", " \t6422", F, "82A0 ", kNone},
        RewriteCase{"fanuc_only_blanks", "   ", F, kNone, kNone}),
    [](const auto& info) { return std::string(info.param.name); });

// Lower-case digits are read and upper case written, and the FANUC offset makes 6422 give what
// 2422 gives for JIS.
TEST(RewriteToken, FourUpperCaseDigitsAndFanucOffset) {
  EXPECT_EQ(convert::RewriteToken("2422", J), "82A0");
  EXPECT_EQ(convert::RewriteToken("6422", F), "82A0");
  EXPECT_EQ(convert::RewriteToken("7e7e", J), "EFFC");
  EXPECT_EQ(ConvertErrorOf([] { convert::RewriteToken("", J); }), NotAnInteger(""));
}
