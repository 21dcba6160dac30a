// Encoding arbitrary bytes as code page 932 text, in a code system chosen by the first byte:
// where the encoder takes the text, the pipeline decodes its list back to the same bytes; where
// it refuses, everything before the refused character encodes and the refused one is no
// character of that system. The same bytes read as UTF-8 go the fast way with every kernel as
// with the scalar one: the same bytes written, the same run and refusals.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>

#include "Encode.h"
#include "fast/Kernels.h"
#include "fast/FastPath.h"
#include "TextCodec.h"

namespace {

void FastKernelsAgree(std::string_view text, convert::ListSystem system) {
  static const std::unique_ptr<codepage::TextCodec> codec = codepage::MakeUtf8Codec();
  const convert::FastTables& tables = *codec->FastPathTables();
  // The text and the room in blocks of their own size, for AddressSanitizer to see past them.
  const std::unique_ptr<char[]> in(new char[text.size() + 1]);
  std::memcpy(in.get(), text.data(), text.size());
  const std::string_view own(in.get(), text.size());
  const std::size_t room = convert::FastRoom(convert::Direction::Encode, text.size());
  const std::unique_ptr<char[]> scalar(new char[room]), vector(new char[room]);
  const convert::FastRun expected = convert::WithKernel(convert::Kernel::Scalar, [&] { return convert::FastEncodeLines(own, system, tables, scalar.get()); });
  const std::size_t expected_size = convert::WithKernel(convert::Kernel::Scalar, [&] { return convert::FastEncode(own, system, tables, vector.get()); });
  const std::string expected_text(vector.get(), expected_size == convert::kNoFastPath ? 0 : expected_size);
  for (const convert::Kernel kernel : convert::KernelsHere()) {
    const convert::FastRun run = convert::WithKernel(kernel, [&] { return convert::FastEncodeLines(own, system, tables, vector.get()); });
    if (run.lines != expected.lines || run.read != expected.read || run.written != expected.written ||
        run.refused != expected.refused || std::memcmp(vector.get(), scalar.get(), run.written) != 0) {
      std::abort();
    }
    const std::size_t size = convert::WithKernel(kernel, [&] { return convert::FastEncode(own, system, tables, vector.get()); });
    if (size != expected_size || (size != convert::kNoFastPath && std::memcmp(vector.get(), expected_text.data(), size) != 0)) {
      std::abort();
    }
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 1) return 0;
  const convert::ListSystem systems[] = {convert::ListSystem::ShiftJis, convert::ListSystem::Jis,
                                         convert::ListSystem::Fanuc};
  const convert::ListSystem system = systems[data[0] % 3];
  const std::string text(reinterpret_cast<const char*>(data + 1), size - 1);
  FastKernelsAgree(text, system);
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
