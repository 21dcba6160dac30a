#include "CharacterRow.h"

#include <algorithm>
#include <cstdint>
#include <utility>
#include <cstdio>

#include "JapaneseForms.h"
#include "Messages.h"

namespace lines {

namespace {

using codepage::CharacterFacts;
using codepage::CodeKind;
using codepage::FactsStatus;

// "U+3042": four hexadecimal digits at least, more for a code point beyond U+FFFF.
std::string UnicodeText(char32_t code_point) {
  char digits[8];
  std::size_t n = 0;
  for (char32_t rest = code_point; rest != 0 || n < 4; rest >>= 4) digits[n++] = "0123456789ABCDEF"[rest & 0xF];
  std::string text = "U+";
  while (n > 0) text += digits[--n];
  return text;
}

std::string Utf8Of(char32_t c) {
  std::string out;
  if (c < 0x80) {
    out += static_cast<char>(c);
  } else if (c < 0x800) {
    out += static_cast<char>(0xC0 | c >> 6);
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else if (c < 0x10000) {
    out += static_cast<char>(0xE0 | c >> 12);
    out += static_cast<char>(0x80 | (c >> 6 & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | c >> 18);
    out += static_cast<char>(0x80 | (c >> 12 & 0x3F));
    out += static_cast<char>(0x80 | (c >> 6 & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  }
  return out;
}

// The bytes of a code page 932 code.
std::string BytesOf(unsigned code) {
  if (code <= 0xFF) return std::string(1, static_cast<char>(code));
  return {static_cast<char>(code >> 8), static_cast<char>(code & 0xFF)};
}

// The notes: the Windows twin of a JIS form, and the other codes that read as the character.
std::string Notes(const CharacterFacts& f) {
  std::string notes;
  if (f.windows_form != f.code_point) notes = "JIS form of " + UnicodeText(f.windows_form);
  if (f.twin_count == 0) return notes;
  if (!notes.empty()) notes += "; ";
  notes += f.twin_count == 1 ? "twin " : "twins ";
  for (unsigned k = 0; k < f.twin_count; ++k) {
    const codepage::Cp932Code& twin = f.twins[k];
    if (k > 0) notes += ", ";
    notes += codepage::CodeText(twin.value) + " (";
    if (twin.row != 0) notes += codepage::RowCellText(twin) + " ";
    notes += std::string(codepage::KindName(twin.kind)) + ")";
  }
  notes += ", Windows writes " + codepage::CodeText(f.code.value);
  return notes;
}

// The forms of the character in the code systems that lack it, each with the systems it serves.
std::string Forms(char32_t code_point) {
  constexpr std::pair<convert::ListSystem, const char*> kSystems[] = {{convert::ListSystem::ShiftJis, "Shift-JIS"},
                                                                      {convert::ListSystem::Jis, "JIS"},
                                                                      {convert::ListSystem::Fanuc, "FANUC"}};
  char32_t forms[3] = {};
  for (std::size_t k = 0; k < 3; ++k) forms[k] = codepage::JapaneseForm(code_point, kSystems[k].first);
  std::string text;
  for (std::size_t k = 0; k < 3; ++k) {
    if (forms[k] == 0 || std::find(forms, forms + k, forms[k]) != forms + k) continue;
    const CharacterFacts facts = codepage::FactsOfCodePoint(forms[k]);
    std::string codes;
    for (std::size_t s = k; s < 3; ++s) {
      if (forms[s] != forms[k]) continue;
      if (!codes.empty()) codes += ", ";
      codes += std::string(kSystems[s].second) + " " + codepage::CodeText(codepage::CodeIn(facts, kSystems[s].first));
    }
    if (!text.empty()) text += "; ";
    text += FormCodesNote(BytesOf(facts.code.value), forms[k], codes);
  }
  return text;
}

CharacterRow Found(const CharacterFacts& f) {
  CharacterRow row;
  row.facts = f;
  row.unicode = UnicodeText(f.code_point);
  row.sjis = codepage::CodeText(f.sjis);
  row.jis = codepage::CodeText(f.jis);
  row.fanuc = codepage::CodeText(f.fanuc);
  row.row_cell = codepage::RowCellText(f.code);
  row.kind = codepage::KindName(f.code.kind);
  row.notes = Notes(f);
  row.forms = Forms(f.code_point);
  return row;
}

CharacterRow Reason(std::string message, const CharacterFacts& facts = {}) {
  CharacterRow row;
  row.facts = facts;
  row.reason = std::move(message);
  return row;
}

}  // namespace

CharacterRow RowOfCharacter(char32_t code_point) {
  const CharacterFacts facts = codepage::FactsOfCodePoint(code_point);
  if (facts.status != FactsStatus::Found) {
    CharacterRow row = Reason(NoCodeMessage({}, code_point, codepage::kCp932Name), facts);
    row.forms = Forms(code_point);
    return row;
  }
  return Found(facts);
}

CharacterRow RowOfCp932Character(std::string_view bytes) {
  const unsigned code = bytes.size() == 1
                            ? static_cast<unsigned char>(bytes[0])
                            : static_cast<unsigned char>(bytes[0]) << 8 | static_cast<unsigned char>(bytes[1]);
  // The zero byte is a character of a text, though no list has a code for it.
  const CharacterFacts facts =
      code == 0 ? codepage::FactsOfCodePoint(0) : codepage::FactsOfCode(convert::ListSystem::ShiftJis, code);
  if (facts.status != FactsStatus::Found) return Reason(NotTextMessage(bytes, codepage::kCp932Name), facts);
  return Found(facts);
}

CharacterRow RowOfCode(convert::ListSystem system, std::string_view token) {
  std::uint32_t code = 0;
  const CharacterFacts facts =
      codepage::ParseCode(token, code) ? codepage::FactsOfCode(system, code) : CharacterFacts{};
  switch (facts.status) {
    case FactsStatus::Found: return Found(facts);
    case FactsStatus::NoCharacter: return Reason(NotTextMessage(BytesOf(code), SystemName(system)), facts);
    case FactsStatus::NotACode:
    case FactsStatus::NotInCp932: break;
  }
  return Reason(NotACodeMessage(token, system), facts);
}

CharacterRow RowOfNotText(std::string_view bytes, std::string_view encoding) {
  return Reason(NotTextMessage(bytes, encoding));
}

std::string AsciiIn(codepage::TextCodec& codec, std::string_view text) {
  std::string out;
  codepage::TextFailure failure;
  if (codec.AsciiCompatible() || !codec.FromCp932(text, out, failure)) return std::string(text);
  return out;
}

std::string ShownCharacter(const CharacterFacts& f, codepage::TextCodec& codec, std::size_t& width) {
  const char32_t c = f.code_point;
  // Control characters as a terminal's caret notation: ^@, ^I, ^?.
  if (c < 0x20 || c == 0x7F) {
    width = 2;
    return AsciiIn(codec, std::string{'^', static_cast<char>(c ^ 0x40)});
  }
  width = f.code.kind == CodeKind::Ascii || f.code.kind == CodeKind::HalfWidthKatakana ? 1 : 2;
  if (codec.WritesUtf8()) return Utf8Of(c);
  // Else the character its code reads as (a JIS form is written as its Windows twin); bytes the
  // output encoding lacks as \xHH, as in messages.
  const std::string bytes = BytesOf(f.code.value);
  std::string shown;
  codepage::TextFailure failure;
  if (codec.FromCp932(bytes, shown, failure)) return shown;
  shown.clear();
  for (char b : bytes) {
    char escaped[8];
    std::snprintf(escaped, sizeof escaped, "\\x%02X", static_cast<unsigned char>(b));
    shown += AsciiIn(codec, escaped);
  }
  width = 4 * bytes.size();
  return shown;
}

}  // namespace lines
