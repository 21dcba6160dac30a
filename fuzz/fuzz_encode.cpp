// Encoding arbitrary bytes as code page 932 text, in a code system chosen by the first byte:
// where the encoder takes the text, the pipeline decodes its list back to the same bytes; where
// it refuses, everything before the refused character encodes and the refused one is no
// character of that system.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "Encode.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 1) return 0;
  const convert::ListSystem systems[] = {convert::ListSystem::ShiftJis, convert::ListSystem::Jis,
                                         convert::ListSystem::Fanuc};
  const convert::ListSystem system = systems[data[0] % 3];
  const std::string text(reinterpret_cast<const char*>(data + 1), size - 1);
  std::string list = "x";
  const std::size_t bad = convert::EncodeCodeList(text, system, list);
  if (bad == convert::kEncoded) {
    if (list.rfind("x", 0) != 0) std::abort();
    list.erase(0, 1);
    const convert::Conversion back = convert::ConvertCodeList(list, system);
    if (text.empty()) {
      if (!list.empty()) std::abort();
      return 0;
    }
    if (back.outcome != convert::ConvertOutcome::Decoded || back.text != text) std::abort();
    // Upper-case tokens of two or four digits, single blanks between them.
    for (std::size_t i = 0; i < list.size(); ++i) {
      const char c = list[i];
      const bool digit = (c >= '0' && c <= '9') || (c >= 'A' && c <= 'F');
      if (!digit && !(c == ' ' && i > 0 && list[i - 1] != ' ' && i + 1 < list.size())) std::abort();
    }
    return 0;
  }
  if (list != "x" || bad >= text.size()) std::abort();
  std::string before;
  if (convert::EncodeCodeList(std::string_view(text).substr(0, bad), system, before) != convert::kEncoded) {
    std::abort();
  }
  const auto lead = static_cast<std::uint8_t>(text[bad]);
  const std::size_t length = vcl::Cp932CharLength(std::string_view(text).substr(bad));
  if (length == 1) std::abort();  // every single-byte character has a code in every system
  if (length == 2) {
    const auto trail = static_cast<std::uint8_t>(text[bad + 1]);
    if (system == convert::ListSystem::ShiftJis || convert::HasJisX0208Code(lead, trail)) std::abort();
  }
  return 0;
}
