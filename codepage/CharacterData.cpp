// The names and Unihan facts of the characters of code page 932, read from the committed tables.
#include <algorithm>
#include <iterator>
#include <vector>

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

// Where each kanji's facts begin, made from the tables at the first look-up.
struct KanjiEntry {
  std::uint16_t code_point;
  std::uint32_t readings;  // its first byte in kReadings
  std::uint32_t meaning;   // its first byte in kMeanings
};

const std::vector<KanjiEntry>& KanjiEntries() {
  static const std::vector<KanjiEntry> entries = [] {
    std::vector<KanjiEntry> made(data::kKanjiCount);
    unsigned code_point = 0, at = 0;
    std::uint32_t readings = 0, meaning = 0;
    for (std::size_t k = 0; k < data::kKanjiCount; ++k) {
      unsigned step = static_cast<unsigned char>(data::kKanjiSteps[at++]);
      if (step == 0) {
        step = static_cast<unsigned char>(data::kKanjiSteps[at]) << 8 |
               static_cast<unsigned char>(data::kKanjiSteps[at + 1]);
        at += 2;
      }
      code_point += step;
      made[k] = {static_cast<std::uint16_t>(code_point), readings, meaning};
      readings += data::kReadingLengths[k];
      meaning += data::kMeaningLengths[k];
    }
    return made;
  }();
  return entries;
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
  char text[3 * 256];
  std::size_t n = 0;
  const unsigned base = katakana ? 0x30A0 : 0x3040;
  for (const char b : bytes.substr(0, 256)) {
    const auto byte = static_cast<unsigned char>(b);
    if (byte < 0x80) {
      text[n++] = b;
    } else {
      // Every kana lies in U+3040-U+30FF: three bytes, E3 and two continuation bytes.
      const unsigned c = base + (byte - 0x80);
      text[n++] = static_cast<char>(0xE0 | c >> 12);
      text[n++] = static_cast<char>(0x80 | (c >> 6 & 0x3F));
      text[n++] = static_cast<char>(0x80 | (c & 0x3F));
    }
  }
  out.append(text, n);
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
  const std::vector<KanjiEntry>& entries = KanjiEntries();
  const auto found = std::lower_bound(entries.begin(), entries.end(), code_point,
                                      [](const KanjiEntry& entry, char32_t c) { return entry.code_point < c; });
  if (found == entries.end() || found->code_point != code_point) return false;
  const auto k = static_cast<std::size_t>(found - entries.begin());
  facts.strokes = data::kStrokes[k];
  if (const unsigned number = data::kRadicalNumbers[k]; number != 0) {
    facts.radical = std::to_string(number);
    if (data::kSimplifiedRadicals[k] != 0) facts.radical += '\'';
    facts.radical += ' ';
    AppendUtf8(facts.radical, data::kRadicals[2 * number + data::kSimplifiedRadicals[k]]);
  }
  const std::string_view readings(data::kReadings + found->readings, data::kReadingLengths[k]);
  const std::size_t tab = readings.find('\t');
  const std::string_view on = readings.substr(0, tab), kun = readings.substr(tab + 1);
  AppendKana(facts.readings, on, true);
  if (!on.empty() && !kun.empty()) facts.readings += ' ';
  AppendKana(facts.readings, kun, false);
  facts.meaning = std::string_view(data::kMeanings + found->meaning, data::kMeaningLengths[k]);
  return true;
}

}  // namespace codepage
