// The vector kernels against the scalar one, the reference: on every input the same text, the
// same positions and the same errors, and never a byte read past the end of the input or written
// past the room given. Regular lists, which the vector kernels take, and every kind of irregular
// one, which they must hand on unchanged.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "GuardedPages.h"
#include "Conversion.h"
#include "fast/Kernels.h"
#include "fast/FastPath.h"
#include "TextCodec.h"

using convert::Kernel;
using convert::ListSystem;

namespace {

constexpr ListSystem kSystems[] = {ListSystem::ShiftJis, ListSystem::Jis, ListSystem::Fanuc};

std::vector<Kernel> VectorKernels() {
  std::vector<Kernel> kernels;
  for (const Kernel k : convert::KernelsHere()) {
    if (k != Kernel::Scalar) kernels.push_back(k);
  }
  return kernels;
}

// `bytes` copied to end at the guard of `pages`; their place.
std::string_view Place(const GuardedPages& pages, std::string_view bytes) {
  char* const at = pages.EndingAtTheGuard(bytes.size());
  std::memcpy(at, bytes.data(), bytes.size());
  return {at, bytes.size()};
}

// Lists of every shape: mostly regular, with every kind of fault sprinkled in, and lengths that
// cross the 64-byte chunks in every way.
class ListMaker {
 public:
  explicit ListMaker(std::uint32_t seed) : rng_(seed) {}

  std::string Token() {
    static const char kDigits[] = "0123456789ABCDEFabcdef";
    std::string token;
    const unsigned kind = Below(100);
    if (kind < 50) {
      token = Hex(Below(3) == 0 ? Below(256) : 0x81 + Below(0x70)) + Hex(0x21 + Below(0xDE));  // four digits
    } else if (kind < 80) {
      token = Hex(Below(256));  // two digits
    } else if (kind < 85) {
      token = Below(2) ? "00" : Hex(Below(256)) + "00";  // zero bytes
    } else if (kind < 92) {
      const unsigned length = Below(2) ? 1 + 2 * Below(3) : 5 + Below(3);  // odd or long
      for (unsigned i = 0; i < length; ++i) token += kDigits[Below(sizeof kDigits - 1)];
    } else {
      static const char* const kOdd[] = {"G1", "8\t40", "81 ", "0x41", "\xE3\x81", "82\r", "\n", "4?", "\x7F" "1"};
      token = kOdd[Below(sizeof kOdd / sizeof *kOdd)];
    }
    return token;
  }

  // A list of about `tokens` tokens; `regular` leaves out the faults of the separators and ends.
  std::string List(unsigned tokens, bool regular, ListSystem system = ListSystem::ShiftJis) {
    std::string list;
    if (!regular && Below(4) == 0) list += Below(2) ? " " : "\t \r";
    for (unsigned i = 0; i < tokens; ++i) {
      if (i) list += !regular && Below(30) == 0 ? (Below(2) ? "  " : "\t") : " ";
      list += regular ? RegularToken(system) : Token();
    }
    if (!regular && Below(4) == 0) list += Below(2) ? " " : " \x01";
    return list;
  }

  // A character of the system: Shift-JIS codes, or JIS codes (with 0x40 more in the first byte
  // for FANUC), or a single byte.
  std::string RegularToken(ListSystem system = ListSystem::ShiftJis) {
    if (Below(4) == 0) return Hex(0x21 + Below(0x5E));
    if (system == ListSystem::ShiftJis) return Hex(0x81 + Below(0x1F)) + Hex(0x40 + Below(0xBC));
    return Hex((system == ListSystem::Fanuc ? 0x61 : 0x21) + Below(0x5E)) + Hex(0x21 + Below(0x5E));
  }

  unsigned Below(unsigned n) { return static_cast<unsigned>(rng_() % n); }

