// A dump read by quill's line stream gives the same output, the same error lines and the same
// status whether its input comes whole or a byte at a time.
#include <gtest/gtest.h>

#include <string>

#include "QuillStream.h"

namespace {

using convert::ListSystem;

struct PiecesCase {
  const char* name;
  ListSystem system;
  bool swap, keep_going, cp932;
  std::string input;
  std::string placed;  // an error line that the whole input gives
};

std::ostream& operator<<(std::ostream& os, const PiecesCase& c) { return os << c.name; }

class DumpPieces : public ::testing::TestWithParam<PiecesCase> {};

TEST_P(DumpPieces, GivesTheSameFedWholeAsFedAByteAtATime) {
  const PiecesCase& c = GetParam();
  quill::Options options;
  options.direction = quill::Direction::Decode;
  options.system = c.system;
  options.form = lines::HexForm::Dump;
  options.swap = c.swap;
  options.keep_going = c.keep_going;
  const auto codec = c.cp932 ? codepage::MakeCp932Codec() : codepage::MakeUtf8Codec();
  const quill_test::Streamed whole = quill_test::StreamLines(options, *codec, c.input, c.input.size() + 1);
  EXPECT_TRUE(whole.failed);
  EXPECT_NE(whole.err.find(c.placed), std::string::npos) << whole.err;
  for (std::size_t piece = 1; piece <= 17; ++piece) {
    const quill_test::Streamed pieces = quill_test::StreamLines(options, *codec, c.input, piece);
    EXPECT_EQ(pieces.out, whole.out) << "pieces of " << piece;
    EXPECT_EQ(pieces.err, whole.err) << "pieces of " << piece;
    EXPECT_EQ(pieces.failed, whole.failed) << "pieces of " << piece;
  }
}

const PiecesCase kCases[] = {
    // Found by the fuzz target of quill's lines (its input less the two bytes of options). Line
    // 7 ends in a byte alone, told when line 8 is refused; the pair of line 9 after it is placed
    // at its token as the same pair of line 4 is.
    {"FanucSwappedKeepGoingCp932", ListSystem::Fanuc, true, true, true,
     std::string("\x92" "dd\x00\xe3\x81\xe3" "40\n\x85\xe2\x81\xd3\x05 \xef\xbb\xbf" "8282\\xa01\r\n41 GA'\n%83A'\n"
                 "%82z1\n\n642%a01\r\n41 GA'\n%83A'\n%82z1\n\n642%88\xda" "A\x82\x8c\xe3\x81\xe3\n{J\xef\xbb\n\xb0\n",
                 100),
     "in:9:4: A: '4183' "},
};

INSTANTIATE_TEST_SUITE_P(Cases, DumpPieces, ::testing::ValuesIn(kCases),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
