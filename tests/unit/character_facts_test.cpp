// What a character is: its codes in the three systems, row and cell, kind and twins, for a table
// of characters and codes that shows each kind and each way of asking; every code of the grid
// against its row and cell by arithmetic; every code of the committed mapping.
#include <gtest/gtest.h>

#include <cstdio>
#include <map>
#include <utility>
#include <string>

#include "CharacterFacts.h"

namespace {

using codepage::CharacterFacts;
using codepage::CodeKind;
using codepage::FactsStatus;
using codepage::kNoCode;
using convert::ListSystem;

constexpr auto S = ListSystem::ShiftJis;
constexpr auto J = ListSystem::Jis;
constexpr auto F = ListSystem::Fanuc;

// A character asked for by its code point (`code` kByCharacter) or by a code of `system`.
constexpr std::uint32_t kByCharacter = 0xFFFFFFFF;

struct FactsCase {
  const char* name;
  ListSystem system;
  std::uint32_t code;
  char32_t code_point;
  // What comes back.
  FactsStatus status;
  char32_t windows_form;
  std::int32_t sjis, jis, fanuc;
  CodeKind kind;
  const char* row_cell;
  std::string twins;  // "ED40 NecSelectedIbm 89-01", blank-separated
};

std::ostream& operator<<(std::ostream& os, const FactsCase& c) { return os << c.name; }

const char* KindId(CodeKind kind) {
  switch (kind) {
    case CodeKind::Ascii: return "Ascii";
    case CodeKind::HalfWidthKatakana: return "HalfWidthKatakana";
    case CodeKind::JisNonKanji: return "JisNonKanji";
    case CodeKind::JisLevel1Kanji: return "JisLevel1Kanji";
    case CodeKind::JisLevel2Kanji: return "JisLevel2Kanji";
    case CodeKind::NecSpecial: return "NecSpecial";
    case CodeKind::NecSelectedIbm: return "NecSelectedIbm";
    case CodeKind::UserDefined: return "UserDefined";
    case CodeKind::Ibm: return "Ibm";
  }
  return "?";
}

std::string Twins(const CharacterFacts& f) {
  std::string text;
  for (unsigned k = 0; k < f.twin_count; ++k) {
    if (!text.empty()) text += " ";
    text += codepage::CodeText(f.twins[k].value) + " " + KindId(f.twins[k].kind) + " " + codepage::RowCellText(f.twins[k]);
  }
  return text;
}

class Facts : public ::testing::TestWithParam<FactsCase> {};

TEST_P(Facts, OfTheCharacter) {
  const FactsCase& c = GetParam();
  const CharacterFacts f = c.code == kByCharacter ? codepage::FactsOfCodePoint(c.code_point)
                                                 : codepage::FactsOfCode(c.system, c.code);
  ASSERT_EQ(f.status, c.status);
  if (c.status != FactsStatus::Found) return;
  EXPECT_EQ(f.code_point, c.code_point);
  EXPECT_EQ(f.windows_form, c.windows_form);
  EXPECT_EQ(codepage::CodeText(f.sjis), codepage::CodeText(c.sjis));
  EXPECT_EQ(codepage::CodeText(f.jis), codepage::CodeText(c.jis));
  EXPECT_EQ(codepage::CodeText(f.fanuc), codepage::CodeText(c.fanuc));
  EXPECT_EQ(f.code.value, c.sjis == kNoCode ? 0 : c.sjis);
  EXPECT_STREQ(KindId(f.code.kind), KindId(c.kind));
  EXPECT_EQ(codepage::RowCellText(f.code), c.row_cell);
  EXPECT_EQ(Twins(f), c.twins);
}

constexpr auto kFound = FactsStatus::Found;

INSTANTIATE_TEST_SUITE_P(
    Cases, Facts,
    ::testing::Values(
        // By character.
        FactsCase{"Hiragana", S, kByCharacter, 0x3042, kFound, 0x3042, 0x82A0, 0x2422, 0x6422, CodeKind::JisNonKanji, "04-02", ""},
        FactsCase{"Level1Kanji", S, kByCharacter, 0x6F22, kFound, 0x6F22, 0x8ABF, 0x3441, 0x7441, CodeKind::JisLevel1Kanji, "20-33", ""},
        FactsCase{"Level2Kanji", S, kByCharacter, 0x5F0C, kFound, 0x5F0C, 0x989F, 0x5021, 0x9021, CodeKind::JisLevel2Kanji, "48-01", ""},
        FactsCase{"HalfWidthKatakana", S, kByCharacter, 0xFF71, kFound, 0xFF71, 0xB1, 0xB1, 0xB1, CodeKind::HalfWidthKatakana, "-", ""},
        FactsCase{"Ascii", S, kByCharacter, 0x41, kFound, 0x41, 0x41, 0x41, 0x41, CodeKind::Ascii, "-", ""},
        FactsCase{"FullwidthTilde", S, kByCharacter, 0xFF5E, kFound, 0xFF5E, 0x8160, 0x2141, 0x6141, CodeKind::JisNonKanji, "01-33", ""},
        FactsCase{"WaveDashTheJisForm", S, kByCharacter, 0x301C, kFound, 0xFF5E, 0x8160, 0x2141, 0x6141, CodeKind::JisNonKanji, "01-33", ""},
        FactsCase{"CircledOneInRow13", S, kByCharacter, 0x2460, kFound, 0x2460, 0x8740, kNoCode, kNoCode, CodeKind::NecSpecial, "13-01", ""},
        // 纊: Windows writes the IBM extension, the NEC-selected code in row 89 reads alike.
        FactsCase{"NecSelectedTwin", S, kByCharacter, 0x7E8A, kFound, 0x7E8A, 0xFA5C, kNoCode, kNoCode, CodeKind::Ibm, "-",
                  "ED40 NecSelectedIbm 89-01"},
        // 髙, the other way round in code order.
        FactsCase{"TakaWithTwoCodes", S, kByCharacter, 0x9AD9, kFound, 0x9AD9, 0xFBFC, kNoCode, kNoCode, CodeKind::Ibm, "-",
                  "EEE0 NecSelectedIbm 92-66"},
        // ∵: JIS X 0208 first, then row 13 and the IBM extension.
        FactsCase{"BecauseWithThreeCodes", S, kByCharacter, 0x2235, kFound, 0x2235, 0x81E6, 0x2268, 0x6268, CodeKind::JisNonKanji, "02-72",
                  "879A NecSpecial 13-90 FA5B Ibm -"},
        FactsCase{"UserDefined", S, kByCharacter, 0xE000, kFound, 0xE000, 0xF040, kNoCode, kNoCode, CodeKind::UserDefined, "-", ""},
        // The zero byte is ASCII but no list has a token for it.
        FactsCase{"ZeroByte", S, kByCharacter, 0, kFound, 0, kNoCode, kNoCode, kNoCode, CodeKind::Ascii, "-", ""},
        FactsCase{"YenSignIsAStandIn", S, kByCharacter, 0xA5, FactsStatus::NotInCp932, 0, 0, 0, 0, {}, "", ""},
        FactsCase{"Emoji", S, kByCharacter, 0x1F600, FactsStatus::NotInCp932, 0, 0, 0, 0, {}, "", ""},
        FactsCase{"Surrogate", S, kByCharacter, 0xD800, FactsStatus::NotInCp932, 0, 0, 0, 0, {}, "", ""},
        // By code.
        FactsCase{"SjisCode", S, 0x82A0, 0x3042, kFound, 0x3042, 0x82A0, 0x2422, 0x6422, CodeKind::JisNonKanji, "04-02", ""},
        FactsCase{"JisCode", J, 0x2422, 0x3042, kFound, 0x3042, 0x82A0, 0x2422, 0x6422, CodeKind::JisNonKanji, "04-02", ""},
        FactsCase{"FanucCode", F, 0x6422, 0x3042, kFound, 0x3042, 0x82A0, 0x2422, 0x6422, CodeKind::JisNonKanji, "04-02", ""},
        FactsCase{"SjisSingleByte", S, 0xB1, 0xFF71, kFound, 0xFF71, 0xB1, 0xB1, 0xB1, CodeKind::HalfWidthKatakana, "-", ""},
        FactsCase{"JisSingleByte", J, 0x41, 0x41, kFound, 0x41, 0x41, 0x41, 0x41, CodeKind::Ascii, "-", ""},
        FactsCase{"FanucSingleByte", F, 0xB1, 0xFF71, kFound, 0xFF71, 0xB1, 0xB1, 0xB1, CodeKind::HalfWidthKatakana, "-", ""},
        FactsCase{"SjisNecSelected", S, 0xED40, 0x7E8A, kFound, 0x7E8A, 0xFA5C, kNoCode, kNoCode, CodeKind::Ibm, "-",
                  "ED40 NecSelectedIbm 89-01"},
        FactsCase{"SjisIbmTwin", S, 0xFA5C, 0x7E8A, kFound, 0x7E8A, 0xFA5C, kNoCode, kNoCode, CodeKind::Ibm, "-",
                  "ED40 NecSelectedIbm 89-01"},
        // The window reads JIS codes of row 13 and rows 89-92 by the same arithmetic.
        FactsCase{"JisRow13", J, 0x2D21, 0x2460, kFound, 0x2460, 0x8740, kNoCode, kNoCode, CodeKind::NecSpecial, "13-01", ""},
        FactsCase{"FanucRow89", F, 0xB921, 0x7E8A, kFound, 0x7E8A, 0xFA5C, kNoCode, kNoCode, CodeKind::Ibm, "-",
                  "ED40 NecSelectedIbm 89-01"},
        FactsCase{"SjisUserDefined", S, 0xF9FC, 0xE757, kFound, 0xE757, 0xF9FC, kNoCode, kNoCode, CodeKind::UserDefined, "-", ""},
        FactsCase{"SjisUnassigned", S, 0x8540, 0, FactsStatus::NoCharacter, 0, 0, 0, 0, {}, "", ""},
        FactsCase{"JisUnassignedRow15", J, 0x2F21, 0, FactsStatus::NoCharacter, 0, 0, 0, 0, {}, "", ""},
        FactsCase{"LeadByteAlone", S, 0x82, 0, FactsStatus::NoCharacter, 0, 0, 0, 0, {}, "", ""},
        FactsCase{"ZeroByteCode", J, 0x00, 0, FactsStatus::NoCharacter, 0, 0, 0, 0, {}, "", ""},
        FactsCase{"NotALeadByte", S, 0x4142, 0, FactsStatus::NotACode, 0, 0, 0, 0, {}, "", ""},
        FactsCase{"NotATrailByte", S, 0x827F, 0, FactsStatus::NotACode, 0, 0, 0, 0, {}, "", ""},
        FactsCase{"JisBeyondTheGrid", J, 0x2080, 0, FactsStatus::NotACode, 0, 0, 0, 0, {}, "", ""},
        FactsCase{"JisCodeAsFanuc", F, 0x2422, 0, FactsStatus::NotACode, 0, 0, 0, 0, {}, "", ""},
        FactsCase{"BeyondTwoBytes", S, 0x182A0, 0, FactsStatus::NotACode, 0, 0, 0, 0, {}, "", ""}));

// Every code of the 94 x 94 grid, asked for in JIS, in FANUC and in Shift-JIS: a code that reads as a character
// is one of that character's codes at the row and cell the JIS bytes give (first byte - 0x20,
// second byte - 0x20); in the rows of JIS X 0208 it is the code Windows writes, and the
// character's JIS and FANUC codes are that code and its FANUC form.
TEST(FactsGrid, EveryJisCodeAtItsRowAndCell) {
  unsigned jis_x0208 = 0, found = 0;
  for (unsigned first = 0x21; first <= 0x7E; ++first) {
    for (unsigned second = 0x21; second <= 0x7E; ++second) {
      const unsigned code = first << 8 | second;
      ASSERT_EQ(codepage::CodeOfRowCell(J, first - 0x20, second - 0x20), code);
      ASSERT_EQ(codepage::CodeOfRowCell(F, first - 0x20, second - 0x20), code + 0x4000);
      const CharacterFacts f = codepage::FactsOfCode(J, code);
      const CharacterFacts by_fanuc = codepage::FactsOfCode(F, code + 0x4000);
      const CharacterFacts by_sjis = codepage::FactsOfCode(S, codepage::CodeOfRowCell(S, first - 0x20, second - 0x20));
      ASSERT_EQ(f.status, by_fanuc.status) << std::hex << code;
      ASSERT_EQ(f.status, by_sjis.status) << std::hex << code;
      if (f.status == FactsStatus::NoCharacter) continue;
      ASSERT_EQ(f.status, FactsStatus::Found) << std::hex << code;
      ASSERT_EQ(f.code_point, by_fanuc.code_point) << std::hex << code;
      ASSERT_EQ(f.code_point, by_sjis.code_point) << std::hex << code;
      ++found;
      char row_cell[8];
      std::snprintf(row_cell, sizeof row_cell, "%02u-%02u", first - 0x20, second - 0x20);
      const unsigned row = first - 0x20;
      if ((row >= 1 && row <= 8) || (row >= 16 && row <= 84)) {
        ++jis_x0208;
        ASSERT_EQ(codepage::RowCellText(f.code), row_cell) << std::hex << code;
        ASSERT_EQ(f.jis, static_cast<std::int32_t>(code));
        ASSERT_EQ(f.fanuc, static_cast<std::int32_t>(code + 0x4000));
        continue;
      }
      bool at_row_cell = codepage::RowCellText(f.code) == row_cell;
      for (unsigned k = 0; k < f.twin_count; ++k) at_row_cell = at_row_cell || codepage::RowCellText(f.twins[k]) == row_cell;
      ASSERT_TRUE(at_row_cell) << std::hex << code;
    }
  }
  // JIS X 0208's 6879 characters, the 83 of row 13 and the 374 of rows 89-92.
  EXPECT_EQ(jis_x0208, 6879u);
  EXPECT_EQ(found, 6879u + 83u + 374u);
}

// Every line of the committed mapping: the code reads as its character, which Windows writes as
// that code (both) or as another one, whose twin it then is (decode); the characters written as
// another's code are the JIS forms. Every code is counted in its part of code page 932.
TEST(FactsMapping, EveryCodeOfTheMapping) {
  std::FILE* file = std::fopen(QUILLAMOR_CP932_MAPPING, "r");
  if (!file) file = std::fopen("Z:" QUILLAMOR_CP932_MAPPING, "r");
  ASSERT_NE(file, nullptr) << QUILLAMOR_CP932_MAPPING;
  std::map<CodeKind, unsigned> kinds;
  unsigned lines = 0;
  char text[256];
  while (std::fgets(text, sizeof text, file)) {
    unsigned code = 0, code_point = 0;
    char way[8] = {};
    if (text[0] == '#' || std::sscanf(text, "%x U+%x %7s", &code, &code_point, way) != 3) continue;
    ++lines;
    const std::string w = way;
    const CharacterFacts by_point = codepage::FactsOfCodePoint(code_point);
    ASSERT_EQ(by_point.status, FactsStatus::Found) << text;
    if (w == "encode") {
      EXPECT_EQ(by_point.code.value, code) << text;
      EXPECT_NE(by_point.windows_form, code_point) << text;
      continue;
    }
    EXPECT_EQ(by_point.windows_form, code_point) << text;
    if (code == 0) continue;  // the zero byte: no list has it
    const CharacterFacts by_code = codepage::FactsOfCode(S, code);
    ASSERT_EQ(by_code.status, FactsStatus::Found) << text;
    EXPECT_EQ(by_code.code_point, code_point) << text;
    const codepage::Cp932Code* asked = nullptr;
    if (w == "both") {
      EXPECT_EQ(by_code.code.value, code) << text;
      asked = &by_code.code;
    }
    for (unsigned k = 0; k < by_code.twin_count; ++k) {
      if (by_code.twins[k].value == code) asked = &by_code.twins[k];
    }
    ASSERT_NE(asked, nullptr) << text;
    EXPECT_EQ(w == "both", asked == &by_code.code) << text;
    ++kinds[asked->kind];
  }
  std::fclose(file);
  EXPECT_EQ(lines, 9802u);
  // And no other code: of all 65536 Shift-JIS codes, those of the lines (less the seven JIS
  // forms' and the zero byte's).
  unsigned found = 0;
  for (std::uint32_t code = 0; code <= 0xFFFF; ++code) found += codepage::FactsOfCode(S, code).status == FactsStatus::Found;
  EXPECT_EQ(found, 9802u - 7u - 1u);
  EXPECT_EQ(kinds[CodeKind::Ascii], 127u);  // less the zero byte
  EXPECT_EQ(kinds[CodeKind::HalfWidthKatakana], 63u);
  EXPECT_EQ(kinds[CodeKind::JisNonKanji], 524u);
  EXPECT_EQ(kinds[CodeKind::JisLevel1Kanji], 2965u);
  EXPECT_EQ(kinds[CodeKind::JisLevel2Kanji], 3390u);
  EXPECT_EQ(kinds[CodeKind::NecSpecial], 83u);
  EXPECT_EQ(kinds[CodeKind::NecSelectedIbm], 374u);
  EXPECT_EQ(kinds[CodeKind::UserDefined], 1880u);
  EXPECT_EQ(kinds[CodeKind::Ibm], 388u);
}

TEST(FactsParse, CodesAsListsWriteThem) {
  struct {
    const char* text;
    bool ok;
    std::uint32_t code;
  } cases[] = {{"82A0", true, 0x82A0}, {"82a0", true, 0x82A0}, {"41", true, 0x41}, {"00", true, 0},
               {"0041", false, 0},     {"824", false, 0},      {"4", false, 0},     {"", false, 0},
               {"82A0 ", false, 0},    {"G1", false, 0},       {"82A00", false, 0}, {"+1", false, 0}};
  for (const auto& c : cases) {
    std::uint32_t code = 0xDEAD;
    EXPECT_EQ(codepage::ParseCode(c.text, code), c.ok) << c.text;
    EXPECT_EQ(code, c.ok ? c.code : 0xDEAD) << c.text;
  }
}

// UTF-8 bytes (the tests' own literals are code page 932).
std::string U8(const char8_t* s) { return reinterpret_cast<const char*>(s); }

// The names made by rule end where Unicode's ranges of ideographs end; outside code page 932
// nothing is stored.
TEST(FactsNames, RuleRangesAndStoredNames) {
  const std::pair<char32_t, const char*> cases[] = {
      {0x4E00, "CJK UNIFIED IDEOGRAPH-4E00"},       {0x9FFF, "CJK UNIFIED IDEOGRAPH-9FFF"},
      {0x3400, "CJK UNIFIED IDEOGRAPH-3400"},       {0x4DBF, "CJK UNIFIED IDEOGRAPH-4DBF"},
      {0xF929, "CJK COMPATIBILITY IDEOGRAPH-F929"}, {0xFAD9, "CJK COMPATIBILITY IDEOGRAPH-FAD9"},
      {0xFA6E, ""},                                 {0xFADA, ""},
      {0x3042, "HIRAGANA LETTER A"},                {0x0020, "SPACE"},
      {0x2500, "BOX DRAWINGS LIGHT HORIZONTAL"},    {0xFFE5, "FULLWIDTH YEN SIGN"},
      {0x0000, ""},                                 {0xE000, ""},
      {0x00A5, ""},                                 {0x1F600, ""}};
  for (const auto& [code_point, name] : cases) EXPECT_EQ(codepage::UnicodeName(code_point), name) << static_cast<unsigned>(code_point);
}

TEST(FactsKanji, ReadingsRadicalAndNone) {
  codepage::KanjiFacts facts;
  ASSERT_TRUE(codepage::KanjiFactsOf(0x6F22, facts));
  EXPECT_EQ(facts.strokes, 14u);
  EXPECT_EQ(facts.radical, U8(u8"85 水"));
  EXPECT_EQ(facts.readings, U8(u8"カン から"));
  EXPECT_EQ(facts.meaning, "the Chinese people, Chinese language");
  // The first kanji of the table, and one whose radical is a simplified form.
  ASSERT_TRUE(codepage::KanjiFactsOf(0x4E00, facts));
  EXPECT_EQ(facts.radical, U8(u8"1 一"));
  ASSERT_TRUE(codepage::KanjiFactsOf(0x9EA6, facts));
  EXPECT_EQ(facts.radical, U8(u8"199' 麦"));
  EXPECT_FALSE(codepage::KanjiFactsOf(0x3042, facts));
  EXPECT_TRUE(facts.radical.empty() && facts.readings.empty() && facts.meaning.empty() && facts.strokes == 0);
  EXPECT_FALSE(codepage::KanjiFactsOf(0x20000, facts));
}

}  // namespace
