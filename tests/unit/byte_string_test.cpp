#include <gtest/gtest.h>

#include "AnsiString.h"
#include "PathText.h"
#include "SysUtils.h"

using namespace vcl;
using namespace std::string_literals;

TEST(ByteString, TrimRemovesBytesUpToBlankAtBothEnds) {
  const std::string text = "\x00\t \x1F"s + "82A0 41" + "\r\n \x20\x00"s;
  EXPECT_EQ(Trim(text), "82A0 41");
  EXPECT_EQ(TrimLeft(text), "82A0 41\r\n  "s + '\0');
  EXPECT_EQ(TrimRight(text), "\x00\t \x1F"s + "82A0 41");
  EXPECT_EQ(Trim(" \t\n"), "");
  // 0x81 0x40 (the ideographic blank) is a character, not something to trim.
  EXPECT_EQ(Trim("\x81\x40"), "\x81\x40");
}

TEST(ByteString, SubStringCountsFromOneAndNeverFails) {
  EXPECT_EQ(SubString("2422", 1, 2), "24");
  EXPECT_EQ(SubString("2422", 3, 2), "22");
  EXPECT_EQ(SubString("242", 3, 2), "2");
  EXPECT_EQ(SubString("24", 3, 2), "");
  EXPECT_EQ(SubString("", 1, 2), "");
  EXPECT_EQ(SubString("24", 99, 2), "");
}

TEST(ByteString, Hex2IsTwoUpperCaseDigits) {
  EXPECT_EQ(IntToHex2(0x00), "00");
  EXPECT_EQ(IntToHex2(0x0A), "0A");
  EXPECT_EQ(IntToHex2(0xFC), "FC");
}

TEST(HexToInt, ReadsOneOrTwoDigitsOfEitherCase) {
  EXPECT_EQ(HexToInt("0"), 0);
  EXPECT_EQ(HexToInt("f"), 15);
  EXPECT_EQ(HexToInt("A0"), 0xA0);
  EXPECT_EQ(HexToInt("aF"), 0xAF);
  EXPECT_EQ(HexToInt("ff"), 0xFF);
}

// The exact bytes of the message, written out so that a change of the source or execution
// character set shows up here: "'0xG1' は整数ではありません" in code page 932.
// Every pair of bytes: the one reader of digit pairs gives what HexToInt reads of the two
// digits, and -1 wherever HexToInt refuses either byte.
TEST(HexPairValue, AgreesWithHexToIntOnEveryPairOfBytes) {
  for (unsigned first = 0; first < 256; ++first) {
    for (unsigned second = 0; second < 256; ++second) {
      const char pair[2] = {static_cast<char>(first), static_cast<char>(second)};
      int want = -1;
      try {
        want = vcl::HexToInt(std::string_view(pair, 2));
      } catch (const vcl::EConvertError&) {
      }
      ASSERT_EQ(vcl::HexPairValue(pair), want) << first << " " << second;
    }
  }
}

TEST(HexToInt, ErrorMessageIsCodePage932Bytes) {
  const std::string expected =
      "'0xG1'\x20\x82\xCD\x90\xAE\x90\x94\x82\xC5\x82\xCD\x82\xA0\x82\xE8\x82\xDC\x82\xB9\x82\xF1";
  try {
    HexToInt("G1");
    FAIL() << "no error";
  } catch (const EConvertError& e) {
    EXPECT_EQ(e.Message(), expected);
  }
}

struct BadPiece {
  const char* name;
  std::string piece;
};
void PrintTo(const BadPiece& c, std::ostream* os) { *os << c.name; }

class HexToIntRejects : public ::testing::TestWithParam<BadPiece> {};

TEST_P(HexToIntRejects, WithMessageNamingTheWholeText) {
  const std::string& piece = GetParam().piece;
  try {
    HexToInt(piece);
    FAIL() << "accepted '" << piece << "'";
  } catch (const EConvertError& e) {
    EXPECT_EQ(e.Message(), "'0x" + piece + "' は整数ではありません");
  }
}

INSTANTIATE_TEST_SUITE_P(
    Pieces, HexToIntRejects,
    ::testing::Values(BadPiece{"Empty", ""}, BadPiece{"Blank", " "}, BadPiece{"LetterG", "G"},
                      BadPiece{"DigitThenLetterG", "4G"}, BadPiece{"PlusSign", "+1"}, BadPiece{"MinusSign", "-1"},
                      BadPiece{"LeadingTab", "\t1"}, BadPiece{"TrailingBlank", "1 "}, BadPiece{"SecondPrefix", "0x"},
                      BadPiece{"DoubleByteCharacter", "\x82\xA0"}, BadPiece{"ZeroByte", std::string(1, '\0')},
                      BadPiece{"DollarSign", "$1"}),
    [](const ::testing::TestParamInfo<BadPiece>& info) { return std::string(info.param.name); });

TEST(PathText, FileNameAndExtensionScanCodePage932) {
  struct Case {
    std::string path, name, ini;
  };
  const Case cases[] = {
      {"C:\\Tools\\Quillamor.exe", "Quillamor.exe", "C:\\Tools\\Quillamor.INI"},
      {"C:Quillamor.exe", "Quillamor.exe", "C:Quillamor.INI"},
      {"Quillamor", "Quillamor", "Quillamor.INI"},
      {"C:\\a.b\\Quillamor", "Quillamor", "C:\\a.b\\Quillamor.INI"},
      {"C:\\Tools\\App.old.exe", "App.old.exe", "C:\\Tools\\App.old.INI"},
      // ソ is 83 5C: its second byte is the byte of "\" and must not split the name.
      {"C:\\ソフト\\ソ.exe", "ソ.exe", "C:\\ソフト\\ソ.INI"},
      {"C:\\Tools\\アソ", "アソ", "C:\\Tools\\アソ.INI"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ExtractFileName(c.path), c.name) << c.path;
    EXPECT_EQ(ChangeFileExt(c.path, ".INI"), c.ini) << c.path;
  }
}

// The tests, like the window, write Japanese text as literals: the compiler stores them as code
// page 932 bytes (ソ's second byte is the backslash's code, no escape).
TEST(ByteString, JapaneseLiteralsAreCodePage932Bytes) {
  EXPECT_EQ(std::string("あソ"), "\x82\xA0\x83\x5C");
  EXPECT_EQ(std::string("整数"), "\x90\xAE\x90\x94");
}