 private:
  static std::string Hex(unsigned byte) {
    static const char kHex[] = "0123456789ABCDEF";
    return {kHex[byte >> 4 & 0xF], kHex[byte & 0xF]};
  }
  std::mt19937 rng_;
};

void ExpectSameConversion(std::string_view input, ListSystem system, Kernel kernel) {
  const convert::Conversion want = convert::WithKernel(Kernel::Scalar, [&] { return convert::ConvertCodeList(input, system); });
  const convert::Conversion got = convert::WithKernel(kernel, [&] { return convert::ConvertCodeList(input, system); });
  SCOPED_TRACE(std::string(convert::KernelName(kernel)) + " system " + std::to_string(static_cast<int>(system)) +
               " list '" + std::string(input) + "'");
  EXPECT_EQ(got.outcome, want.outcome);
  EXPECT_EQ(got.Trimmed(input), want.Trimmed(input));
  EXPECT_EQ(got.text, want.text);
  EXPECT_EQ(got.error.message, want.error.message);
  EXPECT_EQ(got.error.position, want.error.position);
}

// The tables of the fast decoding that this build has: code page 932 as it stands everywhere,
// UTF-8 where the build makes its own tables.
std::vector<std::unique_ptr<codepage::TextCodec>> FastCodecs() {
  std::vector<std::unique_ptr<codepage::TextCodec>> codecs;
  codecs.push_back(codepage::MakeCp932Codec());
  auto utf8 = codepage::MakeUtf8Codec();
  if (utf8->FastPathTables()) codecs.push_back(std::move(utf8));
  return codecs;
}

struct LinesResult {
  convert::FastRun run;
  std::string out;
};

LinesResult DecodeLines(std::string_view text, ListSystem system, const convert::FastTables& t, Kernel kernel,
                        const GuardedPages* guard = nullptr) {
  const std::size_t room = convert::FastRoom(convert::Direction::Decode, text.size());
  std::vector<char> buffer(guard ? 0 : room);
  char* const out = guard ? guard->EndingAtTheGuard(room) : buffer.data();
  LinesResult result;
  result.run = convert::WithKernel(kernel, [&] { return convert::FastDecodeLines(text, system, t, out); });
  result.out.assign(out, result.run.written);
  return result;
}

void ExpectSameLines(std::string_view text, ListSystem system, const convert::FastTables& t, Kernel kernel) {
  const LinesResult want = DecodeLines(text, system, t, Kernel::Scalar);
  const LinesResult got = DecodeLines(text, system, t, kernel);
  SCOPED_TRACE(std::string(convert::KernelName(kernel)) + " lines '" + std::string(text) + "'");
  EXPECT_EQ(got.run.lines, want.run.lines);
  EXPECT_EQ(got.run.read, want.run.read);
  EXPECT_EQ(got.run.written, want.run.written);
  EXPECT_EQ(got.run.refused, want.run.refused);
  EXPECT_EQ(got.out, want.out);
}

std::string Bytes(std::initializer_list<unsigned> bytes) {
  std::string s;
  for (unsigned b : bytes) s.push_back(static_cast<char>(b));
  return s;
}

// A vector kernel's one pass on its own, for the lists it must take (and the text it gives) and
// those it must leave. Without it, a kernel that left every list would pass every comparison.
struct OnePassCase {
  ListSystem system;
  const char* list;
  bool taken;
  std::string text;
};

const OnePassCase kOnePass[] = {
    {ListSystem::ShiftJis, "8140 41 82A0", true, Bytes({0x81, 0x40, 0x41, 0x82, 0xA0})},
    {ListSystem::ShiftJis, "82a0 4a", true, Bytes({0x82, 0xA0, 0x4A})},
    {ListSystem::ShiftJis, "82 A0", true, Bytes({0x82, 0xA0})},  // a pair split over two tokens
    {ListSystem::ShiftJis, "41", true, "A"},
    {ListSystem::Jis, "2422 2424 41", true, Bytes({0x82, 0xA0, 0x82, 0xA2, 0x41})},
    {ListSystem::Jis, "3021 7E7E 2160", true, Bytes({0x88, 0x9F, 0xEF, 0xFC, 0x81, 0x80})},
    {ListSystem::Fanuc, "6422 41", true, Bytes({0x82, 0xA0, 0x41})},
    {ListSystem::ShiftJis, "8100", false, ""},   // a zero byte, which the conversion drops
    {ListSystem::ShiftJis, "00 41", false, ""},
    {ListSystem::ShiftJis, "8140  41", false, ""},  // two blanks
    {ListSystem::ShiftJis, "81405", false, ""},
    {ListSystem::ShiftJis, "814 41", false, ""},
    {ListSystem::ShiftJis, "8G40", false, ""},
    {ListSystem::ShiftJis, " 8140", false, ""},  // the caller trims
    {ListSystem::ShiftJis, "8140 ", false, ""},
};

}  // namespace

