// Decoding arbitrary text: only the conversion error may escape; every piece has at most two
// bytes and no zero byte; a decoding that runs through hands on one piece per token.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "CodeList.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string input(reinterpret_cast<const char*>(data), size);
  std::size_t pieces = 0;
  bool done = false;
  try {
    done = convert::DecodeCodeList(input, [&](std::string_view piece) {
      if (piece.size() > 2 || piece.find('\0') != std::string_view::npos) std::abort();
      ++pieces;
    });
  } catch (const vcl::EConvertError&) {
    return 0;
  }
  const std::string_view trimmed = vcl::TrimView(input);
  if (!done) {
    if (trimmed.size() >= 2 || pieces != 0) std::abort();
    return 0;
  }
  std::size_t tokens = 1;
  for (char c : trimmed) tokens += c == ' ';
  if (pieces != tokens) std::abort();
  return 0;
}
