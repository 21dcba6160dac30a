#include "Encode.h"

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
  if (!vcl::IsCp932LeadByte(static_cast<char>(lead)) || !IsCp932TrailByte(trail)) return false;
  const auto [first, second] = SjisToJis(lead, trail);
  if (first < 0x21 || first > 0x7E || second < 0x21 || second > 0x7E) return false;
  const unsigned row = first - 0x20u;
  return (row >= 1 && row <= 8) || (row >= 16 && row <= 84);
}

std::size_t Cp932CharLength(std::string_view text) {
  if (text.empty()) return 0;
  const auto b = static_cast<std::uint8_t>(text[0]);
  if (vcl::IsCp932LeadByte(text[0])) {
    return text.size() >= 2 && IsCp932TrailByte(static_cast<std::uint8_t>(text[1])) ? 2 : 0;
  }
  return IsCp932SingleByte(b) ? 1 : 0;
}

namespace {

inline char* PutHex(char* out, std::uint8_t value) {
  out[0] = kHexDigitPairs.digits[value][0];
  out[1] = kHexDigitPairs.digits[value][1];
  return out + 2;
}

// What a byte is at the start of a code page 932 character.
enum ByteClass : std::uint8_t { kNoCharacter, kSingle, kLead };
struct ByteClasses {
  ByteClass of[256];
  constexpr ByteClasses() : of() {
    for (unsigned b = 0; b < 256; ++b) {
      if (vcl::IsCp932LeadByte(static_cast<char>(b))) {
        of[b] = kLead;
      } else {
        of[b] = IsCp932SingleByte(static_cast<std::uint8_t>(b)) ? kSingle : kNoCharacter;
      }
    }
  }
};
constexpr ByteClasses kByteClasses{};

}  // namespace

std::size_t EncodeCodeList(std::string_view text, ListSystem system, AnsiString& list) {
  const std::size_t old_size = list.size();
  if (text.empty()) return kEncoded;
  // At most three bytes of list per byte of text: "41 " for a single byte, "82A0 " for two.
  list.resize(old_size + 3 * text.size());
  char* const start = list.data() + old_size;
  char* out = start;
  const char* const data = text.data();
  const std::size_t n = text.size();
  std::size_t i = 0;
  while (i < n) {
    auto lead = static_cast<std::uint8_t>(data[i]);
    const ByteClass kind = kByteClasses.of[lead];
    if (kind == kSingle) {
      out = PutHex(out, lead);
      *out++ = ' ';
      ++i;
      continue;
    }
    if (kind == kNoCharacter || i + 1 == n || !IsCp932TrailByte(static_cast<std::uint8_t>(data[i + 1]))) {
      list.resize(old_size);
      return i;
    }
    auto trail = static_cast<std::uint8_t>(data[i + 1]);
    if (system != ListSystem::ShiftJis) {
      if (!HasJisX0208Code(lead, trail)) {
        list.resize(old_size);
        return i;
      }
      const auto [first, second] = SjisToJis(lead, trail);
      lead = static_cast<std::uint8_t>(system == ListSystem::Fanuc ? first + 0x40 : first);
      trail = second;
    }
    out = PutHex(out, lead);
    out = PutHex(out, trail);
    *out++ = ' ';
    i += 2;
  }
  // No blank after the last token.
  list.resize(old_size + static_cast<std::size_t>(out - start) - 1);
  return kEncoded;
}

}  // namespace convert
