#include "CodeList.h"

namespace convert {

using vcl::HexToInt;
using vcl::SubStringView;

std::string_view TrimCodeList(std::string_view text, CodeSystem system) {
  // FANUC lists keep their trailing blanks and control bytes.
  return system == CodeSystem::Jis ? vcl::TrimView(text) : vcl::TrimLeftView(text);
}

std::pair<std::uint8_t, std::uint8_t> JisToSjis(std::uint8_t first, std::uint8_t second) {
  // The second byte depends on the first byte as it comes in.
  if (first & 1) {
    second = static_cast<std::uint8_t>(second + 0x1F);
    if (second >= 0x7F) second = static_cast<std::uint8_t>(second + 1);  // 0x7F is no trail byte
  } else {
    second = static_cast<std::uint8_t>(second + 0x7E);
  }
  // Signed division rounds toward zero, which matters only below 0x21.
  first = static_cast<std::uint8_t>((static_cast<int>(first) - 0x21) / 2 + 0x81);
  if (first >= 0xA0) first = static_cast<std::uint8_t>(first + 0x40);  // skip the single-byte kana
  return {first, second};
}

// Appends the four hex digits of a JIS or FANUC token.
static void AppendRewrittenToken(AnsiString& out, std::string_view token, CodeSystem system) {
  int first_value = token.size() >= 4 ? vcl::HexPairValue(token.data()) : -1;
  int second_value = token.size() >= 4 ? vcl::HexPairValue(token.data() + 2) : -1;
  if ((first_value | second_value) < 0) {
    // The first piece is read before the second, so when both are bad the error names the first.
    first_value = HexToInt(SubStringView(token, 1, 2));
    second_value = HexToInt(SubStringView(token, 3, 2));
  }
  auto first = static_cast<std::uint8_t>(first_value);
  if (system == CodeSystem::Fanuc) first = FanucToJisFirst(first);
  const auto second = static_cast<std::uint8_t>(second_value);
  const auto [lead, trail] = JisToSjis(first, second);
  vcl::AppendHex2(out, lead);
  vcl::AppendHex2(out, trail);
}

AnsiString RewriteToken(std::string_view token, CodeSystem system) {
  AnsiString out;
  AppendRewrittenToken(out, token, system);
  return out;
}

bool RewriteCodeList(std::string_view text, CodeSystem system, AnsiString& list, std::size_t* failing) {
  list.clear();
  if (text.size() < 2) return false;
  AnsiString out;
  out.reserve(text.size() + text.size() / 2 + 8);
  // Every blank closes a token, and so does the last byte, which belongs to the token it closes
  // even when it is a blank (a FANUC list keeps its trailing blanks).
  std::size_t start = 0;
  const std::size_t n = text.size();
  try {
    for (std::size_t i = 0; i < n; ++i) {
      const bool last = i + 1 == n;
      if (text[i] != ' ' && !last) continue;
      const std::size_t end = last ? n : i;
      const std::string_view token = text.substr(start, end - start);
      if (token.size() == 2) {
        out.append(token);  // copied as typed, unchecked
      } else {
        AppendRewrittenToken(out, token, system);
      }
      out.push_back(' ');
      start = i + 1;
    }
  } catch (const vcl::EConvertError&) {
    if (failing) *failing = start;  // the token being rewritten
    throw;
  }
  list = std::move(out);
  return true;
}

DecodedToken detail::DecodeTokenSlow(std::string_view token) {
  if (token.size() == 2) return DecodedPair(HexToInt(token), 0);
  const int first = HexToInt(SubStringView(token, 1, 2));
  const int second = HexToInt(SubStringView(token, 3, 2));
  return DecodedPair(first, second);
}

}  // namespace convert
