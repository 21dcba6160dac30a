// The Japanese form of a character that has no code in a code system: the character that a
// Japanese writer puts in its place and that has a code there. The forms come from the committed
// table codepage/JapaneseFormsTable.h, made by codepage/make_japanese_forms.py from OpenCC's
// dictionaries and Unihan: the Japanese form of a Simplified or Traditional Chinese character,
// the JIS X 0208 form of a JIS X 0213 character, a variant of the character. Nothing here reads
// or writes anything else.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "CharacterFacts.h"
#include "Conversion.h"

namespace codepage {

// The token quill encode writes for the character of `facts` in `system`, kNoCode for none.
std::int32_t CodeIn(const CharacterFacts& facts, convert::ListSystem system);

// Whether the character has a code in `system`, the code that quill encode writes.
bool HasCode(char32_t code_point, convert::ListSystem system);

// The most characters of a phrase that changes a form (the table's longest, with room to spare):
// a character's form depends on at most this many characters on either side of it.
inline constexpr std::size_t kLongestPhrase = 16;

// The form, in `system`, of the character `text[at]` (a text as code points), taking the
// characters around it into account where a phrase of Simplified Chinese gives that character
// another form (头发: 髪, 发展: 発); 0 where the character has a code in `system` already, or where
// no form of it has one. `at` must lie in `text`.
char32_t JapaneseForm(std::u32string_view text, std::size_t at, convert::ListSystem system);

// The same for a character alone.
inline char32_t JapaneseForm(char32_t code_point, convert::ListSystem system) {
  return JapaneseForm(std::u32string_view(&code_point, 1), 0, system);
}

}  // namespace codepage
