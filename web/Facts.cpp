// The page's entry points for what a character is (codepage/CharacterFacts.h): the facts of the
// characters of a text or of the codes of a list, the cells of a row of the JIS X 0208 grid, and
// the cell of a character or a code looked for. Each record holds the fields of the line
// `quill show` lists (lines/CharacterRow.h) and the facts behind them, as JSON.
//
// Input comes through qw_input (Module.cpp); every result is UTF-8 JSON at qw_facts_text, valid
// until the next call of an entry point.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <utility>

#include "CharacterRow.h"
#include "Entry.h"
#include "JapaneseForms.h"
#include "Messages.h"
#include "TextCodec.h"
#include "Utf8.h"

namespace {

using web::SystemOf;
using web::Utf8;

using codepage::CharacterFacts;
using convert::ListSystem;

// The page's input as Module.cpp holds it: qw_input(size) keeps the bytes written there.
std::string_view Input(std::size_t size) { return {qw_input(size), size}; }

void AppendJsonString(std::string& json, std::string_view text) {
  json += '"';
  for (const char c : text) {
    const auto byte = static_cast<unsigned char>(c);
    if (c == '"' || c == '\\') {
      json += '\\';
      json += c;
    } else if (byte < 0x20 || byte == 0x7F) {
      static const char kHex[] = "0123456789abcdef";
      json += "\\u00";
      json += kHex[byte >> 4];
      json += kHex[byte & 0xF];
    } else {
      json += c;
    }
  }
  json += '"';
}

void AppendCode(std::string& json, const codepage::Cp932Code& code) {
  json += "{\"code\":";
  AppendJsonString(json, codepage::CodeText(code.value));
  json += ",\"rowCell\":";
  AppendJsonString(json, codepage::RowCellText(code));
  json += ",\"row\":" + std::to_string(code.row) + ",\"cell\":" + std::to_string(code.cell);
  json += ",\"kind\":" + std::to_string(static_cast<int>(code.kind)) + "}";
}

// One record: {"found": bool; when found "char" (the character as quill show writes it in UTF-8),
// "unicode", "sjis", "jis", "fanuc" (code texts, "-" for none), "rowCell", "kind", "euc", "utf8",
// "utf16", "strokes", "radical", "name", "meaning", "readings", "notes" (the fields of quill
// show's line, in UTF-8), "codePoint", "windowsForm" (the code point its code reads back
// as), "code" (the code Windows writes, with its row, cell and kind), "twins", and "row" and
// "cell": the cell of the grid that holds the character (its code's, else a twin's; 0 for none);
// when not found "reason", as the window's error box words it and as quill show lists it (with
// the Japanese forms in parentheses), and for a character that code page 932 lacks "message",
// the reason alone; and "forms" (AppendForms) for a character}.
// The Japanese forms of the character where a code system lacks it (codepage/JapaneseForms.h):
// "forms": [{"char", "unicode", "codes": {"sjis", "jis", "fanuc": the form's code in each system
// it is the form in}}], one for each form, in the order of the systems; [] for none.
void AppendForms(std::string& json, char32_t code_point) {
  constexpr std::pair<ListSystem, const char*> kSystems[] = {
      {ListSystem::ShiftJis, "sjis"}, {ListSystem::Jis, "jis"}, {ListSystem::Fanuc, "fanuc"}};
  char32_t forms[3] = {};
  for (std::size_t k = 0; k < 3; ++k) forms[k] = codepage::JapaneseForm(code_point, kSystems[k].first);
  json += ",\"forms\":[";
  bool first = true;
  for (std::size_t k = 0; k < 3; ++k) {
    if (forms[k] == 0 || std::find(forms, forms + k, forms[k]) != forms + k) continue;
    const CharacterFacts facts = codepage::FactsOfCodePoint(forms[k]);
    const lines::CharacterRow row = lines::RowOfCharacter(forms[k]);
    std::size_t width = 0;
    if (!first) json += ',';
    first = false;
    json += "{\"char\":";
    AppendJsonString(json, lines::ShownCharacter(facts, Utf8(), width));
    json += ",\"unicode\":";
    AppendJsonString(json, row.unicode);
    json += ",\"codes\":{";
    bool first_code = true;
    for (std::size_t s = k; s < 3; ++s) {
      if (forms[s] != forms[k]) continue;
      if (!first_code) json += ',';
      first_code = false;
      json += '"';
      json += kSystems[s].second;
      json += "\":";
      AppendJsonString(json, codepage::CodeText(codepage::CodeIn(facts, kSystems[s].first)));
    }
    json += "}}";
  }
  json += ']';
}

void AppendRecord(std::string& json, const lines::CharacterRow& r) {
  const CharacterFacts& f = r.facts;
  json += "{\"found\":";
  if (!r.Found()) {
    const std::string reason = lines::BoxText(Utf8(), r.reason);
    json += "false,\"reason\":";
    AppendJsonString(json, r.forms.empty() ? reason : reason + lines::OutputText(Utf8(), " (" + r.forms + ")"));
    if (f.status == codepage::FactsStatus::NotInCp932) {
      json += ",\"message\":";
      AppendJsonString(json, reason);
      AppendForms(json, f.code_point);
    }
    json += '}';
    return;
  }
  std::size_t width = 0;
  json += "true,\"char\":";
  AppendJsonString(json, lines::ShownCharacter(f, Utf8(), width));
  for (const auto& [name, field] : {std::pair<const char*, std::string_view>{"unicode", r.unicode},
                                    {"sjis", r.sjis},
                                    {"jis", r.jis},
                                    {"fanuc", r.fanuc},
                                    {"rowCell", r.row_cell},
                                    {"kind", r.kind},
                                    {"euc", r.euc},
                                    {"utf8", r.utf8},
                                    {"utf16", r.utf16},
                                    {"strokes", r.strokes},
                                    {"radical", r.radical},
                                    {"name", r.name},
                                    {"meaning", r.meaning},
                                    {"readings", r.readings}}) {
    json += ",\"";
    json += name;
    json += "\":";
    AppendJsonString(json, field);
  }
  // The notes as quill show writes them: its own, then the Japanese forms.
  std::string notes = r.notes;
  if (!notes.empty() && !r.forms.empty()) notes += "; ";
  json += ",\"notes\":";
  AppendJsonString(json, notes + lines::OutputText(Utf8(), r.forms));
  json += ",\"codePoint\":" + std::to_string(f.code_point) + ",\"windowsForm\":" + std::to_string(f.windows_form);
  json += ",\"code\":";
  AppendCode(json, f.code);
  json += ",\"twins\":[";
  unsigned row = f.code.row, cell = f.code.cell;
  for (unsigned k = 0; k < f.twin_count; ++k) {
    if (k > 0) json += ',';
    AppendCode(json, f.twins[k]);
    if (row == 0 && f.twins[k].row != 0) {
      row = f.twins[k].row;
      cell = f.twins[k].cell;
    }
  }
  json += "],\"row\":" + std::to_string(row) + ",\"cell\":" + std::to_string(cell);
  AppendForms(json, f.code_point);
  json += '}';
}

// The record of the character `code_point`, as quill show lists a character of a text.
void AppendCharacter(std::string& json, char32_t code_point) { AppendRecord(json, lines::RowOfCharacter(code_point)); }

// The record of the code `token` of `kind` (code page 932 text), as quill show -f lists it, with
// "asked": `shown`, the token as it was given (UTF-8).
void AppendAsked(std::string& json, lines::AskedKind kind, std::string_view token, std::string_view shown) {
  AppendRecord(json, lines::RowOfAsked(kind, token));
  json.pop_back();
  json += ",\"asked\":";
  AppendJsonString(json, shown);
  json += '}';
}

// A kind of code as the page names it: 0-2 the code systems (Entry.h), 3 a row-cell, 4 a code
// point, 5 an EUC-JP code, 6 the bytes of a UTF-8 character.
lines::AskedKind KindOf(int kind) {
  switch (kind) {
    case 3: return lines::AskedKind::RowCell;
    case 4: return lines::AskedKind::CodePoint;
    case 5: return lines::AskedKind::EucJp;
    case 6: return lines::AskedKind::Utf8Bytes;
    default: break;
  }
  switch (SystemOf(kind)) {
    case ListSystem::Jis: return lines::AskedKind::Jis;
    case ListSystem::Fanuc: return lines::AskedKind::Fanuc;
    case ListSystem::ShiftJis: break;
  }
  return lines::AskedKind::ShiftJis;
}

// A UTF-8 token as code page 932 text; false for one that has characters code page 932 lacks.
bool Cp932Of(std::string_view utf8, std::string& cp932) {
  codepage::TextFailure failure;
  return Utf8().ToCp932(utf8, cp932, failure);
}

// The record of the code `token` of `system`, as quill show -f lists it.
void AppendCode(std::string& json, ListSystem system, std::string_view token) {
  AppendRecord(json, lines::RowOfCode(system, token));
  json.pop_back();
  json += ",\"asked\":";
  AppendJsonString(json, token);
  json += '}';
}

std::string result;

}  // namespace

