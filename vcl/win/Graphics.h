// Colours and fonts as a window description names them.
#pragma once

#include <cstdint>

namespace vcl {

// An RGB value 0x00BBGGRR, or a system colour: 0x80000000 plus the COLOR_ index.
using TColor = std::uint32_t;
inline constexpr TColor clRed = 0x0000FF;
inline constexpr TColor clWindowText = 0x80000008;  // COLOR_WINDOWTEXT
inline constexpr TColor clBtnFace = 0x8000000F;     // COLOR_BTNFACE

constexpr bool IsSystemColor(TColor color) { return (color & 0x80000000u) != 0; }
// The COLOR_ index of a system colour.
constexpr int SystemColorIndex(TColor color) { return static_cast<int>(color & 0xFFu); }

inline constexpr std::uint8_t kShiftJisCharset = 128;  // SHIFTJIS_CHARSET

// A font: face name (code page 932 bytes), character height in pixels at the design resolution,
// character set, colour and weight.
struct TFontEntry {
  const char* name = "";
  int height = 12;
  std::uint8_t charset = kShiftJisCharset;
  TColor color = clWindowText;
  bool bold = false;
};

}  // namespace vcl
