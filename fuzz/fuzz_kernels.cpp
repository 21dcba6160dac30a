// The vector kernels against the scalar one on arbitrary bytes: the first byte picks the code
// system, the rest is a list (or lines of lists). Every kernel must give the scalar kernel's
// conversion, the same fast runs and the same fast lines, reading only the input (held in a
// buffer of exactly its size) and writing only the room it is given (exactly that big too).
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

#include "Conversion.h"
#include "fast/Kernels.h"
#include "fast/FastPath.h"
#include "TextCodec.h"

namespace {

void Check(bool ok) {
  if (!ok) std::abort();
}

void SameConversion(std::string_view input, convert::ListSystem system, convert::Kernel kernel) {
  const convert::Conversion want = convert::WithKernel(convert::Kernel::Scalar, [&] { return convert::ConvertCodeList(input, system); });
  const convert::Conversion got = convert::WithKernel(kernel, [&] { return convert::ConvertCodeList(input, system); });
  Check(got.outcome == want.outcome && got.Trimmed(input) == want.Trimmed(input) && got.text == want.text &&
        got.error.message == want.error.message && got.error.position == want.error.position);
}

// A fast run into room of exactly FastRoom bytes.
struct Run {
  convert::FastRun run;
  std::vector<char> out;
};

Run Lines(std::string_view text, convert::ListSystem system, const convert::FastTables& t, convert::Kernel kernel) {
  Run r;
  std::unique_ptr<char[]> room(new char[convert::FastRoom(convert::Direction::Decode, text.size())]);
  r.run = convert::WithKernel(kernel, [&] { return convert::FastDecodeLines(text, system, t, room.get()); });
  r.out.assign(room.get(), room.get() + r.run.written);
  return r;
}

std::vector<char> Line(std::string_view text, convert::ListSystem system, const convert::FastTables& t,
                       convert::Kernel kernel, std::size_t& written) {
  std::unique_ptr<char[]> room(new char[convert::FastRoom(convert::Direction::Decode, text.size())]);
  written = convert::WithKernel(kernel, [&] { return convert::FastDecode(text, system, t, room.get()); });
  if (written == convert::kNoFastPath) return {};
  return std::vector<char>(room.get(), room.get() + written);
}

}  // namespace

// Says which kernels are compared, once: the AVX-512 one only where the processor has it.
extern "C" int LLVMFuzzerInitialize(int*, char***) {
  std::fprintf(stderr, "fuzz_kernels: kernels");
  for (const convert::Kernel kernel : convert::KernelsHere()) std::fprintf(stderr, " %s", convert::KernelName(kernel));
  bool avx512 = false;
  for (const convert::Kernel kernel : convert::KernelsHere()) avx512 |= kernel == convert::Kernel::Avx512;
  std::fprintf(stderr, avx512 ? "\n" : "; no AVX-512 here\n");
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  const auto system = static_cast<convert::ListSystem>(data[0] % 3);
  // The list in a buffer of its own size, so that a read past its end is caught.
  std::unique_ptr<char[]> copy(new char[size - 1]);
  if (size > 1) std::memcpy(copy.get(), data + 1, size - 1);
  const std::string_view input(copy.get(), size - 1);

  static const auto cp932 = codepage::MakeCp932Codec();
  static const auto utf8 = codepage::MakeUtf8Codec();
  for (const convert::Kernel kernel : convert::KernelsHere()) {
    if (kernel == convert::Kernel::Scalar) continue;
    SameConversion(input, system, kernel);
    for (codepage::TextCodec* codec : {cp932.get(), utf8.get()}) {
      const convert::FastTables* t = codec->FastPathTables();
      if (!t) continue;
      const Run want = Lines(input, system, *t, convert::Kernel::Scalar);
      const Run got = Lines(input, system, *t, kernel);
      Check(got.run.lines == want.run.lines && got.run.read == want.run.read &&
            got.run.written == want.run.written && got.run.refused == want.run.refused && got.out == want.out);
      std::size_t want_size, got_size;
      const std::vector<char> want_line = Line(input, system, *t, convert::Kernel::Scalar, want_size);
      const std::vector<char> got_line = Line(input, system, *t, kernel, got_size);
      Check(got_size == want_size && got_line == want_line);
    }
  }
  return 0;
}