// The records of the `size` bytes of UTF-8 at qw_input: with `codes` 0 each character of the
// text (line breaks left out, bytes that are no UTF-8 left out), with `codes` 1 each code of
// `system` (a kind of code, KindOf) between blanks, tabs and line breaks, as quill show -f lists
// it; a token with characters code page 932 lacks as quill show lists one it cannot read. A JSON
// array at qw_facts_text.
QW_EXPORT void qw_facts(int codes, int system, std::size_t size) {
  const std::string_view text = Input(size);
  result = "[";
  auto next = [&] {
    if (result.size() > 1) result += ',';
  };
  if (codes != 0) {
    constexpr std::string_view kBetween = " \t\r\n";
    for (std::size_t start = text.find_first_not_of(kBetween); start != std::string_view::npos;
         start = text.find_first_not_of(kBetween, start)) {
      const std::size_t end = std::min(text.find_first_of(kBetween, start), text.size());
      next();
      const std::string_view token = text.substr(start, end - start);
      std::string cp932;
      codepage::TextFailure failure;
      if (Utf8().ToCp932(token, cp932, failure)) {
        AppendAsked(result, KindOf(system), cp932, token);
      } else {
        AppendRecord(result, lines::RowOfNotText(token.substr(failure.offset, failure.length), Utf8().Name()));
        result.pop_back();
        result += ",\"asked\":";
        AppendJsonString(result, token);
        result += '}';
      }
      start = end;
    }
  } else {
    for (std::size_t i = 0; i < text.size();) {
      std::size_t length = 1;
      const long code_point = vcl::Utf8CodePointAt(text, i, length);
      if (code_point >= 0 && code_point != '\n' && code_point != '\r') {
        next();
        AppendCharacter(result, static_cast<char32_t>(code_point));
      }
      i += length;
    }
  }
  result += ']';
}

