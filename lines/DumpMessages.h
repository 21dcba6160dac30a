// The messages of a dump that cannot be read, and of a code list's token that a list would read
// cut, in English (ASCII, so the same bytes in code page 932). The token itself stands before
// each message in an error line.
#pragma once

#include <string>
#include <string_view>

namespace lines {

// "'123' has an odd number of hexadecimal digits": a token that is no whole number of bytes.
std::string OddDigitsMessage(std::string_view token);
// "'\q' is no escape of a byte": a backslash escape that a dump's text does not know.
std::string UnknownEscapeMessage(std::string_view escape);
// A character of a dump's text that is no printable ASCII character.
std::string NotAsciiMessage();
// A quoted text without its closing quote.
std::string UnclosedQuoteMessage();
// With --swap: the last byte of a dump of an odd number of bytes.
std::string OddWordMessage();
// JIS and FANUC: a byte alone at the end where a pair of bytes is due.
std::string LonePairByteMessage();
// "1B2443 is no escape sequence of ISO-2022-JP (1B2442, 1B2840, 1B2842, 1B284A)".
std::string UnknownSequenceMessage(std::string_view shown);
// od -An's * (lines repeated), whose number a dump without offsets does not tell.
std::string RepeatWithoutOffsetsMessage();
// "'82A082A2' is no code of 2 or 4 digits (--form dump reads it as bytes)": a token of a code
// list that the list would read cut, on a line that cannot be read as a dump.
std::string CutTokenMessage(std::string_view token);

}  // namespace lines
