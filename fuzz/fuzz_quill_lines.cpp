// quill's line handling on arbitrary input, with the options taken from the first byte and the
// input fed in pieces whose sizes come from the second: the output must not depend on where the
// pieces end (with the Japanese forms too); with keep-going every input line (after a byte order mark that starts a UTF-8
// input) gives exactly one output line and every failing one one message, in line order; without
// it the output stops at the first failing line. Every line that the fast path converts, the
// full conversion converts to the same bytes. With bit 5 of the first byte, the input is decoded
// as a dump (bit 6) or as auto chooses, words swapped with bit 7: there the output and messages
// must not depend on the pieces either, and the messages name lines in order (unswapped).
#include <cstdint>
#include <cstdlib>
#include <string>

#include "Quill.h"
#include "QuillStream.h"
#include "fast/Kernels.h"

namespace {

using Run = quill_test::Streamed;

Run Convert(const quill::Options& options, bool cp932, std::string_view input, std::size_t piece) {
  const auto codec = cp932 ? codepage::MakeCp932Codec() : codepage::MakeUtf8Codec();
  return quill_test::StreamLines(options, *codec, input, piece);
}

std::size_t Count(const std::string& text, char c) {
  std::size_t n = 0;
  for (char x : text) n += x == c;
  return n;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 2) return 0;
  const convert::ListSystem systems[] = {convert::ListSystem::ShiftJis, convert::ListSystem::Jis,
                                         convert::ListSystem::Fanuc};
  quill::Options options;
  options.direction = data[0] & 1 ? quill::Direction::Encode : quill::Direction::Decode;
  options.system = systems[(data[0] >> 1) % 3];
  options.keep_going = data[0] & 8;
  const bool cp932 = data[0] & 16;
  options.japanese_forms = data[0] & 32;
  const std::size_t piece = 1 + data[1] % 17;
  const std::string_view input(reinterpret_cast<const char*>(data + 2), size - 2);
  options.form = lines::HexForm::List;
  if (options.direction == quill::Direction::Decode && (data[0] & 32)) {
    options.form = data[0] & 64 ? lines::HexForm::Dump : lines::HexForm::Auto;
    options.swap = data[0] & 128;
    const Run whole = Convert(options, cp932, input, input.size() + 1);
    const Run pieces = Convert(options, cp932, input, piece);
    if (whole.out != pieces.out || whole.err != pieces.err || whole.failed != pieces.failed) std::abort();
    std::size_t last_line = 0;
    for (std::size_t at = 0; at < whole.err.size();) {
      if (whole.err.compare(at, 3, "in:") == 0) {
        const std::size_t line = std::strtoul(whole.err.c_str() + at + 3, nullptr, 10);
        // Swapped words: a word's two bytes may come from two lines, taken in the swapped order.
        if (line == 0 || (!options.swap && line < last_line)) std::abort();
        last_line = line;
      } else if (whole.err.compare(at, 11, "quill: in: ") != 0) {
        std::abort();
      }
      at = whole.err.find('\n', at) + 1;
    }
    return 0;
  }

  const Run whole = Convert(options, cp932, input, input.size() + 1);
  const Run pieces = Convert(options, cp932, input, piece);
  if (whole.out != pieces.out || whole.err != pieces.err || whole.failed != pieces.failed) std::abort();
  // With Japanese forms standard error holds the replacements too: only the pieces are checked.
  if (options.japanese_forms) return 0;

  // A byte order mark at the start of a UTF-8 input is skipped: the lines are those after it.
  std::string_view text = input;
  if (!cp932 && text.substr(0, 3) == "\xEF\xBB\xBF") text.remove_prefix(3);
  const std::size_t lines = Count(std::string(text), '\n') + (text.empty() || text.back() == '\n' ? 0 : 1);
  const std::size_t messages = Count(whole.err, '\n');
  if (whole.failed != (messages > 0)) std::abort();
  if (options.keep_going) {
    if (Count(whole.out, '\n') != lines) std::abort();
  } else if (messages > 1 || Count(whole.out, '\n') > lines) {
    std::abort();
  }
  // Every message names this input and a line, in order.
  std::size_t last_line = 0;
  for (std::size_t at = 0; at < whole.err.size();) {
    if (whole.err.compare(at, 3, "in:") != 0) std::abort();
    const std::size_t line = std::strtoul(whole.err.c_str() + at + 3, nullptr, 10);
    if (line <= last_line || line > lines) std::abort();
    last_line = line;
    at = whole.err.find('\n', at) + 1;
  }

  const auto codec = cp932 ? codepage::MakeCp932Codec() : codepage::MakeUtf8Codec();
  lines::LineConverter converter(options.direction, options.system, *codec);
  for (std::size_t start = 0; start < input.size();) {
    std::size_t end = input.find('\n', start);
    if (end == std::string_view::npos) end = input.size();
    const std::string_view line = input.substr(start, end - start);
    start = end + 1;
    lines::OutputBuffer fast;
    if (!converter.ConvertFast(line, fast)) continue;
    std::string full;
    lines::LineError error;
    if (!converter.Convert(line, full, error) || full != fast.View()) std::abort();
  }
  // A run over many lines gives what the full conversion gives line by line, line endings and
  // all, and stops at the end of a line.
  lines::OutputBuffer run;
  const convert::FastRun done = converter.ConvertLinesFast(input, run);
  if (done.read > input.size() || (done.read > 0 && input[done.read - 1] != '\n')) std::abort();
  std::string expected;
  std::size_t lines_read = 0;
  for (std::size_t start = 0; start < done.read; ++lines_read) {
    const std::size_t end = input.find('\n', start);
    std::string_view line = input.substr(start, end - start);
    start = end + 1;
    const bool crlf = !line.empty() && line.back() == '\r';
    if (crlf) line.remove_suffix(1);
    std::string full;
    lines::LineError error;
    if (!converter.Convert(line, full, error)) std::abort();
    expected += full;
    expected += crlf ? "\r\n" : "\n";
  }
  if (lines_read != done.lines || expected != run.View()) std::abort();
  // Encoding, every kernel converts as the scalar one does: the same run over many lines, and
  // the same lines one by one.
  if (options.direction == quill::Direction::Encode) {
    using convert::Kernel;
    using convert::WithKernel;
    lines::LineConverter scalar(options.direction, options.system, *codec), other(options.direction, options.system, *codec);
    lines::OutputBuffer scalar_run;
    const convert::FastRun scalar_done =
        WithKernel(Kernel::Scalar, [&] { return scalar.ConvertLinesFast(input, scalar_run); });
    for (const Kernel kernel : convert::KernelsHere()) {
      lines::OutputBuffer other_run;
      const convert::FastRun other_done = WithKernel(kernel, [&] { return other.ConvertLinesFast(input, other_run); });
      if (other_done.lines != scalar_done.lines || other_done.read != scalar_done.read ||
          other_done.written != scalar_done.written || other_done.refused != scalar_done.refused ||
          other_run.View() != scalar_run.View()) {
        std::abort();
      }
      for (std::size_t start = 0; start < input.size();) {
        std::size_t end = input.find('\n', start);
        if (end == std::string_view::npos) end = input.size();
        const std::string_view line = input.substr(start, end - start);
        start = end + 1;
        lines::OutputBuffer a, b;
        const bool scalar_took = WithKernel(Kernel::Scalar, [&] { return scalar.ConvertFast(line, a); });
        if (scalar_took != WithKernel(kernel, [&] { return other.ConvertFast(line, b); }) || a.View() != b.View()) {
          std::abort();
        }
      }
    }
  }
  return 0;
}
