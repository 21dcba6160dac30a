#include "Encode.h"

#include <algorithm>

namespace convert {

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
