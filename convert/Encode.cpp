#include "Encode.h"

#include <algorithm>

#include "fast/FastTables.h"

namespace convert {

std::pair<std::uint8_t, std::uint8_t> SjisToJis(std::uint8_t lead, std::uint8_t trail) {
  // Each lead byte covers two JIS rows: odd rows take the trail bytes 0x40-0x9E (0x7F skipped),
  // even rows 0x9F-0xFC. The lead bytes skip the single-byte kana 0xA0-0xDF.
  const unsigned pair_of_rows = lead >= 0xE0 ? lead - 0xC1u : lead - 0x81u;
  unsigned first, second;
  if (trail >= 0x9F) {
    first = 0x22 + 2 * pair_of_rows;
    second = trail - 0x7Eu;
  } else {
    first = 0x21 + 2 * pair_of_rows;
    second = trail - (trail >= 0x80 ? 0x20u : 0x1Fu);
  }
  return {static_cast<std::uint8_t>(first), static_cast<std::uint8_t>(second)};
}

bool HasJisX0208Code(std::uint8_t lead, std::uint8_t trail) {
  if (!vcl::IsCp932LeadByte(static_cast<char>(lead)) || !vcl::IsCp932TrailByte(trail)) return false;
  const auto [first, second] = SjisToJis(lead, trail);
  if (first < 0x21 || first > 0x7E || second < 0x21 || second > 0x7E) return false;
  const unsigned row = first - 0x20u;
  return (row >= 1 && row <= 8) || (row >= 16 && row <= 84);
}

namespace {

// The tokens of the characters of `text` from `i` on at `out`, each followed by a blank, up to
// the first character that starts at `stop` or later, or up to the first character that has
// none, whose offset goes to `bad`. Returns the end of the tokens written, with `i` where it
// stopped.
template <ListSystem kSystem>
char* PutTokens(std::string_view text, std::size_t& i, std::size_t stop, char* out, std::size_t& bad) {
  while (i < stop) {
    const std::size_t length = vcl::Cp932CharLength(text.substr(i));
    const auto lead = static_cast<std::uint8_t>(text[i]);
    char* const next =
        length == 0 ? nullptr
                    : PutToken<kSystem>(out, length == 1 ? lead : lead << 8 | static_cast<std::uint8_t>(text[i + 1]));
    if (!next) {
      bad = i;
      return out;
    }
    out = next;
    i += length;
  }
  return out;
}

}  // namespace

void FillTokenTable(ListSystem system, const std::uint16_t* codes, std::uint32_t* tokens) {
  ForSystem(system, [&](auto kSystem) {
    for (unsigned cp = 0; cp < 0x10000; ++cp) {
      char token[5] = {};
      if (cp >= 0x80 && codes[cp] != 0) PutToken<decltype(kSystem)::value>(token, codes[cp]);
      tokens[cp] = Load4(token);
    }
  });
}

std::size_t EncodeCodeListUpTo(std::string_view text, ListSystem system, AnsiString& list) {
  if (text.empty()) return kEncoded;
  // At most three bytes of list per byte of text: "41 " for a single byte, "82A0 " for two. The
  // text goes a step at a time, the list grown for each, so that a long text failing early
  // costs little memory; a character that starts in one step may end in the next.
  constexpr std::size_t kStep = std::size_t{1} << 16;
  const std::size_t old_size = list.size();
  list.reserve(old_size + 3 * (text.size() + 1));  // room for the whole list, not yet taken
  std::size_t bad = kEncoded;
  std::size_t i = 0;
  std::size_t size = old_size;
  while (i < text.size() && bad == kEncoded) {
    const std::size_t stop = std::min(text.size(), i + kStep);
    list.resize(size + 3 * (stop - i + 1));
    char* const start = list.data() + size;
    char* const end =
        ForSystem(system, [&](auto kSystem) { return PutTokens<decltype(kSystem)::value>(text, i, stop, start, bad); });
    size += static_cast<std::size_t>(end - start);
  }
  // No blank after the last token.
  list.resize(size > old_size ? size - 1 : old_size);
  return bad;
}

std::size_t EncodeCodeList(std::string_view text, ListSystem system, AnsiString& list) {
  const std::size_t old_size = list.size();
  const std::size_t bad = EncodeCodeListUpTo(text, system, list);
  if (bad != kEncoded) list.resize(old_size);
  return bad;
}

}  // namespace convert
