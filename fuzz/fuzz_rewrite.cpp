// Rewriting arbitrary text: only the conversion error may escape, and a rewritten list has one
// entry per token (a copied two-byte token or four digits) and one blank after each, the last
// one included; and the list rewritten for decoding decodes as the whole list does.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "CodeList.h"

namespace {

// The pieces and the error of decoding `list`, and whether it decoded.
std::string DecodingOf(std::string_view list) {
  std::string text;
  std::size_t tokens = 0;
  try {
    const bool decoded = convert::DecodeCodeList(list, [&](std::string_view piece) {
      text += piece;
      ++tokens;
    });
    return text + (decoded ? "\nDecoded" : "\nNothing");
  } catch (const vcl::EConvertError& e) {
    return text + "\n" + std::to_string(tokens) + " " + std::string(e.Message());
  }
}

// RewriteCodeListForDecoding gives the same rewrite error at the same token, or a list that
// decodes as the whole list does.
void CheckCut(std::string_view text, convert::CodeSystem system) {
  std::string whole, cut;
  std::size_t whole_failing = 0, cut_failing = 0;
  bool whole_ok = false, cut_ok = false;
  std::string whole_error, cut_error;
  try {
    whole_ok = convert::RewriteCodeList(text, system, whole, &whole_failing);
  } catch (const vcl::EConvertError& e) {
    whole_error = e.Message();
  }
  try {
    cut_ok = convert::RewriteCodeListForDecoding(text, system, cut, &cut_failing);
  } catch (const vcl::EConvertError& e) {
    cut_error = e.Message();
  }
  if (whole_ok != cut_ok || whole_error != cut_error) std::abort();
  if (!whole_error.empty() && whole_failing != cut_failing) std::abort();
  if (whole_ok && DecodingOf(whole) != DecodingOf(cut)) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  const auto system = (data[0] & 1) ? convert::CodeSystem::Fanuc : convert::CodeSystem::Jis;
  const std::string input(reinterpret_cast<const char*>(data + 1), size - 1);
  const std::string_view text = convert::TrimCodeList(input, system);
  CheckCut(text, system);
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
