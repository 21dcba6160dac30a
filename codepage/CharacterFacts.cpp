#include "CharacterFacts.h"

#include <algorithm>
#include <charconv>
#include <optional>
#include <vector>

#include "Cp932Bytes.h"
#include "Cp932Tables.h"
#include "Encode.h"

namespace codepage {

namespace {

using convert::ListSystem;

// The code point a code of code page 932 reads as, -1 for none.
std::int32_t Reads(unsigned code) {
  if (code <= 0xFF) return cp932::kSingle[code];
  const unsigned l = cp932::kLeadIndex[code >> 8 & 0xFF], t = cp932::kTrailIndex[code & 0xFF];
  return l == 0xFF || t == 0xFF ? -1 : cp932::kDouble[l * cp932::kTrails + t];
}

// The parts of code page 932's double-byte codes, by row of the grid that the Shift-JIS
// arithmetic continues past row 94 (the lead bytes F0-FC give rows 95-120).
struct RowRange {
  unsigned first, last;
  CodeKind kind;
};
constexpr RowRange kRowRanges[] = {
    {1, 8, CodeKind::JisNonKanji},      {13, 13, CodeKind::NecSpecial},     {16, 47, CodeKind::JisLevel1Kanji},
    {48, 84, CodeKind::JisLevel2Kanji}, {89, 92, CodeKind::NecSelectedIbm}, {95, 114, CodeKind::UserDefined},
    {115, 120, CodeKind::Ibm},
};

// Where a code that reads as a character lies; none for a double-byte code in a row that holds
// no part of code page 932.
std::optional<Cp932Code> Describe(unsigned code) {
  Cp932Code described;
  described.value = static_cast<std::uint16_t>(code);
  if (code <= 0xFF) {
    described.kind = code < 0x80 ? CodeKind::Ascii : CodeKind::HalfWidthKatakana;
    return described;
  }
  const auto [first, second] =
      convert::SjisToJis(static_cast<std::uint8_t>(code >> 8), static_cast<std::uint8_t>(code & 0xFF));
  const unsigned row = first - 0x20u, cell = second - 0x20u;
  for (const RowRange& range : kRowRanges) {
    if (row < range.first || row > range.last) continue;
    described.kind = range.kind;
    if (row <= 94) {
      described.row = static_cast<std::uint8_t>(row);
      described.cell = static_cast<std::uint8_t>(cell);
    }
    return described;
  }
  return std::nullopt;
}

// The token the engine's writer gives a code in `kSystem`, as a number; kNoCode for none.
template <ListSystem kSystem>
std::int32_t TokenOf(unsigned code) {
  char token[8];
  const char* const end = convert::PutToken<kSystem>(token, code);
  if (!end) return kNoCode;
  unsigned value = 0;
  std::from_chars(token, end - 1, value, 16);  // the blank after the token left out
  return static_cast<std::int32_t>(value);
}

// A code that reads as a character which Windows writes as another code.
struct Twin {
  char32_t code_point;
  unsigned code;
};

// Every such code, by code point and then by code: a double-byte code (every single byte reads as
// a character of its own) whose character's written code is another. Made once, from the tables.
const std::vector<Twin>& Twins() {
  static const std::vector<Twin> twins = [] {
    std::vector<Twin> found;
    for (unsigned lead = 0; lead < 256; ++lead) {
      if (cp932::kLeadIndex[lead] == 0xFF) continue;
      for (unsigned trail = 0; trail < 256; ++trail) {
        const unsigned code = lead << 8 | trail;
        const std::int32_t code_point = Reads(code);
        if (code_point >= 0 && cp932::kCodes[code_point] != code)
          found.push_back({static_cast<char32_t>(code_point), code});
      }
    }
    std::sort(found.begin(), found.end(), [](const Twin& a, const Twin& b) {
      return a.code_point != b.code_point ? a.code_point < b.code_point : a.code < b.code;
    });
    return found;
  }();
  return twins;
}

CharacterFacts Failed(FactsStatus status, char32_t code_point = 0) {
  CharacterFacts facts;
  facts.status = status;
  facts.code_point = code_point;
  return facts;
}

}  // namespace

CharacterFacts FactsOfCodePoint(char32_t code_point) {
  if (code_point > 0xFFFF) return Failed(FactsStatus::NotInCp932, code_point);
  const unsigned written = cp932::kCodes[code_point];
  // 0 is the zero byte's code, and for every other code point none.
  if (written == 0 && code_point != 0) return Failed(FactsStatus::NotInCp932, code_point);
  const std::int32_t windows_form = Reads(written);
  const std::optional<Cp932Code> code = Describe(written);
  if (windows_form < 0 || !code) return Failed(FactsStatus::NotInCp932, code_point);

  CharacterFacts facts;
  facts.status = FactsStatus::Found;
  facts.code_point = code_point;
  facts.windows_form = static_cast<char32_t>(windows_form);
  facts.code = *code;
  facts.sjis = TokenOf<ListSystem::ShiftJis>(written);
  facts.jis = TokenOf<ListSystem::Jis>(written);
  facts.fanuc = TokenOf<ListSystem::Fanuc>(written);
  const auto [first, last] = std::equal_range(Twins().begin(), Twins().end(), Twin{facts.windows_form, 0},
                                              [](const Twin& a, const Twin& b) { return a.code_point < b.code_point; });
  for (auto twin = first; twin != last && facts.twin_count < std::size(facts.twins); ++twin) {
    if (const std::optional<Cp932Code> described = Describe(twin->code)) facts.twins[facts.twin_count++] = *described;
  }
  return facts;
}

CharacterFacts FactsOfCode(ListSystem system, std::uint32_t code) {
  if (code > 0xFFFF) return Failed(FactsStatus::NotACode);
  unsigned sjis = code;
  if (code <= 0xFF) {
    // A single byte, the same in every system: a lead byte alone, 0x80, 0xA0, 0xFD-0xFF and the
    // zero byte (which a list decodes to nothing) are no character.
    if (!vcl::IsCp932SingleByte(static_cast<std::uint8_t>(code))) return Failed(FactsStatus::NoCharacter);
  } else if (system == ListSystem::ShiftJis) {
    if (!vcl::IsCp932LeadByte(static_cast<char>(code >> 8)) ||
        !vcl::IsCp932TrailByte(static_cast<std::uint8_t>(code & 0xFF))) {
      return Failed(FactsStatus::NotACode);
    }
  } else {
    std::uint8_t first = static_cast<std::uint8_t>(code >> 8);
    const auto second = static_cast<std::uint8_t>(code & 0xFF);
    if (system == ListSystem::Fanuc) first = convert::FanucToJisFirst(first);
    if (first < 0x21 || first > 0x7E || second < 0x21 || second > 0x7E) return Failed(FactsStatus::NotACode);
    const auto [lead, trail] = convert::JisToSjis(first, second);
    sjis = static_cast<unsigned>(lead) << 8 | trail;
  }
  const std::int32_t code_point = Reads(sjis);
  if (code_point < 0 || !Describe(sjis)) return Failed(FactsStatus::NoCharacter);
  return FactsOfCodePoint(static_cast<char32_t>(code_point));
}

std::uint32_t CodeOfRowCell(ListSystem system, unsigned row, unsigned cell) {
  const auto first = static_cast<std::uint8_t>(0x20 + row), second = static_cast<std::uint8_t>(0x20 + cell);
  switch (system) {
    case ListSystem::Jis: return static_cast<std::uint32_t>(first) << 8 | second;
    case ListSystem::Fanuc: return static_cast<std::uint32_t>(convert::JisToFanucFirst(first)) << 8 | second;
    case ListSystem::ShiftJis: break;
  }
  const auto [lead, trail] = convert::JisToSjis(first, second);
  return static_cast<std::uint32_t>(lead) << 8 | trail;
}

bool ParseCode(std::string_view text, std::uint32_t& code) {
  if (text.size() != 2 && text.size() != 4) return false;
  unsigned value = 0;
  for (char c : text) {
    unsigned digit;
    if (c >= '0' && c <= '9') {
      digit = static_cast<unsigned>(c - '0');
    } else if (c >= 'A' && c <= 'F') {
      digit = static_cast<unsigned>(c - 'A' + 10);
    } else if (c >= 'a' && c <= 'f') {
      digit = static_cast<unsigned>(c - 'a' + 10);
    } else {
      return false;
    }
    value = value << 4 | digit;
  }
  if (text.size() == 4 && value <= 0xFF) return false;
  code = value;
  return true;
}

const char* KindName(CodeKind kind) {
  switch (kind) {
    case CodeKind::Ascii: return "ASCII";
    case CodeKind::HalfWidthKatakana: return "half-width katakana";
    case CodeKind::JisNonKanji: return "JIS X 0208 non-kanji";
    case CodeKind::JisLevel1Kanji: return "JIS X 0208 level 1 kanji";
    case CodeKind::JisLevel2Kanji: return "JIS X 0208 level 2 kanji";
    case CodeKind::NecSpecial: return "NEC special character";
    case CodeKind::NecSelectedIbm: return "NEC-selected IBM extension";
    case CodeKind::UserDefined: return "user-defined";
    case CodeKind::Ibm: break;
  }
  return "IBM extension";
}

std::string CodeText(std::int32_t code) {
  if (code == kNoCode) return "-";
  char text[4];
  const auto value = static_cast<unsigned>(code);
  if (value <= 0xFF) return std::string(text, convert::PutHex2(text, value));
  return std::string(text, convert::PutHex2(convert::PutHex2(text, value >> 8), value));
}

std::string RowCellText(const Cp932Code& code) {
  if (code.row == 0) return "-";
  const char text[] = {static_cast<char>('0' + code.row / 10), static_cast<char>('0' + code.row % 10), '-',
                       static_cast<char>('0' + code.cell / 10), static_cast<char>('0' + code.cell % 10)};
  return std::string(text, sizeof text);
}

}  // namespace codepage
