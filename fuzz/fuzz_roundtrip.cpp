// Valid JIS X 0208 pairs, written as a JIS or FANUC list in either case, converted by the
// pipeline: the decoded bytes must be the Shift_JIS encoding of those pairs. The check runs the
// mapping backwards (Shift_JIS to JIS) here, sharing no code with the forward arithmetic, and
// through the engine's SjisToJis.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "Encode.h"

namespace {

// Shift_JIS lead and trail byte back to the JIS X 0208 pair.
void SjisToJis(unsigned lead, unsigned trail, unsigned& first, unsigned& second) {
  const unsigned row = lead >= 0xE0 ? lead - 0xC1 : lead - 0x81;  // pairs of JIS rows
  if (trail >= 0x9F) {
    first = 0x22 + 2 * row;
    second = trail - 0x7E;
  } else {
    first = 0x21 + 2 * row;
    second = trail - (trail >= 0x80 ? 0x20 : 0x1F);
  }
}

void AppendHex(std::string& out, unsigned value, bool lower) {
  const char* digits = lower ? "0123456789abcdef" : "0123456789ABCDEF";
  out.push_back(digits[value >> 4]);
  out.push_back(digits[value & 15]);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 1) return 0;
  const bool fanuc = data[0] & 1;
  const bool lower = data[0] & 2;
  std::vector<std::pair<unsigned, unsigned>> pairs;
  std::string list;
  for (std::size_t i = 1; i + 1 < size; i += 2) {
    const unsigned first = 0x21 + data[i] % 94, second = 0x21 + data[i + 1] % 94;
    pairs.emplace_back(first, second);
    if (!list.empty()) list.push_back(' ');
    AppendHex(list, fanuc ? first + 0x40 : first, lower);
    AppendHex(list, second, lower);
  }
  if (pairs.empty()) return 0;
  // Through the pipeline the window and quill run.
  const convert::Conversion conversion =
      convert::ConvertCodeList(list, fanuc ? convert::ListSystem::Fanuc : convert::ListSystem::Jis);
  if (conversion.outcome != convert::ConvertOutcome::Decoded) std::abort();
  const std::string& bytes = conversion.text;
  if (bytes.size() != 2 * pairs.size()) std::abort();
  for (std::size_t k = 0; k < pairs.size(); ++k) {
    const unsigned lead = static_cast<unsigned char>(bytes[2 * k]);
    const unsigned trail = static_cast<unsigned char>(bytes[2 * k + 1]);
    if (!vcl::IsCp932LeadByte(static_cast<char>(lead)) || trail < 0x40 || trail == 0x7F || trail > 0xFC)
      std::abort();
    unsigned first = 0, second = 0;
    SjisToJis(lead, trail, first, second);
    if (first != pairs[k].first || second != pairs[k].second) std::abort();
    // The engine's own inverse agrees.
    const auto [f, s] = convert::SjisToJis(static_cast<std::uint8_t>(lead), static_cast<std::uint8_t>(trail));
    if (f != first || s != second) std::abort();
  }
  return 0;
}