// The records of the 94 cells of row `row` (1-94) of the grid, each the code of `system` at that
// cell as quill show -f lists it. A JSON array at qw_facts_text; empty for a row outside 1-94.
QW_EXPORT void qw_facts_row(int system, int row) {
  result = "[";
  if (row >= 1 && row <= 94) {
    for (unsigned cell = 1; cell <= 94; ++cell) {
      if (cell > 1) result += ',';
      const std::string token = codepage::CodeText(
          static_cast<std::int32_t>(codepage::CodeOfRowCell(SystemOf(system), static_cast<unsigned>(row), cell)));
      AppendCode(result, SystemOf(system), token);
    }
  }
  result += ']';
}

// The record of what is looked for, the `size` bytes of UTF-8 at qw_input, blanks around it left
// out, the first of these that it reads as:
//   a kind's name as quill show -f names it, a blank or a colon, and a code of that kind
//     ("euc A4A2", "kuten:16-01", "unicode 6F22", "fanuc 6422")
//   a code point marked as one ("U+6F22")
//   a row-cell marked as one ("20-33", "20区33点", "区点2033"), or a text with a dash or 区 (its
//     reason)
//   a code of `system` (two or four hexadecimal digits)
//   a single character.
// A JSON record at qw_facts_text, or null for anything else (several characters, none).
QW_EXPORT void qw_facts_find(int system, std::size_t size) {
  std::string_view text = Input(size);
  // Blanks: ASCII ones and the ideographic space, U+3000.
  constexpr std::string_view kBlank = " \t\r\n", kWideBlank = "\xE3\x80\x80";
  for (bool trimmed = true; trimmed;) {
    trimmed = false;
    if (!text.empty() && kBlank.find(text.front()) != std::string_view::npos) {
      text.remove_prefix(1);
      trimmed = true;
    } else if (!text.empty() && kBlank.find(text.back()) != std::string_view::npos) {
      text.remove_suffix(1);
      trimmed = true;
    } else if (text.substr(0, 3) == kWideBlank) {
      text.remove_prefix(3);
      trimmed = true;
    } else if (text.size() >= 3 && text.substr(text.size() - 3) == kWideBlank) {
      text.remove_suffix(3);
      trimmed = true;
    }
  }
  result.clear();
  std::uint32_t code = 0;
  std::size_t length = 0;
  constexpr std::pair<std::string_view, int> kKinds[] = {{"sjis", 0},    {"jis", 1}, {"fanuc", 2}, {"kuten", 3},
                                                         {"unicode", 4}, {"euc", 5}, {"utf8", 6}};
  for (const auto& [name, kind] : kKinds) {
    if (text.size() > name.size() && text.substr(0, name.size()) == name &&
        (text[name.size()] == ' ' || text[name.size()] == ':')) {
      std::string_view token = text.substr(name.size() + 1);
      while (!token.empty() && token.front() == ' ') token.remove_prefix(1);
      std::string cp932;
      if (token.empty() || !Cp932Of(token, cp932)) break;
      AppendAsked(result, KindOf(kind), cp932, token);
      return;
    }
  }
  std::string cp932;
  char32_t code_point = 0;
  unsigned row = 0, cell = 0;
  if (lines::ParseCodePoint(text, true, code_point)) {
    AppendAsked(result, lines::AskedKind::CodePoint, text, text);
  } else if (Cp932Of(text, cp932) &&
             (lines::ParseRowCell(cp932, true, row, cell) || cp932.find('-') != std::string::npos ||
              cp932.find("\x8B\xE6") != std::string::npos)) {
    // A row-cell, or what is marked as one (a dash, 区): the reason where it is none.
    AppendAsked(result, lines::AskedKind::RowCell, cp932, text);
  } else if (codepage::ParseCode(text, code)) {
    AppendCode(result, SystemOf(system), text);
  } else if (!text.empty() && vcl::Utf8CodePointAt(text, 0, length) >= 0 && length == text.size()) {
    AppendCharacter(result, static_cast<char32_t>(vcl::Utf8CodePointAt(text, 0, length)));
  } else {
    result = "null";
  }
}

QW_EXPORT const char* qw_facts_text() { return result.data(); }
QW_EXPORT std::size_t qw_facts_size() { return result.size(); }
