// The seven characters that text from outside Windows spells with other code points than
// Windows does: the JIS X 0208 table as Unicode publishes it, macOS, and the EUC-JP and
// ISO-2022-JP converters of Linux write the left column, Windows (and code page 932 read back)
// the right one. quill encodes each of the left as its Windows twin, in every code system, as
// glibc's iconv does; decoding still writes the Windows form, so text from Windows comes back
// unchanged. U+00A5 and U+203E are not among them: code page 932 has those only as stand-ins
// for 0x5C and 0x7E, which read back as the backslash and the tilde.
#pragma once

namespace codepage {

struct JisForm {
  char16_t jis;      // the JIS X 0208 form
  char16_t windows;  // the code page 932 form Windows reads and writes
};

inline constexpr JisForm kJisForms[] = {
    {0x301C, 0xFF5E},  // WAVE DASH, FULLWIDTH TILDE: 8160
    {0x2016, 0x2225},  // DOUBLE VERTICAL LINE, PARALLEL TO: 8161
    {0x2212, 0xFF0D},  // MINUS SIGN, FULLWIDTH HYPHEN-MINUS: 817C
    {0x2014, 0x2015},  // EM DASH, HORIZONTAL BAR: 815C
    {0x00A2, 0xFFE0},  // CENT SIGN, FULLWIDTH CENT SIGN: 8191
    {0x00A3, 0xFFE1},  // POUND SIGN, FULLWIDTH POUND SIGN: 8192
    {0x00AC, 0xFFE2},  // NOT SIGN, FULLWIDTH NOT SIGN: 81CA
};

// The Windows form of a JIS form, any other code point as it is.
constexpr char32_t WindowsFormOf(char32_t code_point) {
  for (const JisForm& form : kJisForms) {
    if (code_point == form.jis) return form.windows;
  }
  return code_point;
}

}  // namespace codepage
