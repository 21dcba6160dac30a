// The whole conversion of one list, as every caller runs it: outcome, trimmed text, decoded text,
// and the error with the position of the failing token in the input.
#include <gtest/gtest.h>

#include <string>

#include "Conversion.h"
#include "error_expectations.h"

using convert::ConvertOutcome;
using convert::ListSystem;

namespace {

// Each case runs one list through ConvertCodeList and fixes everything the result must show: the
// outcome, the trimmed text, the decoded text and, when error_piece is set, the piece the message
// names and the position of its token.
struct PipelineCase {
  const char* name;
  ListSystem system;
  std::string input;
  ConvertOutcome outcome;
  // Every Shift-JIS case below expects this to be empty.
  std::string trimmed;       // JIS and FANUC only
  std::string text;          // decoded, also before a failing token
  // An empty string is not the same as null: it names an empty token, as between the two blanks of
  // "41  42", while null means the conversion must not fail.
  const char* error_piece;   // the piece the conversion error names, or null
  // For "  41 G1 42" the blanks are positions 1 and 2, "41" is 3 and 4 and the blank is 5, so G1
  // starts at 6; cases that do not fail give 0.
  std::size_t position;      // of the failing token, 1-based in the input
};

// Lets gtest print a failing case by its name instead of its bytes.
std::ostream& operator<<(std::ostream& os, const PipelineCase& c) { return os << c.name; }

class PipelineCases : public ::testing::TestWithParam<PipelineCase> {};

// All three results are checked for every case, whether it fails or not, so a decoded text that is
// wrong before a failing token is caught as well.
TEST_P(PipelineCases, OutcomeTextAndError) {
  const PipelineCase& c = GetParam();
  const convert::Conversion r = convert::ConvertCodeList(c.input, c.system);
  EXPECT_EQ(r.outcome, c.outcome);
  EXPECT_EQ(r.Trimmed(c.input), c.trimmed);
  EXPECT_EQ(r.text, c.text);
  if (c.error_piece) {
    EXPECT_TRUE(r.Failed());
    // Every failing case here, rewrite failures included, must carry the NotAnInteger message for
    // its piece.
    EXPECT_EQ(r.error.message, NotAnInteger(c.error_piece));
    EXPECT_EQ(r.error.position, c.position);
  } else {
    // When Failed is true by mistake, the message is printed to show why.
    EXPECT_FALSE(r.Failed()) << r.error.message;
  }
}

// One-letter names keep each row of the table on a line or two.
constexpr auto S = ListSystem::ShiftJis;
constexpr auto J = ListSystem::Jis;
constexpr auto F = ListSystem::Fanuc;

// The piece named can be part of a token while the position stays at the token's start: in "24G2"
// the piece is "G2" and the position is 1. For " 41 " in FANUC, trimming keeps the trailing blank,
// and the lone blank is the failing piece at position 2.
INSTANTIATE_TEST_SUITE_P(
    Lists, PipelineCases,
    ::testing::Values(
        PipelineCase{"sjis_decoded", S, "82A0 41", ConvertOutcome::Decoded, "", "\x82\xA0" "A", nullptr, 0},
        PipelineCase{"sjis_error_after_leading_blanks", S, "  41 G1 42", ConvertOutcome::DecodeFailed, "",
                     "A", "G1", 6},
        PipelineCase{"sjis_empty_token", S, "41  42", ConvertOutcome::DecodeFailed, "", "A", "", 4},
        PipelineCase{"sjis_first_token_fails", S, "\t4G", ConvertOutcome::DecodeFailed, "", "", "4G", 2},
        PipelineCase{"sjis_too_short", S, " 4 ", ConvertOutcome::NothingToDecode, "", "", nullptr, 0},
        PipelineCase{"jis_trimmed_and_decoded", J, "\t 2422 2424 41 \r", ConvertOutcome::Decoded,
                     "2422 2424 41", "\x82\xA0\x82\xA2" "A", nullptr, 0},
        PipelineCase{"jis_too_short", J, " 4", ConvertOutcome::NothingToRewrite, "4", "", nullptr, 0},
        PipelineCase{"jis_blanks_only", J, "   ", ConvertOutcome::NothingToRewrite, "", "", nullptr, 0},
        PipelineCase{"jis_rewrite_error", J, "  2422 GG22", ConvertOutcome::RewriteFailed, "2422 GG22",
                     "", "GG", 8},
        PipelineCase{"jis_rewrite_error_second_half", J, "24G2", ConvertOutcome::RewriteFailed, "24G2", "",
                     "G2", 1},
        PipelineCase{"jis_empty_token", J, "2422  2424", ConvertOutcome::RewriteFailed, "2422  2424", "",
                     "", 6},
        PipelineCase{"jis_copied_token_fails_in_decoding", J, "2422 zz", ConvertOutcome::DecodeFailed,
                     "2422 zz", "\x82\xA0", "zz", 6},
        PipelineCase{"fanuc_decoded", F, "6422 6424", ConvertOutcome::Decoded, "6422 6424",
                     "\x82\xA0\x82\xA2", nullptr, 0},
        PipelineCase{"fanuc_trailing_blank_in_last_token", F, " 41 ", ConvertOutcome::RewriteFailed, "41 ",
                     "", " ", 2},
        PipelineCase{"fanuc_last_blank_alone", F, "6422  ", ConvertOutcome::RewriteFailed, "6422  ", "",
                     " ", 6},
        PipelineCase{"fanuc_copied_digit_and_blank", F, "41 6 ", ConvertOutcome::DecodeFailed, "41 6 ", "A",
                     "", 4},
        PipelineCase{"fanuc_too_short_after_decoding", F, "6 ", ConvertOutcome::NothingToDecode, "6 ", "",
                     nullptr, 0}),
    [](const auto& info) { return std::string(info.param.name); });

// Maps an index into the decoded text to the 1-based position of the token that produced that
// byte.
TEST(TokenPositionOfTextByte, NamesTheTokenThatMadeTheByte) {
  // Shift-JIS: A from 41 (position 2), 0x82 from 82 (5), A from 41 (8).
  EXPECT_EQ(convert::TokenPositionOfTextByte(" 41 82 41", S, 0), 2u);
  EXPECT_EQ(convert::TokenPositionOfTextByte(" 41 82 41", S, 1), 5u);
  EXPECT_EQ(convert::TokenPositionOfTextByte(" 41 82 41", S, 2), 8u);
  // JIS: both bytes of 2422 come from its token; 00 gives no byte and is skipped.
  EXPECT_EQ(convert::TokenPositionOfTextByte("2422 00 41", J, 1), 1u);
  // Text byte 2 is the "A" from 41, which starts at position 9, because 00 adds no byte.
  EXPECT_EQ(convert::TokenPositionOfTextByte("2422 00 41", J, 2), 9u);
  // The text has only three bytes, two from 2422 and one from 41, so index 3 lies past the end and
  // gives 0.
  EXPECT_EQ(convert::TokenPositionOfTextByte("2422 00 41", J, 3), 0u);
}

}  // namespace

