// Arbitrary bytes in, and nothing but the conversion error out: no crash, no read out of bounds
// (the native build runs under AddressSanitizer), no other exception.
#include <gtest/gtest.h>

#include <random>
#include <string>

#include "CodeList.h"

using convert::CodeSystem;

namespace {

// Bytes weighted toward what makes lists interesting: digits, blanks, controls, lead bytes.
std::string RandomList(std::mt19937& rng, std::size_t max_len) {
  static const std::string kAlphabet =
      "0123456789ABCDEFabcdefGgz    \t\r\n\x01\x7F\x81\x82\x9F\xE0\xFC\xFD\xFF\x40\x5C";
  std::uniform_int_distribution<std::size_t> len(0, max_len);
  std::uniform_int_distribution<int> pick(0, static_cast<int>(kAlphabet.size()) - 1);
  std::uniform_int_distribution<int> any(0, 255);
  std::string s(len(rng), '\0');
  for (char& c : s) {
    c = (rng() % 8 == 0) ? static_cast<char>(any(rng)) : kAlphabet[pick(rng)];
  }
  return s;
}

// RewriteCodeList's contract on the first token of `text`: one entry and one blank for it (the
// token as typed when it has two bytes, else RewriteToken's four digits), and after them the
// rewriting of the rest of the text. A text whose only blank is its last byte is one token.
void ExpectFirstEntryThenTheRest(std::string_view text, CodeSystem system, std::string_view list) {
  const std::size_t blank = text.find(' ');
  const bool one_token = blank == std::string_view::npos || blank + 1 == text.size();
  const std::string_view token = one_token ? text : text.substr(0, blank);
  const std::string entry = token.size() == 2 ? std::string(token) : convert::RewriteToken(token, system);
  std::string rest;
  if (!one_token) {
    ASSERT_TRUE(convert::RewriteCodeList(text.substr(blank + 1), system, rest)) << text;
  }
  EXPECT_EQ(list, entry + " " + rest) << text;
}

}  // namespace

TEST(Robustness, ArbitraryBytesRaiseOnlyTheConversionError) {
  std::mt19937 rng(20261215);
  for (int round = 0; round < 20000; ++round) {
    const std::string input = RandomList(rng, round % 100 == 0 ? 5000 : 24);
    for (CodeSystem system : {CodeSystem::Jis, CodeSystem::Fanuc}) {
      const std::string_view text = convert::TrimCodeList(input, system);
      std::string list;
      try {
        if (convert::RewriteCodeList(text, system, list)) {
          ASSERT_FALSE(list.empty());
          ExpectFirstEntryThenTheRest(text, system, list);
        } else {
          EXPECT_LT(text.size(), 2u);
        }
      } catch (const vcl::EConvertError&) {
        EXPECT_EQ(list, "");
      }
    }
    std::size_t bytes = 0;
    try {
      convert::DecodeCodeList(input, [&](std::string_view piece) {
        ASSERT_LE(piece.size(), 2u);
        EXPECT_EQ(piece.find('\0'), std::string_view::npos);
        bytes += piece.size();
      });
    } catch (const vcl::EConvertError&) {
    }
    EXPECT_LE(bytes, input.size());
  }
}

TEST(Robustness, VeryLongTokensAndLoneLeadBytes) {
  const std::string long_token(1 << 20, 'A');
  std::string list;
  EXPECT_TRUE(convert::RewriteCodeList(long_token, CodeSystem::Jis, list));
  EXPECT_EQ(list, "0528 ");  // AA AA through the arithmetic; bytes from the fifth on are ignored
  std::string pieces;
  EXPECT_TRUE(convert::DecodeCodeList(long_token, [&](std::string_view p) { pieces += p; }));
  EXPECT_EQ(pieces, "\xAA\xAA");

  // A lone lead byte is one byte: too short to decode. Two of them are no hexadecimal number.
  EXPECT_FALSE(convert::DecodeCodeList("\x82", [](std::string_view) { FAIL(); }));
  EXPECT_THROW(convert::DecodeCodeList("\x82\x82", [](std::string_view) {}), vcl::EConvertError);
  EXPECT_THROW(convert::RewriteCodeList("\x82\xA0\x82", CodeSystem::Jis, list), vcl::EConvertError);
}
