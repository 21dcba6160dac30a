// The integer reading of a settings-file value. Pure: no Win32, so it is tested natively.
#pragma once

#include <cstdint>
#include <string_view>

namespace vcl {

// The integer a settings-file value stands for, or `defaultValue` when it stands for none.
//
// After any leading blanks, the text is either decimal (an optional "+" or "-", then digits,
// within -2147483648..2147483647) or hexadecimal (an optional sign, which changes nothing, one of
// the prefixes "0x", "0X", "$", "x", "X", then at most eight significant hexadecimal digits of
// either case; eight-digit values from 0x80000000 on are the negative numbers with those 32 bits).
// Anything else, including an empty text, a prefix without digits, a trailing blank or a value out
// of range, gives the default.
std::int32_t IniTextToInt(std::string_view text, std::int32_t defaultValue);

}  // namespace vcl
