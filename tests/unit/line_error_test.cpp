// The error records of the line layer's stream: the failing line's number and start in the
// input, the failing token's or character's byte offset, length and column in the line, and the
// text a failed line keeps, for inputs fed whole and in small pieces. UTF-8 is written as bytes:
// this file's literals are code page 932.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "LineStream.h"

namespace {

using convert::ListSystem;
using lines::Direction;

struct Recorded final : lines::ErrorSink {
  void Failed(const lines::LineError& error) override { errors.push_back(error); }
  std::vector<lines::LineError> errors;
};

struct Place {
  std::size_t line, line_start, byte, length, column;
};

struct RecordCase {
  const char* name;
  Direction direction;
  ListSystem system;
  std::string input;  // UTF-8
  std::vector<Place> places;
  std::string kept_output;  // the output with every failed line's text kept
};

std::ostream& operator<<(std::ostream& os, const RecordCase& c) { return os << c.name; }

class LineErrorRecords : public ::testing::TestWithParam<RecordCase> {};

// Streams `input` in pieces of `piece` bytes, keep going, into `out`.
std::vector<lines::LineError> Stream(const RecordCase& c, lines::FailedText failed_text, std::size_t piece,
                                     std::string& out) {
  const auto codec = codepage::MakeUtf8Codec();
  lines::LineOptions options;
  options.direction = c.direction;
  options.system = c.system;
  options.keep_going = true;
  options.failed_text = failed_text;
  lines::StringOutput output;
  Recorded recorded;
  lines::LineStream stream(options, *codec, output, recorded);
  stream.Begin();
  for (std::size_t i = 0; i < c.input.size(); i += piece) EXPECT_TRUE(stream.Feed(std::string_view(c.input).substr(i, piece)));
  EXPECT_TRUE(stream.End());
  EXPECT_TRUE(stream.Flush());
  out = output.text;
  return recorded.errors;
}

TEST_P(LineErrorRecords, PlaceTheFailureInTheInput) {
  const RecordCase& c = GetParam();
  for (const std::size_t piece : {c.input.size(), std::size_t{1}, std::size_t{3}}) {
    SCOPED_TRACE(piece);
    std::string kept_out, dropped_out;
    const auto kept = Stream(c, lines::FailedText::Kept, piece, kept_out);
    const auto dropped = Stream(c, lines::FailedText::Dropped, piece, dropped_out);
    ASSERT_EQ(kept.size(), c.places.size());
    ASSERT_EQ(dropped.size(), c.places.size());
    for (std::size_t k = 0; k < c.places.size(); ++k) {
      const Place& want = c.places[k];
      for (const lines::LineError& e : {kept[k], dropped[k]}) {
        EXPECT_EQ(e.line, want.line);
        EXPECT_EQ(e.line_start, want.line_start);
        EXPECT_EQ(e.byte, want.byte);
        EXPECT_EQ(e.length, want.length);
        EXPECT_EQ(e.column, want.column);
        EXPECT_FALSE(e.message.empty());
      }
      EXPECT_EQ(kept[k].message, dropped[k].message);
      EXPECT_EQ(dropped[k].kept, 0u);
      // The place lies within its line.
      const std::string_view line = std::string_view(c.input).substr(want.line_start);
      EXPECT_LE(want.byte + want.length, line.find('\n') == std::string_view::npos ? line.size() : line.find('\n'));
    }
    EXPECT_EQ(kept_out, c.kept_output);
  }
}

// "あ" is E3 81 82 in UTF-8, 82 A0 in code page 932; "😀" (U+1F600, no code page 932 form) is
// F0 9F 98 80; "ⅰ" (U+2170, a code page 932 character outside JIS X 0208) is E2 85 B0.
INSTANTIATE_TEST_SUITE_P(
    Cases, LineErrorRecords,
    ::testing::Values(
        RecordCase{"BadToken", Direction::Decode, ListSystem::ShiftJis, "41 G1 42\n", {{1, 0, 3, 2, 4}}, "A\n"},
        RecordCase{"LaterLinesWithCrLf",
                   Direction::Decode,
                   ListSystem::ShiftJis,
                   "41\r\n82A0 ZZ\r\n42\r\n",
                   {{2, 4, 5, 2, 6}},
                   "A\r\n\xE3\x81\x82\r\nB\r\n"},
        RecordCase{"EmptyTokenHasNoLength", Direction::Decode, ListSystem::ShiftJis, "41  42", {{1, 0, 3, 0, 4}}, "A\n"},
        // The list is read as code page 932: the token "あ1" is 4 bytes of the line, 2 characters.
        RecordCase{"TokenAfterAWideCharacter",
                   Direction::Decode,
                   ListSystem::ShiftJis,
                   "\xE3\x81\x82 41\n41 \xE3\x81\x82"
                   "1 42\n",
                   {{1, 0, 0, 3, 1}, {2, 7, 3, 4, 4}},
                   "\n"
                   "A\n"},
        // A character without a code page 932 form: the token from it to the next blank.
        RecordCase{"CharacterWithoutCp932Form",
                   Direction::Decode,
                   ListSystem::ShiftJis,
                   "41 \xF0\x9F\x98\x80"
                   "1 42",
                   {{1, 0, 3, 5, 4}},
                   "A\n"},
        // A decoded line break would split the line: the text before its token is kept.
        RecordCase{"DecodedLineBreak", Direction::Decode, ListSystem::ShiftJis, "41 0A 42\n", {{1, 0, 3, 2, 4}}, "A\n"},
        RecordCase{"TrimmedJisList",
                   Direction::Decode,
                   ListSystem::Jis,
                   "2422\n  2422 G1 \n",
                   {{2, 5, 7, 2, 8}},
                   "\xE3\x81\x82\n\xE3\x81\x82\n"},
        RecordCase{"ByteOrderMarkBeforeLineOne",
                   Direction::Decode,
                   ListSystem::ShiftJis,
                   "\xEF\xBB\xBF"
                   "41 G1\n",
                   {{1, 3, 3, 2, 4}},
                   "A\n"},
        RecordCase{"EncodeWithoutCp932Form",
                   Direction::Encode,
                   ListSystem::ShiftJis,
                   "a\xE3\x81\x82\xF0\x9F\x98\x80"
                   "b\n",
                   {{1, 0, 4, 4, 3}},
                   "61 82A0\n"},
        RecordCase{"EncodeWithoutJisCode",
                   Direction::Encode,
                   ListSystem::Jis,
                   "x\n"
                   "x\xE2\x85\xB0y\n",
                   {{2, 2, 1, 3, 2}},
                   "78\n78\n"}));

}  // namespace
