/*
 * Turns one asked-for character or code into a CharacterRow and writes characters for a terminal.
 * Each entry point parses its token and asks codepage for CharacterFacts; then Found fills every
 * text field from a found character, and Reason keeps the facts with a message instead. Forms
 * adds, for both found and missing characters, the Japanese forms that the code systems lacking
 * the character do have. The later functions put text into a TextCodec's encoding, falling back to
 * \xHH escapes for bytes it lacks, and report how many terminal cells the result takes.
 */
#include "CharacterRow.h"

#include <algorithm>
#include <cstdint>
#include <utility>
#include <cstdio>

#include "Cp932Bytes.h"
#include "JapaneseForms.h"
#include "Utf8.h"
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
  // Digits are stored lowest first and read back in reverse; the loop runs on while fewer than
  // four are stored, so U+0041 pads to "0041", while U+1F600 gets five digits.
  for (char32_t rest = code_point; rest != 0 || n < 4; rest >>= 4) digits[n++] = "0123456789ABCDEF"[rest & 0xF];
  std::string text = "U+";
  while (n > 0) text += digits[--n];
  return text;
}

// The byte count follows the range: U+3042 is below 0x10000, so it takes three bytes: E0|3 = E3,
// 80|(0xC1&0x3F) = 81, 80|2 = 82.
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
  // A code up to 0xFF is one byte; a larger one is high byte first, so 0x82A0 gives 82 A0.
  if (code <= 0xFF) return std::string(1, static_cast<char>(code));
  return {static_cast<char>(code >> 8), static_cast<char>(code & 0xFF)};
}

// The notes: the Windows twin of a JIS form, and the other codes that read as the character.
std::string Notes(const CharacterFacts& f) {
  std::string notes;
  // A code point that differs from its Windows form is a JIS form, and the note names that Windows
  // form.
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
  // After the twins, the code Windows writes for the character, which is the facts' own code.
  notes += ", Windows writes " + codepage::CodeText(f.code.value);
  return notes;
}

// The other text fields stay empty; only the reason and any facts given are set.
CharacterRow Reason(std::string message, const CharacterFacts& facts = {}) {
  CharacterRow row;
  row.facts = facts;
  row.reason = std::move(message);
  return row;
}

// Bytes as hexadecimal digits, upper case.
std::string HexOf(std::string_view bytes) {
  // Sixteen digits hold eight bytes, and substr drops any byte past the eighth; a UTF-8 character
  // of at most four bytes always fits.
  char text[16];
  std::size_t n = 0;
  for (const char b : bytes.substr(0, sizeof text / 2)) {
    text[n++] = "0123456789ABCDEF"[static_cast<unsigned char>(b) >> 4];
    text[n++] = "0123456789ABCDEF"[b & 0xF];
  }
  return std::string(text, n);
}

// The UTF-16 code units of a code point, four hexadecimal digits each.
std::string Utf16Text(char32_t c) {
  char text[8];
  // Both units are computed every time, but only the first is used below 0x10000; U+1F600 gives
  // 0xF600 >> 10 = 0x3D and 0xF600 & 0x3FF = 0x200, so D83D DE00.
  const unsigned units[2] = {c < 0x10000 ? c : 0xD800 + ((c - 0x10000) >> 10), 0xDC00 + ((c - 0x10000) & 0x3FF)};
  const std::size_t count = c < 0x10000 ? 1 : 2;
  for (std::size_t k = 0; k < count; ++k) {
    for (std::size_t d = 0; d < 4; ++d) text[4 * k + d] = "0123456789ABCDEF"[units[k] >> (12 - 4 * d) & 0xF];
  }
  return std::string(text, 4 * count);
}