TEST(VectorKernel, TakesRegularListsWholeAndLeavesTheRest) {
  for (const Kernel kernel : VectorKernels()) {
    for (const OnePassCase& c : kOnePass) {
      SCOPED_TRACE(std::string(convert::KernelName(kernel)) + " '" + c.list + "'");
      const std::string_view list = c.list;
      std::string out(list.size() + convert::kKernelSpill, '\0');
      char* const end = convert::WithKernel(kernel, [&] {
        return convert::ConversionKernelInUse().decode_list_bytes(c.system, list.data(), list.data() + list.size(),
                                                         list.data() + list.size(), out.data());
      });
      const bool taken = end != nullptr;
      EXPECT_EQ(taken, c.taken);
      if (taken && c.taken) {
        EXPECT_EQ(std::string(out.data(), end), c.text);
      }
    }
  }
}

TEST(VectorKernel, TakesALongRegularListInOnePass) {
  ListMaker maker(17);
  for (const Kernel kernel : VectorKernels()) {
    for (const ListSystem system : kSystems) {
      const std::string list = maker.List(1000, true, system);
      std::string out(list.size() + convert::kKernelSpill, '\0');
      EXPECT_NE(convert::WithKernel(kernel, [&] {
                  return convert::ConversionKernelInUse().decode_list_bytes(system, list.data(), list.data() + list.size(),
                                                                   list.data() + list.size(), out.data());
                }),
                nullptr);
    }
  }
}

// Without it, a kernel that stopped at every line would pass every comparison: the scalar code
// would take the rest.
TEST(VectorKernel, TakesManyRegularLinesInOneRun) {
  ListMaker maker(20);
  const auto codecs = FastCodecs();
  for (const auto& codec : codecs) {
    const convert::FastTables& t = *codec->FastPathTables();
    for (const ListSystem system : kSystems) {
      // 300 regular lines whose characters the tables all have (as the scalar kernel finds).
      std::string text;
      for (int lines = 0; lines < 300;) {
        const std::string line = maker.List(1 + maker.Below(30), true, system) + (lines % 3 ? "\n" : "\r\n");
        if (DecodeLines(line, system, t, Kernel::Scalar).run.lines != 1) continue;
        text += line;
        ++lines;
      }
      const std::string_view rest = "8140 82";  // a line not ended yet, which the run leaves
      text += rest;
      for (const Kernel kernel : VectorKernels()) {
        SCOPED_TRACE(std::string(convert::KernelName(kernel)) + " system " + std::to_string(static_cast<int>(system)));
        std::string out(convert::FastRoom(convert::Direction::Decode, text.size()), '\0');
        const convert::FastRun run = convert::WithKernel(kernel, [&] {
          return convert::FastPathKernelInUse().decode_lines_text(system, text.data(), text.data() + text.size(), t,
                                                                  out.data());
        });
        EXPECT_EQ(run.lines, 300u);
        EXPECT_EQ(run.read, text.size() - rest.size());
        EXPECT_EQ(std::string(out.data(), run.written), DecodeLines(text, system, t, Kernel::Scalar).out);
      }
    }
  }
}

// The AVX-512 kernel is there exactly where the processor has its instructions, so that the
// comparisons above run it wherever it can run; elsewhere the test says it is skipped.
TEST(VectorKernel, Avx512IsHereWhereTheProcessorHasIt) {
#if defined(__x86_64__)
  __builtin_cpu_init();
  const bool avx512 = __builtin_cpu_supports("avx2") && __builtin_cpu_supports("bmi") &&
                      __builtin_cpu_supports("bmi2") && __builtin_cpu_supports("avx512f") &&
                      __builtin_cpu_supports("avx512bw") && __builtin_cpu_supports("avx512vl") &&
                      __builtin_cpu_supports("avx512vbmi") && __builtin_cpu_supports("avx512vbmi2");
#else
  const bool avx512 = false;
#endif
  const std::span<const Kernel> here = convert::KernelsHere();
  const bool listed = std::find(here.begin(), here.end(), Kernel::Avx512) != here.end();
  EXPECT_EQ(listed, avx512);
  if (!avx512) GTEST_SKIP() << "no AVX-512 here";
  EXPECT_EQ(here.back(), Kernel::Avx512);  // the best, in use unless another is chosen
  EXPECT_TRUE(convert::UseKernelNamed("avx512"));
  ASSERT_TRUE(convert::UseKernel(here.back()));
}

