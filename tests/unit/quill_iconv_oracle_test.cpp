// quill's encoder against glibc's iconv, over every character of the Basic Multilingual Plane:
// Shift-JIS lists against iconv's UTF-8 to CP932, JIS lists against iconv's UTF-8 to EUC-JP-MS
// (the JIS X 0208 rows only). Where code page 932 has two codes for one character, the encoder
// must write one of them, the one Windows writes. A character that iconv writes as the double-byte code of another one
// (the JIS forms of seven characters) is encoded as iconv encodes it.
#include <gtest/gtest.h>
#include <iconv.h>

#include <algorithm>
#include <map>
#include <string>
#include <vector>

#include "Quill.h"

namespace {

class Iconv {
 public:
  Iconv(const char* to, const char* from) : cd_(iconv_open(to, from)) {}
  ~Iconv() { iconv_close(cd_); }
  bool ok() const { return cd_ != reinterpret_cast<iconv_t>(-1); }
  // The converted bytes, or nothing when iconv refuses any of the input.
  bool Convert(const std::string& in, std::string& out) {
    iconv(cd_, nullptr, nullptr, nullptr, nullptr);
    char buffer[64];
    char* src = const_cast<char*>(in.data());
    char* dst = buffer;
    std::size_t src_left = in.size(), dst_left = sizeof buffer;
    if (iconv(cd_, &src, &src_left, &dst, &dst_left) == static_cast<std::size_t>(-1)) return false;
    out.assign(buffer, dst);
    return true;
  }

