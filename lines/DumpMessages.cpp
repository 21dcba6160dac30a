/*
 * Builds the English wording of each error from reading a dump or a code list. Messages about a
 * token or escape put it first, quoted by Quoted. The other messages are fixed text.
 */
#include "DumpMessages.h"

#include "Messages.h"

namespace lines {

// For example, "123" has three digits, which is one digit more than a whole byte and one short of
// two.
std::string OddDigitsMessage(std::string_view token) {
  return Quoted(token) + " has an odd number of hexadecimal digits";
}
std::string UnknownEscapeMessage(std::string_view escape) { return Quoted(escape) + " is no escape of a byte"; }
std::string NotAsciiMessage() { return "a character of a dump's text that is no printable ASCII character"; }
std::string UnclosedQuoteMessage() { return "a quoted text without its closing quote"; }
std::string OddWordMessage() { return "the last byte of an odd number of bytes has no byte to swap with"; }
std::string LonePairByteMessage() { return "a byte alone where a pair of bytes is due"; }
std::string UnknownSequenceMessage(std::string_view shown) {
  // Unlike the token messages, `shown` is placed as given, without Quoted.
  return std::string(shown) + " is no escape sequence of ISO-2022-JP (1B2442, 1B2440, 1B2842, 1B284A)";
}
std::string RepeatWithoutOffsetsMessage() {
  return "* stands for lines repeated, and without offsets their number is unknown (od -v writes them all)";
}
std::string CutTokenMessage(std::string_view token) {
  return Quoted(token) + " is no code of 2 or 4 digits (--form dump reads it as bytes)";
}

}  // namespace lines
