// JisToSjis against glibc's iconv: every pair of the 94 by 94 JIS X 0208 grid that iconv can read
// from ISO-2022-JP must give iconv's Shift_JIS bytes. The expected bytes are computed here, at
// test time, by a converter that shares nothing with ours.
#include <gtest/gtest.h>
#include <iconv.h>

#include <string>

#include "CodeList.h"

namespace {

// The Shift_JIS bytes of the JIS X 0208 pair, or the empty text when iconv cannot convert it.
std::string IconvSjis(iconv_t cd, unsigned char first, unsigned char second) {
  char in[] = {'\x1B', '$', 'B', static_cast<char>(first), static_cast<char>(second),
               '\x1B', '(', 'B'};
  char out[16];
  char* in_ptr = in;
  char* out_ptr = out;
  size_t in_left = sizeof in, out_left = sizeof out;
  iconv(cd, nullptr, nullptr, nullptr, nullptr);
  if (iconv(cd, &in_ptr, &in_left, &out_ptr, &out_left) == static_cast<size_t>(-1)) return {};
  return std::string(out, out_ptr);
}

}  // namespace

TEST(JisOracle, EveryConvertibleJisX0208PairMatchesIconv) {
  iconv_t cd = iconv_open("SHIFT_JIS", "ISO-2022-JP");
  ASSERT_NE(cd, reinterpret_cast<iconv_t>(-1));
  int compared = 0;
  for (unsigned first = 0x21; first <= 0x7E; ++first) {
    for (unsigned second = 0x21; second <= 0x7E; ++second) {
      const std::string expected = IconvSjis(cd, static_cast<unsigned char>(first),
                                             static_cast<unsigned char>(second));
      if (expected.size() != 2) continue;  // unassigned in JIS X 0208
      const auto [lead, trail] = convert::JisToSjis(static_cast<std::uint8_t>(first),
                                                    static_cast<std::uint8_t>(second));
      ASSERT_EQ(lead, static_cast<unsigned char>(expected[0])) << std::hex << first << ' ' << second;
      ASSERT_EQ(trail, static_cast<unsigned char>(expected[1])) << std::hex << first << ' ' << second;
      ++compared;
    }
  }
  iconv_close(cd);
  // JIS X 0208 assigns 6879 characters; iconv must have given us most of the grid to compare.
  EXPECT_GT(compared, 6800);
}