// The forms of the character in the code systems that lack it, each with the systems it serves.
std::string Forms(char32_t code_point) {
  // The order of the systems sets the order of the notes and of the codes within each note.
  constexpr std::pair<convert::ListSystem, const char*> kSystems[] = {{convert::ListSystem::ShiftJis, "Shift-JIS"},
                                                                      {convert::ListSystem::Jis, "JIS"},
                                                                      {convert::ListSystem::Fanuc, "FANUC"}};
  char32_t forms[3] = {};
  for (std::size_t k = 0; k < 3; ++k) forms[k] = codepage::JapaneseForm(code_point, kSystems[k].first);
  std::string text;
  for (std::size_t k = 0; k < 3; ++k) {
    // A zero form is skipped, and so is a form already seen, so each distinct form gets one note.
    if (forms[k] == 0 || std::find(forms, forms + k, forms[k]) != forms + k) continue;
    const CharacterFacts facts = codepage::FactsOfCodePoint(forms[k]);
    std::string codes;
    // Every system from k on whose form equals this one is listed in this note; a system with the
    // same form earlier would already have been written at its first index.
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

// The kanji fields stay empty unless KanjiFactsOf succeeds, and a stroke count of zero stays empty
// too.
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
  row.euc = EucJpText(f);
  row.utf8 = HexOf(Utf8Of(f.code_point));
  row.utf16 = Utf16Text(f.code_point);
  row.name = codepage::UnicodeName(f.code_point);
  codepage::KanjiFacts kanji;
  if (codepage::KanjiFactsOf(f.code_point, kanji)) {
    if (kanji.strokes != 0) row.strokes = std::to_string(kanji.strokes);
    row.radical = std::move(kanji.radical);
    row.readings = std::move(kanji.readings);
    row.meaning = kanji.meaning;
  }
  row.forms = Forms(f.code_point);
  return row;
}

// The value of hexadecimal digits, either case; false for an empty text, anything else, or more
// than `most` digits.
bool HexValue(std::string_view text, std::size_t most, std::uint32_t& value) {
  // Capping the digits at `most` keeps the value within 32 bits: six digits at most give 0xFFFFFF.
  if (text.empty() || text.size() > most) return false;
  value = 0;
  for (const char c : text) {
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
  return true;
}

// The value of one or two decimal digits.
bool SmallNumber(std::string_view text, unsigned& value) {
  // Only the form is checked here; "00" reads as 0, and the 1-94 range is checked by the callers.
  if (text.empty() || text.size() > 2) return false;
  value = 0;
  for (const char c : text) {
    if (c < '0' || c > '9') return false;
    value = value * 10 + static_cast<unsigned>(c - '0');
  }
  return true;
}

// The row of the character at row `row` and cell `cell` of the grid (1-94 each), named `token`.
CharacterRow RowOfRowCell(unsigned row, unsigned cell, std::string_view token) {
  // A row-cell of the grid is looked up through the Shift-JIS code it maps to.
  const std::uint32_t code = codepage::CodeOfRowCell(convert::ListSystem::ShiftJis, row, cell);
  const CharacterFacts facts = codepage::FactsOfCode(convert::ListSystem::ShiftJis, code);
  if (facts.status == FactsStatus::Found) return Found(facts);
  return Reason(NamesNoCharacterMessage(token), facts);
}

// The row of an EUC-JP code written as hexadecimal digits.
CharacterRow RowOfEucJp(std::string_view token) {
  std::uint32_t code = 0;
  if ((token.size() == 2 || token.size() == 4) && HexValue(token, 4, code)) {
    const unsigned first = code >> 8, second = code & 0xFF;
    // Two digits below 0x80 are ASCII; zero is looked up by code point, as RowOfCp932Character
    // does, and every other value as a one-byte Shift-JIS code.
    if (token.size() == 2 && code < 0x80) {
      return code == 0 ? RowOfCharacter(0) : RowOfCode(convert::ListSystem::ShiftJis, token);
    }
    if (token.size() == 4 && first == 0x8E && second >= 0xA1 && second <= 0xDF) {
      // 8E then A1-DF is half-width katakana, whose Shift-JIS code is its second byte alone: 8EB1
      // gives the code B1.
      return RowOfCode(convert::ListSystem::ShiftJis, codepage::CodeText(static_cast<std::int32_t>(second)));
    }
    if (token.size() == 4 && first >= 0xA1 && first <= 0xFE && second >= 0xA1 && second <= 0xFE) {
      // Each byte less 0xA0 gives the row and the cell: A4A2 is row 4, cell 2.
      return RowOfRowCell(first - 0xA0, second - 0xA0, token);
    }
  }
  return Reason(NotAnEucJpCodeMessage(token));
}

// The row of the bytes of one UTF-8 character written as hexadecimal digits.
CharacterRow RowOfUtf8Bytes(std::string_view token) {
  std::string bytes;
  std::uint32_t value = 0;
  // Only an even count of digits is read, and reading stops at the first pair that is not
  // hexadecimal.
  for (std::size_t i = 0; token.size() % 2 == 0 && i < token.size(); i += 2) {
    if (!HexValue(token.substr(i, 2), 2, value)) break;
    bytes += static_cast<char>(value);
  }
  std::size_t length = 0;
  // A bytes count that is not half the token's length catches both an odd digit count and a pair
  // that failed to read.
  const long code_point =
      bytes.empty() || bytes.size() * 2 != token.size() ? -1 : vcl::Utf8CodePointAt(bytes, 0, length);
  // The decoded length must cover every byte, so trailing bytes after one character are rejected.
  if (code_point < 0 || length != bytes.size()) return Reason(NotUtf8CharacterMessage(token));
  return RowOfCharacter(static_cast<char32_t>(code_point));
}

}  // namespace

CharacterRow RowOfCharacter(char32_t code_point) {
  const CharacterFacts facts = codepage::FactsOfCodePoint(code_point);
  if (facts.status != FactsStatus::Found) {
    CharacterRow row = Reason(NoCodeMessage({}, code_point, codepage::kCp932Name), facts);
    // The forms are kept even when the character has no code page 932 code, so the row can still
    // point to a form that does.
    row.forms = Forms(code_point);
    return row;
  }
  return Found(facts);
}

CharacterRow RowOfCp932Character(std::string_view bytes) {
  // One byte is the code itself; two bytes are read high byte first, and any bytes after the
  // second are ignored.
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
    // A well-formed code that names no character gets a message quoting the code's bytes under the
    // system's name.
    case FactsStatus::NoCharacter: return Reason(NotTextMessage(BytesOf(code), SystemName(system)), facts);
    case FactsStatus::NotACode:
    case FactsStatus::NotInCp932: break;
  }
  return Reason(NotACodeMessage(token, system), facts);
}

