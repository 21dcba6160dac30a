#include "JapaneseForms.h"

#include <algorithm>
#include <cstdint>
#include <iterator>

#include "CharacterFacts.h"
#include "JapaneseFormsTable.h"

namespace codepage {

namespace {

// The phrase's form of `text[at]`: that of the longest phrase around it that gives it one, the
// earliest of equally long phrases; 0 for none.
char32_t PhraseForm(std::u32string_view text, std::size_t at) {
  using namespace forms;
  const auto key = std::lower_bound(std::begin(kPhraseKeys), std::end(kPhraseKeys), std::uint32_t{text[at]});
  if (key == std::end(kPhraseKeys) || *key != text[at]) return 0;
  const std::size_t index = static_cast<std::size_t>(key - std::begin(kPhraseKeys));
  char32_t form = 0;
  std::size_t best_length = 0, best_start = 0;
  for (std::uint32_t k = kPhraseStarts[index]; k < kPhraseStarts[index + 1];) {
    // Each record is a header word (length above bit 8, the character's place in the phrase in the
    // low byte), the chosen form, then `length` code points.
    const std::size_t length = kPhraseData[k] >> 8, place = kPhraseData[k] & 0xFF;
    const std::uint32_t* const phrase = &kPhraseData[k + 2];
    const char32_t chosen = kPhraseData[k + 1];
    k += 2 + static_cast<std::uint32_t>(length);
    // Skips phrases that would start before the text or run past its end: at 3, place 1, length 2
    // needs a text of at least 4.
    if (place > at || at - place + length > text.size()) continue;
    const std::size_t start = at - place;
    if (!std::equal(phrase, phrase + length, text.begin() + static_cast<std::ptrdiff_t>(start),
                    [](std::uint32_t a, char32_t b) { return a == b; })) {
      continue;
    }
    if (length > best_length || (length == best_length && start < best_start)) {
      form = chosen;
      best_length = length;
      best_start = start;
    }
  }
  return form;
}

}  // namespace

std::int32_t CodeIn(const CharacterFacts& facts, convert::ListSystem system) {
  if (facts.status != FactsStatus::Found) return kNoCode;
  switch (system) {
    case convert::ListSystem::Jis: return facts.jis;
    case convert::ListSystem::Fanuc: return facts.fanuc;
    case convert::ListSystem::ShiftJis: break;
  }
  return facts.sjis;
}

bool HasCode(char32_t code_point, convert::ListSystem system) {
  return CodeIn(FactsOfCodePoint(code_point), system) != kNoCode;
}

char32_t JapaneseForm(std::u32string_view text, std::size_t at, convert::ListSystem system) {
  using namespace forms;
  const char32_t c = text[at];
  if (HasCode(c, system)) return 0;
  // A phrase form without a code falls back to the single-character forms.
  if (const char32_t form = PhraseForm(text, at); form != 0 && HasCode(form, system)) return form;
  const auto [first, last] = std::equal_range(std::begin(kFormFrom), std::end(kFormFrom), std::uint32_t{c});
  for (auto k = first; k != last; ++k) {
    // kFormTo runs parallel to kFormFrom, so the same offset gives the form.
    const char32_t form = kFormTo[k - std::begin(kFormFrom)];
    if (HasCode(form, system)) return form;
  }
  return 0;
}

}  // namespace codepage