 private:
  iconv_t cd_;
};

std::string Utf8(char32_t cp) {
  std::string s;
  if (cp < 0x80) {
    s += static_cast<char>(cp);
  } else if (cp < 0x800) {
    s += static_cast<char>(0xC0 | (cp >> 6));
    s += static_cast<char>(0x80 | (cp & 0x3F));
  } else if (cp < 0x10000) {
    s += static_cast<char>(0xE0 | (cp >> 12));
    s += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    s += static_cast<char>(0x80 | (cp & 0x3F));
  } else {
    s += static_cast<char>(0xF0 | (cp >> 18));
    s += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
    s += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    s += static_cast<char>(0x80 | (cp & 0x3F));
  }
  return s;
}

std::string Hex(const std::string& bytes) {
  std::string list;
  for (char c : bytes) vcl::AppendHex2(list, static_cast<unsigned char>(c));
  return list;
}

// Where one character has several codes, Windows writes one of them; the cross test compares the
// Windows build with this one on every character. Here, worked examples of Windows' choice: the
// JIS X 0208 code before the NEC row 13 and the IBM extensions, the NEC row 13 before the IBM
// extension, the IBM extension before the NEC-selected one.
const std::map<char32_t, std::string> kWindowsChoices = {
    {0x2252, "81E0"},  // ≒: also 8790
    {0x2235, "81E6"},  // ∵: also 879A, FA5B
    {0x2160, "8754"},  // Ⅰ: also FA4A
    {0x2170, "FA40"},  // ⅰ: also EEEF
    {0xFFE2, "81CA"},  // ￢: also EEF9, FA54
    {0x7E8A, "FA5C"},  // 纊: also ED40
};

TEST(QuillIconvOracle, EncodeAgreesWithIconvOnTheWholeBmp) {
  Iconv to_cp932("CP932", "UTF-8"), from_cp932("UTF-8", "CP932"), to_eucjp("EUC-JP-MS", "UTF-8");
  ASSERT_TRUE(to_cp932.ok() && from_cp932.ok() && to_eucjp.ok());

  // Every code of code page 932, by the character it stands for.
  std::map<std::string, std::vector<std::string>> codes_of;
  std::string utf8;
  for (unsigned lead = 1; lead <= 0xFC; ++lead) {
    const bool double_byte = vcl::IsCp932LeadByte(static_cast<char>(lead));
    for (unsigned trail = double_byte ? 0x40 : 0; trail <= (double_byte ? 0xFCu : 0u); ++trail) {
      std::string code(1, static_cast<char>(lead));
      if (double_byte) code += static_cast<char>(trail);
      if (from_cp932.Convert(code, utf8)) codes_of[utf8].push_back(code);
    }
  }

  const auto codec = codepage::MakeUtf8Codec();
  lines::LineConverter sjis(quill::Direction::Encode, convert::ListSystem::ShiftJis, *codec);
  lines::LineConverter jis(quill::Direction::Encode, convert::ListSystem::Jis, *codec);
  int agreed = 0, duplicates = 0, jis_codes = 0, other_forms = 0, choices = 0;
  std::string ours, expected;
  lines::LineError error;
  for (char32_t cp = 1; cp <= 0xFFFF; ++cp) {
    if (cp >= 0xD800 && cp <= 0xDFFF) continue;
    const std::string text = Utf8(cp);
    const bool encoded = sjis.Convert(text, ours, error);
    std::string cp932;
    std::string back;
    const bool iconv_encodes = to_cp932.Convert(text, cp932);
    if (iconv_encodes && cp932.size() == 2 && from_cp932.Convert(cp932, back) && back != text) {
      // A character that iconv writes as the code of another one: the JIS forms of seven
      // characters, which quill encodes as iconv does.
      ASSERT_TRUE(encoded) << std::hex << "U+" << static_cast<unsigned>(cp) << ": " << error.message;
      ASSERT_EQ(ours, Hex(cp932)) << std::hex << "U+" << static_cast<unsigned>(cp);
      ++other_forms;
    } else if (!iconv_encodes || !from_cp932.Convert(cp932, back) || back != text) {
      // No code, or only a single-byte stand-in for another character (U+00A5 to 0x5C).
      ASSERT_FALSE(encoded) << std::hex << "U+" << static_cast<unsigned>(cp) << " gave " << ours;
      continue;
    } else if (codes_of[text].size() <= 1) {
      ASSERT_TRUE(encoded) << std::hex << "U+" << static_cast<unsigned>(cp) << ": " << error.message;
      ASSERT_EQ(ours, Hex(cp932)) << std::hex << "U+" << static_cast<unsigned>(cp);
      ++agreed;
    } else {
      ASSERT_TRUE(encoded) << std::hex << "U+" << static_cast<unsigned>(cp) << ": " << error.message;
      // One of the character's codes, as iconv reads them.
      const std::vector<std::string>& codes = codes_of[text];
      ASSERT_TRUE(std::any_of(codes.begin(), codes.end(), [&](const std::string& code) { return Hex(code) == ours; }))
          << std::hex << "U+" << static_cast<unsigned>(cp) << " gave " << ours;
      if (const auto choice = kWindowsChoices.find(cp); choice != kWindowsChoices.end()) {
        ASSERT_EQ(ours, choice->second) << std::hex << "U+" << static_cast<unsigned>(cp);
        ++choices;
      }
      ++duplicates;
    }

    // JIS: the EUC-JP-MS code less 0x80 per byte, where it lies in the JIS X 0208 rows.
    std::string euc;
    const bool in_jis_rows = to_eucjp.Convert(text, euc) && euc.size() == 2 &&
                             static_cast<unsigned char>(euc[0]) >= 0xA1 &&
                             [&] {
                               const unsigned row = static_cast<unsigned char>(euc[0]) - 0xA0u;
                               return row <= 8 || (row >= 16 && row <= 84);
                             }();
    const bool jis_encoded = jis.Convert(text, ours, error);
    if (cp < 0x80 || (cp >= 0xFF61 && cp <= 0xFF9F)) {
      ASSERT_TRUE(jis_encoded);  // single bytes are copied as they are
      ASSERT_EQ(ours, Hex(cp932));
    } else if (in_jis_rows) {
      ASSERT_TRUE(jis_encoded) << std::hex << "U+" << static_cast<unsigned>(cp) << ": " << error.message;
      ASSERT_EQ(ours, Hex(std::string{static_cast<char>(euc[0] - 0x80), static_cast<char>(euc[1] - 0x80)}))
          << std::hex << "U+" << static_cast<unsigned>(cp);
      ++jis_codes;
    } else {
      ASSERT_FALSE(jis_encoded) << std::hex << "U+" << static_cast<unsigned>(cp) << " gave " << ours;
    }
  }
  // Code page 932 has some 7,700 characters; JIS X 0208 6,879 of them, a few hundred have two
  // or three codes.
  EXPECT_GT(agreed, 7000);
  EXPECT_GT(duplicates, 300);
  EXPECT_GT(jis_codes, 6800);
  EXPECT_EQ(other_forms, 7);
  EXPECT_EQ(choices, static_cast<int>(kWindowsChoices.size()));
}

}  // namespace
