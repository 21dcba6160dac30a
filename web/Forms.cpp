// The page's entry point for the Japanese forms (codepage/JapaneseForms.h) of the characters of a
// text that have no code in a code system, for the marks of the text-to-codes direction.
//
// Input comes through qw_input (Module.cpp); the result is UTF-8 JSON at qw_forms_text, valid
// until the next call of qw_forms.
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "Entry.h"
#include "JapaneseForms.h"
#include "Utf8.h"

namespace {

std::string result;

// A character as UTF-8 JSON string content: the page's characters are above U+007F or ASCII
// without quotes here (a character without a code is never ASCII).
void AppendUtf8(std::string& out, char32_t c) {
  if (c < 0x80) {
    out += static_cast<char>(c);
  } else if (c < 0x800) {
    out += static_cast<char>(0xC0 | c >> 6);
  } else if (c < 0x10000) {
    out += static_cast<char>(0xE0 | c >> 12);
    out += static_cast<char>(0x80 | (c >> 6 & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | c >> 18);
    out += static_cast<char>(0x80 | (c >> 12 & 0x3F));
    out += static_cast<char>(0x80 | (c >> 6 & 0x3F));
  }
  if (c >= 0x80) out += static_cast<char>(0x80 | (c & 0x3F));
}

}  // namespace

// Each character of the `size` bytes of UTF-8 at qw_input that has no code in `system`, in their
// order: a JSON array of {"start", "end" (its place in the text, in UTF-16 units), "char", "form"
// (its Japanese form, "" for none), "code" (the form's code in `system`, "" for none)}, at
// qw_forms_text. The form is chosen with the characters around it, as quill encode chooses it.
// Bytes that are no UTF-8 count as U+FFFD.
QW_EXPORT void qw_forms(int system_number, std::size_t size) {
  const std::string_view text(qw_input(size), size);
  const convert::ListSystem system = web::SystemOf(system_number);
  std::u32string characters;
  std::vector<std::size_t> starts;  // the UTF-16 offset of each character, and the text's end
  std::size_t units = 0;
  for (std::size_t i = 0; i < text.size();) {
    std::size_t length = 1;
    long c = vcl::Utf8CodePointAt(text, i, length);
    if (c < 0) c = 0xFFFD;
    characters += static_cast<char32_t>(c);
    starts.push_back(units);
    units += c > 0xFFFF ? 2 : 1;
    i += length;
  }
  starts.push_back(units);
  result = "[";
  for (std::size_t k = 0; k < characters.size(); ++k) {
    const char32_t c = characters[k];
    if (c == '\n' || c == '\r' || codepage::HasCode(c, system)) continue;
    const char32_t form = codepage::JapaneseForm(characters, k, system);
    if (result.size() > 1) result += ',';
    result += "{\"start\":" + std::to_string(starts[k]) + ",\"end\":" + std::to_string(starts[k + 1]) + ",\"char\":\"";
    if (c >= 0x20 && c != '"' && c != '\\' && c != 0x7F) {
      AppendUtf8(result, c);
    } else {
      result += "\\u00";
      result += "0123456789abcdef"[c >> 4 & 0xF];
      result += "0123456789abcdef"[c & 0xF];
    }
    result += "\",\"form\":\"";
    if (form != 0) AppendUtf8(result, form);
    result += "\",\"code\":\"";
    if (form != 0) result += codepage::CodeText(codepage::CodeIn(codepage::FactsOfCodePoint(form), system));
    result += "\"}";
  }
  result += ']';
}

QW_EXPORT const char* qw_forms_text() { return result.data(); }
QW_EXPORT std::size_t qw_forms_size() { return result.size(); }
