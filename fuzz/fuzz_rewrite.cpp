// Rewriting arbitrary text: only the conversion error may escape, and a rewritten list has one
// entry per token (a copied two-byte token or four digits) and one blank after each, the last
// one included.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "CodeList.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  const auto system = (data[0] & 1) ? convert::CodeSystem::Fanuc : convert::CodeSystem::Jis;
  const std::string input(reinterpret_cast<const char*>(data + 1), size - 1);
  const std::string_view text = convert::TrimCodeList(input, system);
  std::string list;
  try {
    if (!convert::RewriteCodeList(text, system, list)) {
      if (text.size() >= 2 || !list.empty()) std::abort();
      return 0;
    }
  } catch (const vcl::EConvertError&) {
    if (!list.empty()) std::abort();
    return 0;
  }
  if (list.empty() || list.back() != ' ') std::abort();
  // Walk the tokens as the rewriting cuts them and check each entry of the list in turn.
  std::size_t at = 0, start = 0;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const bool last = i + 1 == text.size();
    if (text[i] != ' ' && !last) continue;
    const std::size_t end = last ? text.size() : i;
    const std::string token(text.substr(start, end - start));
    const std::string entry = token.size() == 2 ? token : convert::RewriteToken(token, system);
    if (list.compare(at, entry.size(), entry) != 0 || list[at + entry.size()] != ' ') std::abort();
    at += entry.size() + 1;
    start = i + 1;
  }
  if (at != list.size()) std::abort();
  return 0;
}
