// The names and Unihan facts of the characters of code page 932, read from the committed tables.
#include <algorithm>
#include <iterator>

#include "CharacterDataTables.h"
#include "CharacterFacts.h"

namespace codepage {

namespace {

// The UTF-8 bytes of `c`, a character of the BMP, appended to `out`.
void AppendUtf8(std::string& out, char32_t c) {
  if (c < 0x80) {
    out += static_cast<char>(c);
  } else if (c < 0x800) {
    out += static_cast<char>(0xC0 | c >> 6);
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else {
    out += static_cast<char>(0xE0 | c >> 12);
    out += static_cast<char>(0x80 | (c >> 6 & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  }
}

// The index of `code_point` in the ascending table `table`, or -1.
template <std::size_t kSize>
long IndexIn(const std::uint16_t (&table)[kSize], char32_t code_point) {
  if (code_point > 0xFFFF) return -1;
  const std::uint16_t* found = std::lower_bound(table, table + kSize, static_cast<std::uint16_t>(code_point));
  return found != table + kSize && *found == code_point ? found - table : -1;
}

// The readings of `bytes` (each kana a byte, 0x80 plus its hiragana's offset from U+3040, a blank
// between readings) in hiragana, or in katakana with `katakana`, appended to `out`.
void AppendKana(std::string& out, std::string_view bytes, bool katakana) {
  for (const char b : bytes) {
    const auto byte = static_cast<unsigned char>(b);
    if (byte < 0x80) {
      out += b;
    } else {
      AppendUtf8(out, static_cast<char32_t>(0x3040 + (byte - 0x80) + (katakana ? 0x60 : 0)));
    }
  }
}

}  // namespace

std::string UnicodeName(char32_t c) {
  const bool unified = (c >= 0x3400 && c <= 0x4DBF) || (c >= 0x4E00 && c <= 0x9FFF);
  // The compatibility ideographs of the BMP that Unicode assigns.
  const bool compatibility = (c >= 0xF900 && c <= 0xFA6D) || (c >= 0xFA70 && c <= 0xFAD9);
  if (unified || compatibility) {
    std::string name = unified ? "CJK UNIFIED IDEOGRAPH-" : "CJK COMPATIBILITY IDEOGRAPH-";
    for (int shift = 12; shift >= 0; shift -= 4) name += "0123456789ABCDEF"[c >> shift & 0xF];
    return name;
  }
  const long k = IndexIn(data::kNamed, c);
  if (k < 0) return {};
  std::string name;
  for (unsigned at = data::kNameStarts[k]; at < data::kNameStarts[k + 1];) {
    unsigned word = static_cast<unsigned char>(data::kNameBytes[at++]);
    if (word >= 0x80) word = (word & 0x7F) << 8 | static_cast<unsigned char>(data::kNameBytes[at++]);
    if (!name.empty()) name += ' ';
    name.append(data::kWords + data::kWordStarts[word], data::kWords + data::kWordStarts[word + 1]);
  }
  return name;
}

bool KanjiFactsOf(char32_t code_point, KanjiFacts& facts) {
  facts = KanjiFacts{};
  const long k = IndexIn(data::kKanji, code_point);
  if (k < 0) return false;
  const std::string_view record(data::kKanjiBytes + data::kKanjiStarts[k],
                                data::kKanjiStarts[k + 1] - data::kKanjiStarts[k]);
  facts.strokes = static_cast<unsigned char>(record[0]);
  const unsigned radical = static_cast<unsigned char>(record[1]) << 8 | static_cast<unsigned char>(record[2]);
  if (radical != 0) {
    facts.radical = std::to_string(radical / 2);
    if (radical % 2 != 0) facts.radical += '\'';
    facts.radical += ' ';
    AppendUtf8(facts.radical, data::kRadicals[radical]);
  }
  const std::string_view rest = record.substr(3);
  const std::size_t tab = rest.find('\t'), second = rest.find('\t', tab + 1);
  const std::string_view on = rest.substr(0, tab), kun = rest.substr(tab + 1, second - tab - 1);
  AppendKana(facts.readings, on, true);
  if (!on.empty() && !kun.empty()) facts.readings += ' ';
  AppendKana(facts.readings, kun, false);
  facts.meaning = rest.substr(second + 1);
  return true;
}

}  // namespace codepage
