/*
 * Checks DecodeCodeList and DecodeToken against tables of lists and tokens. Each parameterized
 * case runs DecodeCodeList with a callback that collects the pieces, catches the conversion error
 * through ConvertErrorOf, and compares the pieces, the piece the error names and the returned
 * flag. DecodeToken is then checked alone for how a token's length decides its piece.
 */
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "CodeList.h"
#include "error_expectations.h"

using namespace std::string_literals;

struct DecodeCase {
  const char* name;
  std::string list;
  bool result;                       // what DecodeCodeList returns when no error is raised
  std::vector<std::string> pieces;   // handed to append, in order (also before an error)
  std::optional<std::string> error;  // the piece named by the conversion error
};

// Lets gtest report a failing case by its name rather than by its bytes.
std::ostream& operator<<(std::ostream& os, const DecodeCase& c) { return os << c.name; }

class DecodeCodeListCases : public ::testing::TestWithParam<DecodeCase> {};

TEST_P(DecodeCodeListCases, HandsOnPiecesInOrder) {
  const DecodeCase& c = GetParam();
  std::vector<std::string> pieces;
  // Starts opposite the expected value, so the later check passes only if DecodeCodeList returned
  // and the assignment ran.
  bool result = !c.result;
  const auto error = ConvertErrorOf([&] {
    result = convert::DecodeCodeList(c.list, [&](std::string_view p) { pieces.emplace_back(p); });
  });
  // Checked even when an error is raised: error_after_pieces expects the A before G1 to have been
  // handed on already.
  EXPECT_EQ(pieces, c.pieces);
  if (c.error) {
    ASSERT_TRUE(error.has_value()) << "no error";
    EXPECT_EQ(*error, NotAnInteger(*c.error));
  } else {
    ASSERT_FALSE(error.has_value()) << *error;
    EXPECT_EQ(result, c.result);
  }
}

// No error expected; an expected error naming the empty string is written "" instead, as in
// two_blanks, where the empty token between the blanks fails.
const std::optional<std::string> kNone;

// Ends are trimmed, single blanks split tokens, and each token gives one piece; under two bytes
// after trimming the result is false with no pieces. Traced: "414" reads 41 and then the lone 4,
// giving A and 04 as one piece, and "0041" gives an empty piece since its first byte is zero.
INSTANTIATE_TEST_SUITE_P(
    Lists, DecodeCodeListCases,
    ::testing::Values(
        DecodeCase{"double_and_single", "82A0 41", true, {"\x82\xA0", "A"}, kNone},
        DecodeCase{"lower_case", "82a0", true, {"\x82\xA0"}, kNone},
        DecodeCase{"trimmed_ends", " \t\r\n82A0 41\r\n\t ", true, {"\x82\xA0", "A"}, kNone},
        DecodeCase{"rewritten_list_closing_blank", "82A0 82A2 41 ", true,
                   {"\x82\xA0", "\x82\xA2", "A"}, kNone},
        DecodeCase{"empty", "", false, {}, kNone},
        DecodeCase{"only_blanks_and_controls", " \t\r\n ", false, {}, kNone},
        DecodeCase{"single_byte", "  4 ", false, {}, kNone},
        DecodeCase{"two_blanks", "41  42", true, {"A"}, ""},
        DecodeCase{"lone_last_digit", "41 4", true, {"A"}, ""},
        DecodeCase{"three_digits", "414", true, {"A\x04"}, kNone},
        DecodeCase{"five_or_more_ignored", "82A0FF", true, {"\x82\xA0"}, kNone},
        DecodeCase{"junk_after_four_ignored", "82A0\x01zz\x82", true, {"\x82\xA0"}, kNone},
        DecodeCase{"zero_single", "00", true, {""}, kNone},
        DecodeCase{"zero_first_of_pair", "0041", true, {""}, kNone},
        DecodeCase{"zero_second_of_pair", "4100", true, {"A"}, kNone},
        DecodeCase{"bad_single", "4G", true, {}, "4G"},
        DecodeCase{"bad_second_half", "82G0", true, {}, "G0"},
        DecodeCase{"bad_first_half_named_first", "G1G2", true, {}, "G1"},
        DecodeCase{"error_after_pieces", "41 G1 42", true, {"A"}, "G1"},
        DecodeCase{"tab_is_part_of_token", "41\t42", true, {}, "\t4"},
        DecodeCase{"ideographic_blank_is_part_of_token", "41\x81\x40" "42", true, {}, "\x81\x40"},
        DecodeCase{"split_pair", "82 A0", true, {"\x82", "\xA0"}, kNone},
        DecodeCase{"short_tokens_between_long_ones", "41 42 82A0 4 42", true,
                   {"A", "B", "\x82\xA0"}, ""},
        DecodeCase{"blank_within_four_bytes_of_a_blank", "41 4 42", true, {"A"}, ""}),
    [](const auto& info) { return std::string(info.param.name); });

struct TokenCase {
  std::string token;
  std::string piece;
};

// "00A0" gives an empty piece while "8200" keeps 82: a zero first byte empties the piece, a zero
// second byte is only dropped.
TEST(DecodeToken, PieceByTokenLength) {
  const TokenCase cases[] = {
      {"41", "A"}, {"ff", "\xFF"}, {"00", ""}, {"413", "A\x03"},
      {"82A0", "\x82\xA0"}, {"0000", ""}, {"00A0", ""}, {"8200", "\x82"}, {"82A0G", "\x82\xA0"},
  };
  for (const TokenCase& c : cases) {
    EXPECT_EQ(convert::DecodeToken(c.token).view(), c.piece) << c.token;
  }
  EXPECT_EQ(ConvertErrorOf([] { convert::DecodeToken(""); }), NotAnInteger(""));
  // A single digit is read, then the empty second piece fails: nothing of the token is kept.
  EXPECT_EQ(ConvertErrorOf([] { convert::DecodeToken("4"); }), NotAnInteger(""));
  EXPECT_EQ(ConvertErrorOf([] { convert::DecodeToken("G"); }), NotAnInteger("G"));
}