TEST(VectorKernel, ConvertsEveryListAsTheScalarKernel) {
  ListMaker maker(932);
  for (const Kernel kernel : VectorKernels()) {
    for (int round = 0; round < 3000; ++round) {
      const unsigned tokens = maker.Below(4) == 0 ? maker.Below(60) : maker.Below(12);
      const std::string list = maker.List(tokens, maker.Below(3) == 0);
      for (const ListSystem system : kSystems) ExpectSameConversion(list, system, kernel);
      if (HasFailure()) return;
    }
  }
}

TEST(VectorKernel, DecodesEveryRunOfLinesAsTheScalarKernel) {
  ListMaker maker(208);
  const auto codecs = FastCodecs();
  for (const Kernel kernel : VectorKernels()) {
    for (const auto& codec : codecs) {
      const convert::FastTables& t = *codec->FastPathTables();
      for (int round = 0; round < 600; ++round) {
        std::string text;
        const unsigned lines = 1 + maker.Below(6);
        for (unsigned i = 0; i < lines; ++i) {
          text += maker.List(maker.Below(30), maker.Below(2) == 0);
          if (i + 1 < lines || maker.Below(2)) text += maker.Below(3) == 0 ? "\r\n" : "\n";
        }
        for (const ListSystem system : kSystems) ExpectSameLines(text, system, t, kernel);
        // One line alone, as the stream hands it over.
        const std::string line = maker.List(maker.Below(40), maker.Below(2) == 0);
        for (const ListSystem system : kSystems) {
          std::string want(convert::FastRoom(convert::Direction::Decode, line.size()), '\0');
          std::string got = want;
          const std::size_t w = convert::WithKernel(Kernel::Scalar, [&] { return convert::FastDecode(line, system, t, want.data()); });
          const std::size_t g = convert::WithKernel(kernel, [&] { return convert::FastDecode(line, system, t, got.data()); });
          ASSERT_EQ(g, w) << line;
          if (w != convert::kNoFastPath) {
            EXPECT_EQ(got.substr(0, g), want.substr(0, w)) << line;
          }
        }
        if (HasFailure()) return;
      }
    }
  }
}

// The kernels find where a run's last whole line ends in their output by its last LF: no text
// a table gives may hold that byte.
TEST(VectorKernel, NoTextOfTheTablesHoldsALineFeed) {
  for (const auto& codec : FastCodecs()) {
    const convert::FastTables& t = *codec->FastPathTables();
    const auto holds_lf = [](std::uint32_t packed) {
      for (unsigned i = 0; i < convert::PackedText::Size(packed); ++i) {
        if ((packed >> (8 * i) & 0xFF) == '\n') return true;
      }
      return false;
    };
    for (unsigned byte = 0; byte < 256; ++byte) EXPECT_FALSE(holds_lf(t.singles[byte])) << byte;
    if (!t.pair_entries) continue;
    for (unsigned key = 0; key < 0x10000; ++key) EXPECT_FALSE(holds_lf(t.pair_entries[key])) << key;
  }
}