bool ParseRowCell(std::string_view token, bool marked, unsigned& row, unsigned& cell) {
  // The marks are code page 932 bytes, because tokens arrive as code page 932 text.
  constexpr std::string_view kMark = "\x8B\xE6\x93\x5F", kRow = "\x8B\xE6", kCell = "\x93\x5F";  // 区点, 区, 点
  if (token.substr(0, kMark.size()) == kMark) {
    token.remove_prefix(kMark.size());
    // After the mark, even four bare digits can only be a row-cell, so the token is treated as
    // unmarked.
    marked = false;
  }
  bool read = false;
  if (const std::size_t dash = token.find('-'); dash != std::string_view::npos) {
    // A dash splits the row from the cell: "16-01" gives row 16, cell 1.
    read = SmallNumber(token.substr(0, dash), row) && SmallNumber(token.substr(dash + 1), cell);
  } else if (const std::size_t at = token.find(kRow); at != std::string_view::npos) {
    std::string_view rest = token.substr(at + kRow.size());
    if (rest.size() >= kCell.size() && rest.substr(rest.size() - kCell.size()) == kCell) {
      rest.remove_suffix(kCell.size());
    }
    // The row is the text before the row mark, and the cell is the text after it, less a trailing
    // cell mark if there is one.
    read = SmallNumber(token.substr(0, at), row) && SmallNumber(rest, cell);
  } else if (!marked && token.size() == 4) {
    // Four bare digits could equally be a code, so they are read as a row-cell only when unmarked:
    // "1601" gives 16 and 1.
    read = SmallNumber(token.substr(0, 2), row) && SmallNumber(token.substr(2), cell);
  }
  return read && row >= 1 && row <= 94 && cell >= 1 && cell <= 94;
}

bool ParseCodePoint(std::string_view token, bool marked, char32_t& code_point) {
  // Requiring more than two characters rejects "U+" alone; a marked token must carry the prefix.
  if (token.size() > 2 && (token[0] == 'U' || token[0] == 'u') && token[1] == '+') {
    token.remove_prefix(2);
  } else if (marked) {
    return false;
  }
  std::uint32_t value = 0;
  // Up to six digits are accepted, but any value past 0x10FFFF fails.
  if (!HexValue(token, 6, value) || value > 0x10FFFF) return false;
  code_point = value;
  return true;
}

std::string EucJpText(const CharacterFacts& f) {
  if (f.code.kind == CodeKind::Ascii) return codepage::CodeText(f.code.value);
  if (f.code.kind == CodeKind::HalfWidthKatakana) return "8E" + codepage::CodeText(f.code.value);
  // The character's own row-cell is used if it has one, otherwise the first twin's; with neither,
  // the result is "-".
  const codepage::Cp932Code* at = f.code.row != 0 ? &f.code : nullptr;
  for (unsigned k = 0; !at && k < f.twin_count; ++k) {
    if (f.twins[k].row != 0) at = &f.twins[k];
  }
  if (!at) return "-";
  // Row 4, cell 2 gives (0xA4 << 8) | 0xA2, which is written as A4A2.
  return codepage::CodeText(static_cast<std::int32_t>((0xA0u + at->row) << 8 | (0xA0u + at->cell)));
}

std::size_t CellsOf(std::string_view utf8) {
  // A character's first byte counts its cells: ASCII one, a lead byte two; then one less for each
  // half-width katakana (EF BD A1-BF, EF BE 80-9F: U+FF61-U+FF9F).
  std::size_t cells = 0;
  for (const char c : utf8) {
    const auto b = static_cast<unsigned char>(c);
    // Continuation bytes count as nothing, so a character counts once, by its first byte.
    cells += static_cast<std::size_t>(b < 0x80) + 2 * static_cast<std::size_t>(b >= 0xC0);
  }
  for (std::size_t i = utf8.find('\xEF'); i != std::string_view::npos && i + 2 < utf8.size();
       i = utf8.find('\xEF', i + 1)) {
    const auto third = static_cast<unsigned char>(utf8[i + 2]);
    // Half-width katakana was counted as two cells through its EF lead byte; one is taken back, so
    // EF BD B1 counts 2 - 1 = 1.
    if ((utf8[i + 1] == '\xBD' && third >= 0xA1) || (utf8[i + 1] == '\xBE' && third <= 0x9F)) --cells;
  }
  return cells;
}

