// Reading a settings-file value as an integer: the decimal and hexadecimal forms, their limits,
// and everything that falls back to the key's default.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "IniValue.h"
#include "settings/SettingsPath.h"

namespace {

// Every call passes this default, so an expected kDefault marks text that is not read as an
// integer. None of the readable texts in the table yields 10, so a fallback cannot pass for a real
// value.
constexpr std::int32_t kDefault = 10;

struct ValueCase {
  const char* label;
  std::string text;
  // Expected result; the 32-bit width lets the hexadecimal cases check sign-bit wrap.
  std::int32_t value;  // kDefault where the text stands for no integer
};
// Prints only the label, so a failing case is named rather than dumped as raw text, some of which
// is double-byte bytes.
void PrintTo(const ValueCase& c, std::ostream* os) { *os << c.label; }

class IniTextToIntTest : public ::testing::TestWithParam<ValueCase> {};

TEST_P(IniTextToIntTest, ReadsTheValueOrFallsBackToTheDefault) {
  // The streamed text puts the input itself in the failure message, beside the label.
  EXPECT_EQ(vcl::IniTextToInt(GetParam().text, kDefault), GetParam().value) << "text: \"" << GetParam().text << '"';
}

// The rows trace the rules the function keeps. Decimal is range-checked, so "2147483648" falls
// back. Hexadecimal is a 32-bit pattern: "0xFFFFFFFF" gives -1 and "0x100000000" falls back.
// Leading zeros do not count toward the eight digits, so "0x0000000000000FFFFFFFF" still gives -1.
// A minus before a hex prefix changes nothing, so "-0x10" gives 16. A leading blank is skipped,
// but a trailing blank or a tab is refused. The final lambda names each test by its label, so
// labels must be unique identifiers.
INSTANTIATE_TEST_SUITE_P(
    Values, IniTextToIntTest,
    ::testing::Values(
        ValueCase{"Zero", "0", 0},
        ValueCase{"Decimal", "231", 231},
        ValueCase{"LeadingZeros", "007", 7},
        ValueCase{"Negative", "-20", -20},
        ValueCase{"PlusSign", "+5", 5},
        ValueCase{"NegativeZero", "-0", 0},
        ValueCase{"Max", "2147483647", 2147483647},
        ValueCase{"Min", "-2147483648", INT32_MIN},
        ValueCase{"AboveMax", "2147483648", kDefault},
        ValueCase{"BelowMin", "-2147483649", kDefault},
        ValueCase{"FarAboveMax", "99999999999999999999999", kDefault},
        ValueCase{"HexLower", "0x20", 32},
        ValueCase{"HexUpperPrefix", "0X1f", 31},
        ValueCase{"Dollar", "$20", 32},
        ValueCase{"LowerX", "x20", 32},
        ValueCase{"UpperX", "XaB", 171},
        ValueCase{"HexAllOnes", "0xFFFFFFFF", -1},
        ValueCase{"HexSignBit", "0x80000000", INT32_MIN},
        ValueCase{"HexMaxPositive", "$7FFFFFFF", 2147483647},
        ValueCase{"HexNineDigits", "0x100000000", kDefault},
        ValueCase{"HexLeadingZerosNotCounted", "0x000000001", 1},
        ValueCase{"HexManyLeadingZeros", "0x0000000000000FFFFFFFF", -1},
        ValueCase{"HexZero", "0x0", 0},
        ValueCase{"PlusBeforePrefix", "+0x10", 16},
        ValueCase{"MinusBeforePrefixHasNoEffect", "-0x10", 16},
        ValueCase{"MinusBeforeDollar", "-$FFFFFFFF", -1},
        ValueCase{"DollarAlone", "$", kDefault},
        ValueCase{"PrefixAlone", "0x", kDefault},
        ValueCase{"SignAlone", "-", kDefault},
        ValueCase{"PlusAlone", "+", kDefault},
        ValueCase{"Empty", "", kDefault},
        ValueCase{"BlanksOnly", "   ", kDefault},
        ValueCase{"LeadingBlank", " 7", 7},
        ValueCase{"TrailingBlank", "7 ", kDefault},
        ValueCase{"BlankAfterSign", "- 7", kDefault},
        ValueCase{"Exponent", "1e3", kDefault},
        ValueCase{"Letters", "abc", kDefault},
        ValueCase{"HexDigitsWithoutPrefix", "1F", kDefault},
        ValueCase{"BadHexDigit", "0x1G", kDefault},
        ValueCase{"SignAfterPrefix", "$-10", kDefault},
        ValueCase{"TwoSigns", "--5", kDefault},
        ValueCase{"DoubleByteCharacter", "\x82\x50", kDefault},  // full-width 1
        ValueCase{"DigitThenDoubleByte", "1\x82\x4F", kDefault},
        ValueCase{"Tab", "\t7", kDefault},
        ValueCase{"DecimalPoint", "1.5", kDefault}),
    [](const ::testing::TestParamInfo<ValueCase>& info) { return std::string(info.param.label); });

// One row: the executable path and the settings path expected from it.
struct PathCase {
  const char* label;
  std::string exe;
  std::string ini;
};
// Prints the label alone, for the same reason as the integer cases.
void PrintTo(const PathCase& c, std::ostream* os) { *os << c.label; }

class SettingsPathTest : public ::testing::TestWithParam<PathCase> {};

TEST_P(SettingsPathTest, IsTheExecutablePathWithTheExtensionIni) {
  // The rows show that only the last extension is replaced and that a dot in a folder is not an
  // extension. "C:.exe" becomes "C:.INI", and empty input gives ".INI". A name ending in the
  // trailing 5C byte of a double-byte character still gets ".INI" appended.
  EXPECT_EQ(settings::SettingsPath(GetParam().exe), GetParam().ini);
}

// "ソ" is 83 5C and "表" 95 5C: their second byte is the byte of "\".
INSTANTIATE_TEST_SUITE_P(
    Paths, SettingsPathTest,
    ::testing::Values(
        PathCase{"Plain", "C:\\Tools\\Quillamor.exe", "C:\\Tools\\Quillamor.INI"},
        PathCase{"OnlyTheLastExtension", "C:\\Tools\\Quillamor.old.exe", "C:\\Tools\\Quillamor.old.INI"},
        PathCase{"NoExtension", "C:\\Tools\\Quillamor", "C:\\Tools\\Quillamor.INI"},
        PathCase{"DotInFolderOnly", "C:\\v1.0\\Quillamor", "C:\\v1.0\\Quillamor.INI"},
        PathCase{"DriveRelative", "C:Quillamor.exe", "C:Quillamor.INI"},
        PathCase{"DotAfterDrive", "C:.exe", "C:.INI"},
        PathCase{"FolderWithSo", "C:\\\x83\x5C\\Quillamor.exe", "C:\\\x83\x5C\\Quillamor.INI"},
        PathCase{"NameEndingInSo", "C:\\Tools\\\x83\x5C", "C:\\Tools\\\x83\x5C.INI"},
        PathCase{"NameWithHyou", "C:\\\x95\x5C\\\x95\x5C.exe", "C:\\\x95\x5C\\\x95\x5C.INI"},
        PathCase{"Empty", "", ".INI"}),
    [](const ::testing::TestParamInfo<PathCase>& info) { return std::string(info.param.label); });

}  // namespace