// Lists rewritten and decoded a stretch at a time give what the whole list gives, wherever the
// stretches end: every stretch size from the smallest to one of half the list is tried on each.
struct StretchCase {
  const char* name;
  ListSystem system;
  // Each input is long enough to hold many stretch sizes, with failures and odd tokens spread
  // through it.
  std::string input;
};

std::ostream& operator<<(std::ostream& os, const StretchCase& c) { return os << c.name; }

class StretchCases : public ::testing::TestWithParam<StretchCase> {};

// Splitting the list must not change any result, wherever a stretch ends: inside a token, between
// its halves or on a blank.
TEST_P(StretchCases, GiveWhatTheWholeListGives) {
  const StretchCase& c = GetParam();
  convert::Conversion whole;
  // The run with stretch 0 is the reference that every split run is compared against.
  convert::ConvertCodeListInSteps(c.input, c.system, whole, 0);
  // Stretch 1 is never tried. A 20-byte list tries stretches 2 through 10, since 2 * 10 = 20.
  for (std::size_t stretch = 2; 2 * stretch <= c.input.size(); ++stretch) {
    convert::Conversion r;
    // A fresh Conversion for each size means nothing carries over from the size before.
    convert::ConvertCodeListInSteps(c.input, c.system, r, stretch);
    EXPECT_EQ(r.outcome, whole.outcome) << "stretch " << stretch;
    EXPECT_EQ(r.Trimmed(c.input), whole.Trimmed(c.input)) << "stretch " << stretch;
    EXPECT_EQ(r.text, whole.text) << "stretch " << stretch;
    // The error is compared as well, so a failure that a later stretch finds must give the same
    // message and position as the whole list.
    EXPECT_EQ(r.error.message, whole.error.message) << "stretch " << stretch;
    EXPECT_EQ(r.error.position, whole.error.position) << "stretch " << stretch;
  }
}