// A line of every length, so that its line ending falls at every place of a block, also at the
// start of the block after the token it ends; then a short line, and a token that no table has
// a text for ("0A", a line break), which the kernel meets in the same block. The run ends with
// the short line, as the scalar one's does.
TEST(VectorKernel, EndsARunWithTheLineBeforeATokenWithoutText) {
  const auto codecs = FastCodecs();
  for (const Kernel kernel : VectorKernels()) {
    for (const auto& codec : codecs) {
      for (const ListSystem system : kSystems) {
        for (std::size_t length = 50; length < 140; ++length) {
          // Tokens "41" and "8341" to `length` bytes: 3 for each "41" after the first, 5 for each
          // "8341".
          std::string line = "41";
          while ((length - line.size()) % 3 != 0) line.insert(0, "8341 ");
          while (line.size() < length) line += " 41";
          ASSERT_EQ(line.size(), length);
          for (const char* ending : {"\n", "\r\n"}) {
            ExpectSameLines(line + ending + "41" + ending + "0A" + ending + "41\n", system, *codec->FastPathTables(), kernel);
          }
        }
        if (HasFailure()) return;
      }
    }
  }
}

// Every length up to a few chunks, ending where the readable memory ends, and the output room
// ending there too: a kernel that read or wrote one byte too far would fault.
TEST(VectorKernel, ReadsAndWritesNothingPastItsBuffers) {
  GuardedPages input_page(4096), output_page(convert::FastRoom(convert::Direction::Decode, 4096));
  ASSERT_TRUE(input_page.Ok() && output_page.Ok());
  ListMaker maker(64);
  const auto codecs = FastCodecs();
  for (const Kernel kernel : convert::KernelsHere()) {
    for (unsigned length = 0; length < 300; ++length) {
      std::string list = maker.List(length / 4 + 1, true);
      list.resize(std::min<std::size_t>(list.size(), length));
      while (!list.empty() && list.back() == ' ') list.pop_back();
      const std::string_view placed = Place(input_page, list);
      for (const ListSystem system : kSystems) {
        const convert::Conversion c = convert::WithKernel(kernel, [&] { return convert::ConvertCodeList(placed, system); });
        EXPECT_EQ(c.text, convert::WithKernel(Kernel::Scalar, [&] { return convert::ConvertCodeList(list, system); }).text);
        for (const auto& codec : codecs) {
          const std::string with_ending = list + "\n";
          const std::string_view lines = Place(input_page, with_ending);
          const LinesResult got = DecodeLines(lines, system, *codec->FastPathTables(), kernel, &output_page);
          const LinesResult want = DecodeLines(with_ending, system, *codec->FastPathTables(), Kernel::Scalar);
          EXPECT_EQ(got.out, want.out);
          Place(input_page, list);
          char* const room = output_page.EndingAtTheGuard(convert::FastRoom(convert::Direction::Decode, list.size()));
          convert::WithKernel(kernel, [&] { return convert::FastDecode(placed, system, *codec->FastPathTables(), room); });
        }
      }
      if (HasFailure()) return;
    }
  }
}

TEST(Kernels, TheBestIsInUseUntilAnotherIsChosenAndComesBackAfterIt) {
  const std::span<const Kernel> here = convert::KernelsHere();
  ASSERT_FALSE(here.empty());
  EXPECT_EQ(here.front(), Kernel::Scalar);
  const Kernel best = here.back();
  EXPECT_EQ(convert::KernelInUse(), best);
  for (const Kernel kernel : here) {
    {
      const convert::ScopedKernel use(kernel);
      EXPECT_EQ(convert::KernelInUse(), kernel);
      // The scalar kernel has no vector code; every other has all of it.
      const bool vector = kernel != Kernel::Scalar;
      EXPECT_EQ(convert::ConversionKernelInUse().decode_list_bytes != nullptr, vector);
      EXPECT_EQ(convert::FastPathKernelInUse().encode_lines != nullptr, vector);
    }
    EXPECT_EQ(convert::KernelInUse(), best);
  }
}

TEST(Kernels, AreChosenByNameAndNotByAnyOtherName) {
  for (const Kernel kernel : convert::KernelsHere()) {
    ASSERT_TRUE(convert::UseKernelNamed(convert::KernelName(kernel)));
    EXPECT_EQ(convert::KernelInUse(), kernel);
  }
  const Kernel last = convert::KernelInUse();
  for (const char* name : {"", "AVX2", "AVX512", "avx-512", "neon", "scalar "}) {
    EXPECT_FALSE(convert::UseKernelNamed(name)) << name;
    EXPECT_EQ(convert::KernelInUse(), last);
  }
  ASSERT_TRUE(convert::UseKernel(convert::KernelsHere().back()));
}
