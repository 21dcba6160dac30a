// The Japanese forms of characters without a code (codepage/JapaneseForms.h): every form of the
// committed table that is given has a code in the code system asked for, in each system; a
// character with a code has no form; the phrases choose where they apply and only there.
#include <gtest/gtest.h>

#include <iterator>
#include <string>

#include "JapaneseForms.h"
#include "JapaneseFormsTable.h"

namespace {

using convert::ListSystem;

constexpr ListSystem kSystems[] = {ListSystem::ShiftJis, ListSystem::Jis, ListSystem::Fanuc};

TEST(JapaneseForms, EveryFormOfTheTableHasACodeInTheSystemAskedFor) {
  std::size_t given = 0;
  for (const ListSystem system : kSystems) {
    for (const std::uint32_t from : codepage::forms::kFormFrom) {
      const char32_t form = codepage::JapaneseForm(static_cast<char32_t>(from), system);
      if (form == 0) continue;
      ++given;
      EXPECT_FALSE(codepage::HasCode(from, system)) << std::hex << from;
      EXPECT_TRUE(codepage::HasCode(form, system)) << std::hex << from << " -> " << static_cast<std::uint32_t>(form);
    }
    // Each phrase's character, in its phrase.
    for (std::size_t key = 0; key < std::size(codepage::forms::kPhraseKeys); ++key) {
      for (std::uint32_t k = codepage::forms::kPhraseStarts[key]; k < codepage::forms::kPhraseStarts[key + 1];) {
        const std::size_t length = codepage::forms::kPhraseData[k] >> 8, place = codepage::forms::kPhraseData[k] & 0xFF;
        EXPECT_LE(length, codepage::kLongestPhrase);
        const std::u32string phrase(codepage::forms::kPhraseData + k + 2, codepage::forms::kPhraseData + k + 2 + length);
        k += 2 + static_cast<std::uint32_t>(length);
        const char32_t form = codepage::JapaneseForm(phrase, place, system);
        if (form != 0) {
          EXPECT_TRUE(codepage::HasCode(form, system)) << std::hex << static_cast<std::uint32_t>(phrase[place]);
        }
      }
    }
  }
  // The table gives forms at all: the four characters of the everyday list alone make 12.
  EXPECT_GT(given, 12u);
}

struct FormCase {
  const char32_t* text;
  std::size_t at;
  ListSystem system;
  char32_t form;  // 0 for none
};

class JapaneseFormTest : public testing::TestWithParam<FormCase> {};

TEST_P(JapaneseFormTest, IsTheFormOfTheCharacterInItsPlace) {
  const FormCase& c = GetParam();
  EXPECT_EQ(static_cast<std::uint32_t>(codepage::JapaneseForm(c.text, c.at, c.system)),
            static_cast<std::uint32_t>(c.form));
}

INSTANTIATE_TEST_SUITE_P(
    Cases, JapaneseFormTest,
    testing::Values(FormCase{U"剝", 0, ListSystem::Jis, U'剥'}, FormCase{U"頰", 0, ListSystem::Fanuc, U'頬'},
                    FormCase{U"塡", 0, ListSystem::ShiftJis, U'填'}, FormCase{U"𠮟", 0, ListSystem::Jis, U'叱'},
                    FormCase{U"轴", 0, ListSystem::Fanuc, U'軸'}, FormCase{U"检", 0, ListSystem::ShiftJis, U'検'},
                    // 颊's Traditional form 頰 lacks a code; its JIS X 0208 form has one.
                    FormCase{U"颊", 0, ListSystem::Jis, U'頬'},
                    // An IBM extension: Shift-JIS has it, JIS and FANUC take its variant.
                    FormCase{U"髙", 0, ListSystem::ShiftJis, 0}, FormCase{U"髙", 0, ListSystem::Jis, U'高'},
                    // 发 by its phrase, and alone; a phrase that does not lie around it counts for
                    // nothing.
                    FormCase{U"头发", 1, ListSystem::ShiftJis, U'髪'}, FormCase{U"发展", 0, ListSystem::ShiftJis, U'発'},
                    FormCase{U"发", 0, ListSystem::ShiftJis, U'発'}, FormCase{U"发头", 0, ListSystem::ShiftJis, U'発'},
                    // 干 has a code, in 干燥 too; € has no form.
                    FormCase{U"干燥", 0, ListSystem::Jis, 0}, FormCase{U"€", 0, ListSystem::ShiftJis, 0}));

}  // namespace
