// The committed code page 932 mapping (codepage/cp932.txt) against the Windows build's own code
// page 932 (MultiByteToWideChar, WideCharToMultiByte without best fit): every code the file has
// reads as its character; the code it marks as written is the one Windows writes; a character
// written as another's code is one that Windows refuses and quill.exe maps itself (JisForms.h);
// and every code Windows reads is in the file, but for the bytes that quill refuses on both
// platforms (0x80, 0xA0, 0xFD-0xFF).
#include <gtest/gtest.h>
#include <windows.h>

#include <cstdio>
#include <map>
#include <string>

#include "JisForms.h"

namespace {

struct Line {
  unsigned code_point;
  std::string way;
};

// The lines of the file by code, the characters marked "encode" apart.
bool ReadMapping(std::map<unsigned, Line>& by_code, std::map<unsigned, unsigned>& encode_only) {
  std::FILE* f = std::fopen(QUILLAMOR_CP932_MAPPING, "r");
  if (!f) f = std::fopen("Z:" QUILLAMOR_CP932_MAPPING, "r");
  if (!f) return false;
  char text[256];
  while (std::fgets(text, sizeof text, f)) {
    unsigned code = 0, cp = 0;
    char way[8] = {};
    if (text[0] == '#' || std::sscanf(text, "%x U+%x %7s", &code, &cp, way) != 3) continue;
    if (std::string(way) == "encode") {
      encode_only[cp] = code;
    } else {
      by_code[code] = Line{cp, way};
    }
  }
  std::fclose(f);
  return true;
}

std::string Bytes(unsigned code) {
  return code <= 0xFF ? std::string(1, static_cast<char>(code))
                      : std::string{static_cast<char>(code >> 8), static_cast<char>(code & 0xFF)};
}

// Windows' character for a code, or -1.
long WindowsReads(unsigned code) {
  const std::string bytes = Bytes(code);
  wchar_t wide[4];
  const int n = MultiByteToWideChar(932, MB_ERR_INVALID_CHARS, bytes.data(), static_cast<int>(bytes.size()), wide, 4);
  return n == 1 ? static_cast<long>(wide[0]) : -1;
}

// Windows' code for a character, or -1 when it has none without best fit.
long WindowsWrites(unsigned code_point) {
  const wchar_t wide = static_cast<wchar_t>(code_point);
  char bytes[4];
  BOOL used_default = FALSE;
  const int n = WideCharToMultiByte(932, WC_NO_BEST_FIT_CHARS, &wide, 1, bytes, 4, nullptr, &used_default);
  if (n <= 0 || used_default) return -1;
  const unsigned code = n == 1 ? static_cast<unsigned char>(bytes[0])
                               : static_cast<unsigned char>(bytes[0]) << 8 | static_cast<unsigned char>(bytes[1]);
  return WindowsReads(code) == static_cast<long>(code_point) ? static_cast<long>(code) : -1;
}

TEST(Cp932Mapping, IsTheWindowsBuildsCodePage932) {
  std::map<unsigned, Line> by_code;
  std::map<unsigned, unsigned> encode_only;
  ASSERT_TRUE(ReadMapping(by_code, encode_only)) << QUILLAMOR_CP932_MAPPING;
  for (const auto& [code, line] : by_code) {
    ASSERT_EQ(WindowsReads(code), static_cast<long>(line.code_point)) << std::hex << code;
    if (line.way == "both") {
      ASSERT_EQ(WindowsWrites(line.code_point), static_cast<long>(code)) << std::hex << code;
    } else {
      ASSERT_NE(WindowsWrites(line.code_point), static_cast<long>(code)) << std::hex << code;
    }
  }
  for (const auto& [code_point, code] : encode_only) {
    EXPECT_EQ(WindowsWrites(code_point), -1) << std::hex << code_point;
    EXPECT_EQ(WindowsReads(code), static_cast<long>(codepage::WindowsFormOf(code_point))) << std::hex << code_point;
  }
  EXPECT_EQ(encode_only.size(), std::size(codepage::kJisForms));
  // Every code Windows reads is in the file, but for the bytes quill refuses everywhere.
  for (unsigned code = 1; code <= 0xFFFF; ++code) {
    const bool lead = code > 0xFF;
    if (lead && (!IsDBCSLeadByteEx(932, static_cast<BYTE>(code >> 8)) || (code & 0xFF) < 0x40)) continue;
    if (!lead && IsDBCSLeadByteEx(932, static_cast<BYTE>(code))) continue;
    if (code == 0x80 || code == 0xA0 || (code >= 0xFD && code <= 0xFF)) continue;
    if (WindowsReads(code) >= 0) {
      ASSERT_TRUE(by_code.count(code)) << std::hex << code;
    }
  }
  EXPECT_GT(by_code.size(), 9000u);
}

}  // namespace