CharacterRow RowOfAsked(AskedKind kind, std::string_view token) {
  switch (kind) {
    case AskedKind::ShiftJis: return RowOfCode(convert::ListSystem::ShiftJis, token);
    case AskedKind::Jis: return RowOfCode(convert::ListSystem::Jis, token);
    case AskedKind::Fanuc: return RowOfCode(convert::ListSystem::Fanuc, token);
    case AskedKind::RowCell: {
      unsigned row = 0, cell = 0;
      if (!ParseRowCell(token, false, row, cell)) return Reason(NotARowCellMessage(token));
      return RowOfRowCell(row, cell, token);
    }
    case AskedKind::CodePoint: {
      char32_t code_point = 0;
      if (!ParseCodePoint(token, false, code_point)) return Reason(NotACodePointMessage(token));
      return RowOfCharacter(code_point);
    }
    case AskedKind::EucJp: return RowOfEucJp(token);
    // Utf8Bytes leaves the switch and reaches the return below.
    case AskedKind::Utf8Bytes: break;
  }
  return RowOfUtf8Bytes(token);
}

CharacterRow RowOfNotText(std::string_view bytes, std::string_view encoding) {
  return Reason(NotTextMessage(bytes, encoding));
}

std::string AsciiIn(codepage::TextCodec& codec, std::string_view text) {
  std::string out;
  codepage::TextFailure failure;
  // An ASCII-compatible codec takes the text unchanged; otherwise the ASCII bytes, which are also
  // code page 932 bytes, are converted, and the text comes back unchanged if that fails.
  if (codec.AsciiCompatible() || !codec.FromCp932(text, out, failure)) return std::string(text);
  return out;
}

std::string Utf8In(codepage::TextCodec& codec, std::string_view utf8) {
  if (codec.WritesUtf8()) return std::string(utf8);
  std::string cp932;
  for (std::size_t i = 0; i < utf8.size();) {
    std::size_t length = 1;
    const auto byte = static_cast<unsigned char>(utf8[i]);
    // The text must be valid UTF-8; a non-ASCII character sets `length` through Utf8CodePointAt.
    const long c = byte < 0x80 ? byte : vcl::Utf8CodePointAt(utf8, i, length);
    i += length;
    if (c < 0x80) {
      cp932 += static_cast<char>(c);
      continue;
    }
    const CharacterFacts facts = codepage::FactsOfCodePoint(static_cast<char32_t>(c));
    // A character with no code page 932 code is written as its U+XXXX text, which is ASCII and so
    // always converts.
    cp932 += facts.status == FactsStatus::Found ? BytesOf(facts.code.value) : UnicodeText(static_cast<char32_t>(c));
  }
  std::string out;
  codepage::TextFailure failure;
  // The whole text is tried at once first; the character-by-character pass below runs only when
  // that fails.
  if (codec.FromCp932(cp932, out, failure)) return out;
  out.clear();
  std::string piece;
  for (std::size_t i = 0; i < cp932.size();) {
    // At least one byte is taken each time, so the loop still advances if the length comes back as
    // zero.
    const std::size_t length = std::max<std::size_t>(1, vcl::Cp932CharLength(std::string_view(cp932).substr(i)));
    const std::string_view character = std::string_view(cp932).substr(i, length);
    if (codec.FromCp932(character, piece, failure)) {
      out += piece;
    } else {
      for (const char b : character) {
        char escaped[8];
        std::snprintf(escaped, sizeof escaped, "\\x%02X", static_cast<unsigned char>(b));
        // Each byte the codec lacks is written as \xHH, itself converted through AsciiIn.
        out += AsciiIn(codec, escaped);
      }
    }
    i += length;
  }
  return out;
}

std::string ShownCharacter(const CharacterFacts& f, codepage::TextCodec& codec, std::size_t& width) {
  const char32_t c = f.code_point;
  // Control characters as a terminal's caret notation: ^@, ^I, ^?.
  if (c < 0x20 || c == 0x7F) {
    width = 2;
    // XOR with 0x40 maps 0x00 to '@', 0x09 to 'I' and 0x7F to '?'.
    return AsciiIn(codec, std::string{'^', static_cast<char>(c ^ 0x40)});
  }
  // The row must be found; the width follows the code's kind, with ASCII and half-width katakana
  // taking one cell.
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
  // Each escaped byte shows as four characters "\xHH", so two bytes take 8 cells.
  width = 4 * bytes.size();
  return shown;
}

}  // namespace lines
