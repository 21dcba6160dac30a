// A failing line checked without its converted text: the stepwise check of a code page 932 text
// against the codec's whole conversion, and quill's line conversion, which keeps no text of a
// failed line, against the page's, which keeps it: the same error, column and message.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <utility>

#include "LineConverter.h"

using convert::ListSystem;
using lines::Direction;
using lines::LineConverter;

namespace {

std::string Repeat(std::string_view piece, std::size_t times) {
  std::string out;
  for (std::size_t i = 0; i < times; ++i) out += piece;
  return out;
}

struct CheckCase {
  const char* name;
  std::string text;        // code page 932
  std::size_t offset;      // of the first byte that cannot be written, npos for none
  std::size_t length = 1;  // of the failing bytes
};

std::ostream& operator<<(std::ostream& os, const CheckCase& c) { return os << c.name; }

class StepwiseCheck : public ::testing::TestWithParam<CheckCase> {};

TEST_P(StepwiseCheck, FindsWhatTheWholeConversionFinds) {
  const CheckCase& c = GetParam();
  const auto codec = codepage::MakeUtf8Codec();
  std::string whole;
  codepage::TextFailure expected;
  const bool converts = codec->FromCp932(c.text, whole, expected);
  ASSERT_EQ(converts, c.offset == std::string::npos);
  if (!converts) {
    ASSERT_EQ(expected.offset, c.offset);
    ASSERT_EQ(expected.length, c.length);
  }
  // Steps of every size from one byte on, so that each character boundary is a step's edge once.
  for (std::size_t step = 1; step <= c.text.size() + 1; ++step) {
    codepage::TextFailure failure;
    ASSERT_EQ(codepage::CheckFromCp932(*codec, c.text, failure, step), converts) << "step " << step;
    if (converts) continue;
    EXPECT_EQ(failure.offset, expected.offset) << "step " << step;
    EXPECT_EQ(failure.length, expected.length) << "step " << step;
    EXPECT_EQ(failure.code_point, expected.code_point) << "step " << step;
  }
}

const size_t kNone = std::string::npos;

INSTANTIATE_TEST_SUITE_P(
    Cp932Texts, StepwiseCheck,
    ::testing::Values(
        CheckCase{"double_byte_characters_that_convert", "\x82\xA0" "A\x82\xA0\x88\x9F" "B", kNone},
        // A step of one or three bytes ends after the lead byte's trail byte, never between.
        CheckCase{"lead_byte_at_a_step_edge_then_a_failure", "AB\x82\xA0\x83\x41\x80", 6},
        CheckCase{"failure_in_a_later_step", "ABCDEFGH\xA0", 8},
        CheckCase{"lead_byte_as_the_last_byte", "AB\x82\xA0\x82", 4},
        CheckCase{"lead_byte_with_a_byte_that_is_no_trail", "A\x82\xA0\x81\x20" "B", 3, 2},
        CheckCase{"unassigned_double_byte_code", "\x82\xA0\x85\x40" "A", 2, 2}),
    [](const auto& info) { return std::string(info.param.name); });

struct LineCase {
  const char* name;
  Direction direction;
  ListSystem system;
  bool cp932;
  std::string line;
  std::size_t column;  // of the failure
};

std::ostream& operator<<(std::ostream& os, const LineCase& c) { return os << c.name; }

class FailedLine : public ::testing::TestWithParam<LineCase> {};

TEST_P(FailedLine, GivesTheSameErrorWithoutItsText) {
  const LineCase& c = GetParam();
  const auto codec = c.cp932 ? codepage::MakeCp932Codec() : codepage::MakeUtf8Codec();
  LineConverter kept(c.direction, c.system, *codec, lines::FailedText::Kept);
  LineConverter dropped(c.direction, c.system, *codec, lines::FailedText::Dropped);
  std::string kept_out, dropped_out = "before";
  lines::LineError kept_error, dropped_error;
  ASSERT_FALSE(kept.Convert(c.line, kept_out, kept_error));
  ASSERT_FALSE(dropped.Convert(c.line, dropped_out, dropped_error));
  EXPECT_EQ(kept_error.column, c.column);
  EXPECT_EQ(dropped_error.column, c.column);
  EXPECT_EQ(dropped_error.message, kept_error.message);
  EXPECT_EQ(std::pair(dropped_error.byte, dropped_error.length), std::pair(kept_error.byte, kept_error.length));
  EXPECT_FALSE(dropped_error.message.empty());
  EXPECT_EQ(dropped_out, "");
  EXPECT_EQ(dropped_error.kept, 0u);
  EXPECT_EQ(kept_error.kept, kept_out.size());
}

// The lines are longer than a step of the check (codepage::kCheckStep, 64 KB of text), so that
// what fails lies in a later step.
const std::size_t kStep = codepage::kCheckStep;

INSTANTIATE_TEST_SUITE_P(
    LongLines, FailedLine,
    ::testing::Values(
        LineCase{"decode_failing_at_its_end", Direction::Decode, ListSystem::ShiftJis, false,
                 Repeat("82A0 ", 40000) + "G1", 40000 * 5 + 1},
        LineCase{"decode_with_a_byte_that_is_no_text_in_a_later_step", Direction::Decode, ListSystem::ShiftJis,
                 false, Repeat("41 ", kStep + 100) + "80 G1", (kStep + 100) * 3 + 1},
        // The lead byte stands last in the first step of the check and takes its trail byte with it.
        LineCase{"decode_with_a_lead_byte_at_a_step_edge", Direction::Decode, ListSystem::ShiftJis, false,
                 Repeat("41 ", kStep - 1) + "82A0 80 G1", (kStep - 1) * 3 + 5 + 1},
        // The text of the failed list ends in a lead byte that waits for a trail byte: no error of
        // its own, the failing token's error.
        LineCase{"decode_ending_in_a_lead_byte_at_a_step_edge", Direction::Decode, ListSystem::ShiftJis, false,
                 Repeat("41 ", kStep - 1) + "82 G1", (kStep - 1) * 3 + 3 + 1},
        LineCase{"decode_with_a_line_break_in_a_later_step", Direction::Decode, ListSystem::ShiftJis, false,
                 Repeat("41 ", kStep + 100) + "0A G1", (kStep + 100) * 3 + 1},
        LineCase{"decode_jis_failing_at_its_end", Direction::Decode, ListSystem::Jis, false,
                 Repeat("2422 ", 40000) + "G1", 40000 * 5 + 1},
        LineCase{"decode_cp932_failing_at_its_end", Direction::Decode, ListSystem::ShiftJis, true,
                 Repeat("41 ", kStep + 100) + "80 G1", (kStep + 100) * 3 + 3 + 1},
        LineCase{"encode_failing_at_its_end", Direction::Encode, ListSystem::ShiftJis, false,
                 Repeat("\xE3\x81\x82", kStep) + "\xE2\x82\xAC", kStep + 1},
        // A character without a code in a later step comes before the character that is no text.
        LineCase{"encode_without_a_code_in_a_later_step", Direction::Encode, ListSystem::ShiftJis, false,
                 Repeat("\xE3\x81\x82", kStep) + std::string(1, '\0') + "\xE2\x82\xAC", kStep + 1},
        LineCase{"encode_cp932_without_a_code_in_a_later_step", Direction::Encode, ListSystem::ShiftJis, true,
                 Repeat("\x82\xA0", kStep) + std::string(1, '\0') + "\x80", kStep + 1}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
