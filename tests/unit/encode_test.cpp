// From text to code lists: the inverse of the JIS arithmetic, the encoders, and the round trip
// through the pipeline for every character that can be encoded.
#include <gtest/gtest.h>

#include <string>

#include "Encode.h"

using convert::ListSystem;

namespace {

TEST(SjisToJis, InvertsJisToSjisOnTheWholeGrid) {
  for (unsigned first = 0x21; first <= 0x7E; ++first) {
    for (unsigned second = 0x21; second <= 0x7E; ++second) {
      const auto [lead, trail] = convert::JisToSjis(static_cast<std::uint8_t>(first),
                                                    static_cast<std::uint8_t>(second));
      const auto [f, s] = convert::SjisToJis(lead, trail);
      ASSERT_EQ(f, first) << std::hex << first << ' ' << second;
      ASSERT_EQ(s, second) << std::hex << first << ' ' << second;
    }
  }
}

struct EncodeCase {
  const char* name;
  ListSystem system;
  std::string text;  // code page 932
  std::string list;  // the code list, when it encodes
  std::size_t bad;   // else the offset of the character that has no code
};

std::ostream& operator<<(std::ostream& os, const EncodeCase& c) { return os << c.name; }

class EncodeCases : public ::testing::TestWithParam<EncodeCase> {};

TEST_P(EncodeCases, ListOrFailingCharacter) {
  const EncodeCase& c = GetParam();
  std::string list = "kept";
  const std::size_t bad = convert::EncodeCodeList(c.text, c.system, list);
  EXPECT_EQ(bad, c.bad);
  EXPECT_EQ(list, c.bad == convert::kEncoded ? "kept" + c.list : "kept");
}

constexpr auto S = ListSystem::ShiftJis;
constexpr auto J = ListSystem::Jis;
constexpr auto F = ListSystem::Fanuc;
constexpr auto kOk = convert::kEncoded;

INSTANTIATE_TEST_SUITE_P(
    Texts, EncodeCases,
    ::testing::Values(
        EncodeCase{"sjis", S, "あA", "82A0 41", kOk},
        EncodeCase{"jis", J, "あいA", "2422 2424 41", kOk},
        EncodeCase{"fanuc", F, "あい", "6422 6424", kOk},
        EncodeCase{"empty", J, "", "", kOk},
        EncodeCase{"blank_and_tab_are_characters", S, " \t", "20 09", kOk},
        EncodeCase{"half_width_kana_in_jis", J, "ｱ", "B1", kOk},
        EncodeCase{"kanji_in_fanuc", F, "漢", "7441", kOk},
        EncodeCase{"last_row_of_jis_x_0208", J, "凜熙", "7425 7426", kOk},
        EncodeCase{"nec_row_13_not_in_jis", J, "A\x87\x40", "", 1},
        EncodeCase{"nec_row_13_in_sjis", S, "\x87\x40", "8740", kOk},
        EncodeCase{"ibm_extension_not_in_fanuc", F, "\xFA\x40", "", 0},
        EncodeCase{"nec_selected_ibm_extension_not_in_jis", J, "\xED\x40", "", 0},
        EncodeCase{"user_defined_in_sjis", S, "\xF0\x40", "F040", kOk},
        EncodeCase{"user_defined_not_in_jis", J, "\xF0\x40", "", 0},
        EncodeCase{"zero_byte", S, std::string("A\0", 2), "", 1},
        EncodeCase{"byte_0x80", S, "\x80", "", 0},
        EncodeCase{"lone_lead_byte", S, "A\x82", "", 1},
        EncodeCase{"lead_byte_without_trail", S, "\x82 A", "", 0}),
    [](const auto& info) { return std::string(info.param.name); });

// Every code page 932 character shape: the single bytes and every lead byte with every trail
// byte. Where a system encodes it, the pipeline decodes the list back to the same bytes.
TEST(EncodeRoundTrip, DecodeOfEncodeGivesTheTextBack) {
  const ListSystem systems[] = {S, J, F};
  int encoded[3] = {};
  std::string text, list;
  for (unsigned lead = 1; lead <= 0xFF; ++lead) {
    const bool double_byte = vcl::IsCp932LeadByte(static_cast<char>(lead));
    for (unsigned trail = double_byte ? 0x40 : 0; trail <= (double_byte ? 0xFCu : 0u); ++trail) {
      text.assign(1, static_cast<char>(lead));
      if (double_byte) text.push_back(static_cast<char>(trail));
      for (int k = 0; k < 3; ++k) {
        list.clear();
        if (convert::EncodeCodeList(text, systems[k], list) != convert::kEncoded) continue;
        ++encoded[k];
        const convert::Conversion back = convert::ConvertCodeList(list, systems[k]);
        ASSERT_EQ(back.outcome, convert::ConvertOutcome::Decoded) << list;
        ASSERT_EQ(back.text, text) << list;
      }
    }
  }
  // 0x01-0x7F and 0xA1-0xDF single bytes, then 60 lead bytes by 188 trail bytes in Shift-JIS,
  // and rows 1-8 and 16-84 of 94 cells in JIS and FANUC.
  const int single = 0x7F + (0xDF - 0xA1 + 1);
  EXPECT_EQ(encoded[0], single + 60 * 188);
  EXPECT_EQ(encoded[1], single + (8 + 69) * 94);
  EXPECT_EQ(encoded[2], encoded[1]);
}

}  // namespace
