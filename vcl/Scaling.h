// Scaling of designed pixel sizes to the screen's resolution. Pure: no Win32.
#pragma once

namespace vcl {

inline constexpr int kDesignPixelsPerInch = 96;

// `value * dpi / designDpi`, rounded half away from zero like Win32's MulDiv.
constexpr int ScaleByDpi(int value, int dpi, int designDpi = kDesignPixelsPerInch) {
  if (designDpi <= 0 || dpi == designDpi) return value;
  const long long product = static_cast<long long>(value) * dpi;
  const long long half = designDpi / 2;
  return static_cast<int>((product >= 0 ? product + half : product - half) / designDpi);
}

}  // namespace vcl