// Failures sit first, in the middle and last, one after another, and next to empty, one-byte and
// over-long tokens, control bytes and split characters, so that stretch ends land on each kind.
INSTANTIATE_TEST_SUITE_P(
    Lists, StretchCases,
    ::testing::Values(
        StretchCase{"jis_decoded", J, " 2422 2424 41 3021 2422 42 2425 \t"},
        StretchCase{"jis_fails_first", J, "G1 2422 2424 41 3021 2422 42 2425"},
        StretchCase{"jis_fails_in_the_middle", J, "2422 2424 41 3021 zz 2422 42 2425 43"},
        StretchCase{"jis_fails_at_the_end", J, "2422 2424 41 3021 2422 42 2425 G1"},
        StretchCase{"jis_two_failing_tokens", J, "2422 41 4G 3021 2422 G1 2425 42"},
        StretchCase{"jis_rewrite_fails_after_decoding_fails", J, "2422 41 4G 3021 2422 42 GG22 2425 42"},
        StretchCase{"jis_one_byte_token_after_decoding_fails", J, "2422 41 4G 3021 2422 42 4 2425 42"},
        StretchCase{"jis_one_byte_token_first", J, "4 2422 2424 41 3021 2422 42 2425"},
        StretchCase{"jis_one_byte_token_last", J, "2422 2424 41 3021 2422 42 2425 4"},
        StretchCase{"jis_empty_token", J, "2422 2424 41 3021  2422 42 2425 43"},
        StretchCase{"jis_two_empty_tokens", J, "2422 2424 41   3021 2422 42 2425 43"},
        StretchCase{"jis_rewrite_fails_last", J, "2422 2424 41 3021 2422 42 2425 242G"},
        StretchCase{"jis_control_bytes_in_tokens", J, "2422 4\x01 \x01\x01 3021 \x02" "A 2422 42"},
        StretchCase{"jis_line_breaks_and_zero_bytes", J, "2422 0A 3021 00 0D 0000 2422 0A 42"},
        StretchCase{"jis_split_character", J, "2422 82 A0 3021 88 2422 9F 42 82"},
        StretchCase{"jis_long_and_short_tokens", J, "242224 242 2422 41 2422242 3021 2422"},
        StretchCase{"fanuc_decoded", F, "6422 6424 41 7021 6422 42 6425"},
        StretchCase{"fanuc_fails_in_the_middle", F, "6422 6424 41 G1 7021 6422 42 6425"},
        StretchCase{"fanuc_rewrite_fails", F, "6422 6424 41 G1 7021 6422 42 64G5"},
        StretchCase{"fanuc_trailing_bytes", F, "6422 6424 41 G1 7021 6422 42 \x01\x01 \t"},
        StretchCase{"fanuc_trailing_blank", F, "6422 6424 41 7021 6422 42 4 "},
        StretchCase{"sjis_decoded", S, " 82A0 82A2 41 889F 82A0 42 82A4 \t"},
        StretchCase{"sjis_fails_first", S, "G1 82A0 82A2 41 889F 82A0 42 82A4"},
        StretchCase{"sjis_fails_in_the_middle", S, "82A0 82A2 41 889F zz 82A0 42 82A4 43"},
        StretchCase{"sjis_fails_at_the_end", S, "82A0 82A2 41 889F 82A0 42 82A4 G1"},
        StretchCase{"sjis_empty_token", S, "82A0 82A2 41 889F  82A0 42 82A4 43"},
        StretchCase{"sjis_two_empty_tokens", S, "82A0 82A2 41   889F 82A0 42 82A4 43"},
        StretchCase{"sjis_line_breaks_and_zero_bytes", S, "82A0 0A 889F 00 0D 0000 82A0 0A 42"},
        StretchCase{"sjis_long_and_short_tokens", S, "82A0A2 82A 82A0 41 82A0A24 889F 82A0"}),
    [](const auto& info) { return std::string(info.param.name); });
