// The fast paths of quill's lines against the full conversion: the lines a batch is made of go
// the fast way with the right text or codes; every line it leaves is one the full conversion
// must take (an error, a token that is not two or four digits, a character split over two
// tokens); and wherever it converts, the full conversion gives the same bytes.
#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>
#include <vector>

#include "Quill.h"
#include "QuillStream.h"

using convert::ListSystem;
using quill::Direction;

namespace {

std::string U8(const char8_t* s) { return reinterpret_cast<const char*>(s); }

struct FastCase {
  const char* name;
  Direction direction;
  ListSystem system;
  bool cp932;
  std::string line;
  bool fast;       // taken by the fast path
  bool converts;    // converted by the full conversion
  std::string out;  // the converted line
};

std::ostream& operator<<(std::ostream& os, const FastCase& c) { return os << c.name; }

std::unique_ptr<codepage::TextCodec> CodecOf(bool cp932) {
  return cp932 ? codepage::MakeCp932Codec() : codepage::MakeUtf8Codec();
}

// The fast path alone: true with its line in `out`.
bool Fast(lines::LineConverter& converter, std::string_view line, std::string& out) {
  lines::OutputBuffer buffer;
  buffer.Append("<");  // what the buffer already holds stays in front
  if (!converter.ConvertFast(line, buffer)) {
    EXPECT_EQ(buffer.View(), "<");
    return false;
  }
  EXPECT_EQ(buffer.View().substr(0, 1), "<");
  out = std::string(buffer.View().substr(1));
  return true;
}

class FastPath : public ::testing::TestWithParam<FastCase> {};

TEST_P(FastPath, TakesTheLineAsTheFullConversionDoesOrLeavesIt) {
  const FastCase& c = GetParam();
  const auto codec = CodecOf(c.cp932);
  lines::LineConverter converter(c.direction, c.system, *codec);
  std::string fast;
  EXPECT_EQ(Fast(converter, c.line, fast), c.fast);
  if (c.fast) {
    EXPECT_EQ(fast, c.out);
  }
  std::string full;
  lines::LineError error;
  const bool ok = converter.Convert(c.line, full, error);
  EXPECT_EQ(ok, c.converts) << error.message;
  if (ok) {
    EXPECT_EQ(full, c.out);
  }
}

const auto D = Direction::Decode;
const auto E = Direction::Encode;
const auto S = ListSystem::ShiftJis;
const auto J = ListSystem::Jis;
const auto F = ListSystem::Fanuc;

INSTANTIATE_TEST_SUITE_P(
    Lines, FastPath,
    ::testing::Values(
        // Taken: whole characters, one or two to a token, in every code system.
        FastCase{"SjisMixed", D, S, false, "8341 41 82A0 B1", true, true, U8(u8"アAあｱ")},
        FastCase{"SjisTwoSinglesInOneToken", D, S, false, "4142 43", true, true, "ABC"},
        FastCase{"SjisLowerCaseAndBlanksAround", D, S, false, " \t82a0 41\t ", true, true, U8(u8"あA")},
        FastCase{"SjisTabByte", D, S, false, "41 09 42", true, true, "A\tB"},
        FastCase{"SjisIbmExtension", D, S, false, "FA40", true, true, U8(u8"ⅰ")},
        FastCase{"JisKanjiAndSingle", D, J, false, "3021 41 2422", true, true, U8(u8"亜Aあ")},
        FastCase{"FanucKanji", D, F, false, " 7021 6422 41", true, true, U8(u8"亜あA")},
        FastCase{"Cp932Raw", D, S, true, "82A0 41", true, true, "\x82\xA0" "A"},
        FastCase{"Cp932RawUnassignedPair", D, S, true, "8540", true, true, "\x85\x40"},
        FastCase{"EncodeSjis", E, S, false, U8(u8"アAあｱ"), true, true, "8341 41 82A0 B1"},
        FastCase{"EncodeJis", E, J, false, U8(u8"亜Aあ"), true, true, "3021 41 2422"},
        FastCase{"EncodeFanuc", E, F, false, U8(u8"亜ｱ"), true, true, "7021 B1"},
        FastCase{"EncodeTwoByteUtf8", E, S, false, U8(u8"§Ω"), true, true, "8198 83B6"},
        FastCase{"EncodeEmptyLine", E, S, false, "", true, true, ""},
        // Left to the full conversion, which decodes them.
        FastCase{"SplitCharacter", D, S, false, "83 41", false, true, U8(u8"ア")},
        FastCase{"LeadByteEndsAToken", D, S, false, "4183 41", false, true, U8(u8"Aア")},
        FastCase{"FiveDigits", D, S, false, "82A01", false, true, U8(u8"あ")},
        FastCase{"ThreeDigits", D, S, false, "41F", false, true, "A\x0F"},
        FastCase{"ZeroByte", D, S, false, "00 41 4100", false, true, "AA"},
        FastCase{"TooShort", D, S, false, " 4 ", false, true, ""},
        FastCase{"FanucTrailingBlank", D, F, false, "7021 ", false, true, U8(u8"亜")},
        FastCase{"NotAscii", D, S, false, U8(u8"８２Ａ０"), false, false, ""},
        // Left to the full conversion, which fails them.
        FastCase{"DoubleBlank", D, S, false, "41  42", false, false, ""},
        FastCase{"NotHex", D, S, false, "41 4G", false, false, ""},
        FastCase{"LoneLeadByteAtTheEnd", D, S, false, "41 83", false, false, ""},
        FastCase{"LineBreakByte", D, S, false, "41 0A", false, false, ""},
        FastCase{"CarriageReturnRaw", D, S, true, "410D", false, false, ""},
        FastCase{"NoCharacter", D, S, false, "80", false, false, ""},
        FastCase{"EncodeEmoji", E, S, false, U8(u8"A😀"), false, false, ""},
        FastCase{"EncodeIbmExtensionInJis", E, J, false, U8(u8"ⅰ"), false, false, ""},
        FastCase{"EncodeZeroByte", E, S, false, std::string("A\0B", 3), false, false, ""},
        FastCase{"EncodeBrokenUtf8", E, S, false, "A\xE3\x81", false, false, ""},
        FastCase{"EncodeOverlongUtf8", E, S, false, "\xE0\x81\x81" "A", false, false, ""},
        FastCase{"EncodeSurrogate", E, S, false, "\xED\xA0\x80" "A", false, false, ""},
        FastCase{"EncodeYenSign", E, S, false, U8(u8"¥"), false, false, ""}),
    [](const auto& info) { return std::string(info.param.name); });

// A run over many lines stops before the first line it leaves (and says that it refused it) and
// before a line not yet ended (which it does not refuse: the line may still go the fast way
// whole), keeps every line ending as it came, and a CR without LF stays in its line.
struct LinesCase {
  const char* name;
  Direction direction;
  ListSystem system;
  std::string text;
  std::size_t lines;
  std::size_t read;
  std::string out;
  bool refused;
};

std::ostream& operator<<(std::ostream& os, const LinesCase& c) { return os << c.name; }

class FastLinesCases : public ::testing::TestWithParam<LinesCase> {};

TEST_P(FastLinesCases, StopsWhereTheFullConversionTakesOver) {
  const LinesCase& c = GetParam();
  const auto codec = CodecOf(false);
  lines::LineConverter converter(c.direction, c.system, *codec);
  lines::OutputBuffer buffer;
  const convert::FastRun done = converter.ConvertLinesFast(c.text, buffer);
  EXPECT_EQ(done.lines, c.lines);
  EXPECT_EQ(done.read, c.read);
  EXPECT_EQ(buffer.View(), c.out);
  EXPECT_EQ(done.refused, c.refused);
}

INSTANTIATE_TEST_SUITE_P(
    Runs, FastLinesCases,
    ::testing::Values(
        LinesCase{"DecodeEndings", D, S, "82A0 41\r\n8341\nB1", 2, 14, U8(u8"あA\r\nア\n"), false},
        LinesCase{"DecodeEmptyLineIsTheFullConversions", D, S, "41\n\n42\n", 1, 3, "A\n", true},
        LinesCase{"DecodeStopsAtASplitCharacter", D, S, "41\n83 41\n42\n", 1, 3, "A\n", true},
        LinesCase{"DecodeBlankLineIsTheFullConversions", D, S, "41\n \n42\n", 1, 3, "A\n", true},
        LinesCase{"DecodeFanucCrLf", D, F, "7021\r\n7021 \n", 1, 6, U8(u8"亜\r\n"), true},
        LinesCase{"DecodeBlanksBeforeTheEnding", D, S, "4142 \n\t43\r\r\n44\n", 3, 15, "AB\nC\r\nD\n", false},
        LinesCase{"DecodeCarriageReturnInsideAToken", D, S, "41\r42\n43\n", 0, 0, "", true},
        LinesCase{"EncodeEndings", E, S, U8(u8"あA\r\n\nア\nｱ"), 3, 11, "82A0 41\r\n\n8341\n", false},
        LinesCase{"EncodeLoneCarriageReturn", E, S, "A\rB\r\r\n", 1, 6, "41 0D 42 0D\r\n", false},
        LinesCase{"EncodeStopsAtAnEmoji", E, J, U8(u8"亜\n😀\n亜\n"), 1, 4, "3021\n", true},
        LinesCase{"EncodeCarriageReturnAtTheEnd", E, S, "A\r", 0, 0, "", false},
        LinesCase{"DecodeLeftLineNotYetEnded", D, S, "41\n83 41", 1, 3, "A\n", false},
        LinesCase{"EncodeLeftLineNotYetEnded", E, S, U8(u8"A\n😀A"), 1, 2, "41\n", false}),
    [](const auto& info) { return std::string(info.param.name); });

// Random lines of the tokens that matter: wherever the fast path converts, the full conversion
// gives the same bytes, and it converts most lines of whole characters.
TEST(FastLines, AgreeWithTheFullConversion) {
  std::mt19937 rng(932);
  // First the whole characters of each code system, then the rest.
  const std::vector<std::string> pieces = {"41", "82A0", "8341", "3021", "2422", "7021", "6422",
                                           "83", "40", "B1", "00", "0A", "80", "FA40", "8540", "EFFF",
                                           "82a0", "4183", "41A", "82A01", "", " ", "\t", "G1"};
  const std::vector<std::string> characters = {"A", " ", U8(u8"あ"), U8(u8"亜"), U8(u8"ｱ"),
                                               U8(u8"ⅰ"), U8(u8"§"), U8(u8"😀"), U8(u8"¥"),
                                               std::string(1, '\0'), "\xE3\x81"};
  for (const bool cp932 : {false, true}) {
    const auto codec = CodecOf(cp932);
    for (const auto direction : {D, E}) {
      if (direction == E && cp932) continue;  // the fast encoding reads UTF-8
      for (const auto system : {S, J, F}) {
        lines::LineConverter converter(direction, system, *codec);
        std::size_t fast_lines = 0;
        std::string run_text, run_expected;
        for (int n = 0; n < 3000; ++n) {
          std::string line;
          const int count = 1 + static_cast<int>(rng() % 6);
          // Half the lines are made of whole characters only.
          const bool plain = rng() % 2 == 0;
          for (int k = 0; k < count; ++k) {
            if (direction == D) {
              if (k > 0) line += ' ';
              const std::size_t whole = system == S ? 1 + rng() % 2 : system == J ? 3 + rng() % 2 : 5 + rng() % 2;
              line += pieces[plain ? (rng() % 3 == 0 ? 0 : whole) : rng() % pieces.size()];
            } else {
              line += characters[rng() % (plain ? 5 : characters.size())];
            }
          }
          std::string fast, full;
          if (!Fast(converter, line, fast)) continue;
          ++fast_lines;
          lines::LineError error;
          ASSERT_TRUE(converter.Convert(line, full, error)) << line << ": " << error.message;
          ASSERT_EQ(fast, full) << line;
          // The same line in a run over many, with an LF or a CR LF.
          const char* ending = rng() % 2 ? "\r\n" : "\n";
          run_text += line + ending;
          run_expected += full + ending;
        }
        lines::OutputBuffer run;
        const convert::FastRun done = converter.ConvertLinesFast(run_text, run);
        EXPECT_EQ(done.lines, fast_lines);
        EXPECT_EQ(done.read, run_text.size());
        EXPECT_EQ(run.View(), run_expected);
        EXPECT_GT(fast_lines, 1000u) << "the fast path takes too few lines";
      }
    }
  }
}

// A stream of some 200 KB, fed whole and fed a byte at a time (which never reaches the fast
// runs: each piece ends inside a line): the same output, messages and outcome. The input crosses
// the runs' 8 KB boundaries with long lines, CR LF endings and failing lines after the first run.
quill_test::Streamed Stream(Direction direction, bool keep_going, const std::string& input, std::size_t piece) {
  quill::Options options;
  options.direction = direction;
  options.keep_going = keep_going;
  const auto codec = CodecOf(false);
  return quill_test::StreamLines(options, *codec, input, piece);
}

// The input: good lines only for its first 20,000 bytes, so that the first failing line comes
// after some runs; then now and then a line longer than a run, an odd line the fast path leaves,
// a line ending right at a run's end, and CR LF endings.
std::string LargeStreamInput(Direction direction) {
  std::mt19937 rng(8192);
  const std::vector<std::string> good = direction == D
      ? std::vector<std::string>{"82A0 41", "8341 B1 FA40", "41 42 43 44", "889F"}
      : std::vector<std::string>{U8(u8"あA"), U8(u8"アｱⅰ"), "ABCD", U8(u8"亜")};
  const std::vector<std::string> odd = direction == D
      ? std::vector<std::string>{"83 41", "41  42", "", " 41", "41 G1", "82A01"}
      : std::vector<std::string>{"", U8(u8"😀"), "\xE3\x81", std::string(1, '\0')};
  std::string input;
  while (input.size() < 200000) {
    const std::size_t kind = input.size() < 20000 ? 4 : rng() % 40;
    std::string line;
    if (kind == 0) {
      while (line.size() < 9000) line += (line.empty() ? "" : direction == D ? " " : "") + good[rng() % good.size()];
    } else if (kind < 4) {
      line = odd[rng() % odd.size()];
    } else {
      line = good[rng() % good.size()];
    }
    input += line;
    if (rng() % 50 == 0) {
      while (input.size() % 8192 != 8191) input += direction == D ? " 41" : "A";
    }
    input += rng() % 3 == 0 ? "\r\n" : "\n";
  }
  return input;
}

struct LargeStreamCase {
  const char* name;
  Direction direction;
  bool keep_going;
};
std::ostream& operator<<(std::ostream& os, const LargeStreamCase& c) { return os << c.name; }

class LargeStream : public ::testing::TestWithParam<LargeStreamCase> {};

TEST_P(LargeStream, GivesTheSameLinesFedWholeAsFedAByteAtATime) {
  const auto [name, direction, keep_going] = GetParam();
  const std::string input = LargeStreamInput(direction);
  const quill_test::Streamed whole = Stream(direction, keep_going, input, input.size());
  const quill_test::Streamed bytes = Stream(direction, keep_going, input, 1);
  EXPECT_EQ(whole.out, bytes.out);
  EXPECT_EQ(whole.err, bytes.err);
  EXPECT_EQ(whole.failed, bytes.failed);
  EXPECT_TRUE(whole.failed);
  const auto lines = [](const std::string& text) { return std::count(text.begin(), text.end(), '\n'); };
  if (keep_going) {
    EXPECT_EQ(lines(whole.out), lines(input));
  } else {
    EXPECT_GT(lines(whole.out), 50);  // the good lines of the first 20,000 bytes
  }
}

INSTANTIATE_TEST_SUITE_P(
    Streams, LargeStream,
    ::testing::Values(LargeStreamCase{"DecodeStoppingAtTheFirstFailure", D, false},
                      LargeStreamCase{"DecodeKeepingGoing", D, true},
                      LargeStreamCase{"EncodeStoppingAtTheFirstFailure", E, false},
                      LargeStreamCase{"EncodeKeepingGoing", E, true}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
