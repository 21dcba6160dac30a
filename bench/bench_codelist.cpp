// Throughput of the conversion engine on long code lists.
//
//   bench_codelist [benchmark flags]          run the benchmarks
//   bench_codelist --write-list FILE TOKENS   write the Shift-JIS list the benchmarks decode
//
// The lists are made by a seeded generator, so the written file is the very list the decoding
// benchmark works on; bench/run times a plain hex-to-bytes pipeline on it for comparison.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <random>
#include <string>

#include "CodeList.h"
#include "Conversion.h"
#include "fast/Kernels.h"
#include "fast/FastPath.h"
#include "TextCodec.h"

namespace {

// A list of `tokens` entries, three of four double-byte characters (four digits), the rest single
// bytes (two digits): Shift-JIS codes, or JIS codes (FANUC: their first byte 0x40 higher).
std::string MakeList(std::size_t tokens, convert::ListSystem system) {
  const bool jis = system != convert::ListSystem::ShiftJis;
  std::mt19937 rng(jis ? 208 : 932);
  std::string list;
  list.reserve(tokens * 5);
  for (std::size_t i = 0; i < tokens; ++i) {
    if (rng() % 4 == 0) {
      vcl::AppendHex2(list, static_cast<unsigned char>(0x21 + rng() % 94));
    } else {
      const auto first = static_cast<std::uint8_t>(0x30 + rng() % 0x40);
      const auto second = static_cast<std::uint8_t>(0x21 + rng() % 94);
      const auto [lead, trail] = jis ? std::pair{first, second} : convert::JisToSjis(first, second);
      vcl::AppendHex2(list, system == convert::ListSystem::Fanuc ? convert::JisToFanucFirst(lead) : lead);
      vcl::AppendHex2(list, trail);
    }
    list.push_back(' ');
  }
  if (!list.empty()) list.pop_back();  // no blank after the last token
  return list;
}

void BM_Decode(benchmark::State& state) {
  const std::string list = MakeList(static_cast<std::size_t>(state.range(0)), convert::ListSystem::ShiftJis);
  std::string text;
  for (auto _ : state) {
    text.clear();
    convert::DecodeCodeList(list, [&](std::string_view piece) { text.append(piece); });
    benchmark::DoNotOptimize(text.data());
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * list.size()));
}

void BM_Rewrite(benchmark::State& state) {
  const std::string list(convert::TrimCodeList(MakeList(static_cast<std::size_t>(state.range(0)), convert::ListSystem::Jis),
                                                 convert::CodeSystem::Jis));
  std::string sjis;
  for (auto _ : state) {
    convert::RewriteCodeList(list, convert::CodeSystem::Jis, sjis);
    benchmark::DoNotOptimize(sjis.data());
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * list.size()));
}

// The whole conversion, as the window and quill run it, in each kernel: a Shift-JIS list
// decoded, a JIS or FANUC list trimmed, rewritten and decoded.
void BM_Convert(benchmark::State& state, convert::ListSystem system, convert::Kernel kernel) {
  const std::string list = MakeList(static_cast<std::size_t>(state.range(0)), system);
  convert::Conversion conversion;
  const convert::ScopedKernel use(kernel);
  for (auto _ : state) {
    convert::ConvertCodeList(list, system, conversion);
    benchmark::DoNotOptimize(conversion.text.data());
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * list.size()));
}

// The machine's limit on the same list: copying it to a buffer.
void BM_Memcpy(benchmark::State& state) {
  const std::string list = MakeList(static_cast<std::size_t>(state.range(0)), convert::ListSystem::ShiftJis);
  std::string copy(list.size(), '\0');
  for (auto _ : state) {
    std::memcpy(copy.data(), list.data(), list.size());
    benchmark::DoNotOptimize(copy.data());
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * list.size()));
}

// quill's fast decoding of whole lines (20 tokens to a line) into UTF-8, in each kernel: the
// list's characters as above, each one that code page 932 lacks replaced by the next that it has.
void BM_FastLines(benchmark::State& state, convert::Kernel kernel) {
  static const auto codec = codepage::MakeUtf8Codec();
  const convert::FastTables* tables = codec->FastPathTables();
  if (!tables) {
    state.SkipWithError("no fast tables");
    return;
  }
  std::mt19937 rng(932);
  std::string text;
  for (std::int64_t i = 0; i < state.range(0); ++i) {
    if (rng() % 4 == 0) {
      vcl::AppendHex2(text, static_cast<unsigned char>(0x21 + rng() % 94));
    } else {
      auto [lead, trail] = convert::JisToSjis(static_cast<std::uint8_t>(0x30 + rng() % 0x40),
                                              static_cast<std::uint8_t>(0x21 + rng() % 94));
      while (tables->pair_entries[lead << 8 | trail] == 0) lead = static_cast<std::uint8_t>(lead == 0x9F ? 0x88 : lead + 1);
      vcl::AppendHex2(text, lead);
      vcl::AppendHex2(text, trail);
    }
    text.push_back((i + 1) % 20 == 0 ? '\n' : ' ');
  }
  text.back() = '\n';
  std::string out(convert::FastRoom(convert::Direction::Decode, text.size()), '\0');
  const convert::ScopedKernel use(kernel);
  for (auto _ : state) {
    const convert::FastRun run = convert::FastDecodeLines(text, convert::ListSystem::ShiftJis, *tables, out.data());
    if (run.read != text.size()) state.SkipWithError("a line left the fast path");
    benchmark::DoNotOptimize(out.data());
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * text.size()));
}

BENCHMARK(BM_Decode)->Arg(10'000)->Arg(1'000'000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Rewrite)->Arg(10'000)->Arg(1'000'000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Memcpy)->Arg(1'000'000)->Unit(benchmark::kMillisecond);

void RegisterConversions() {
  for (const convert::Kernel kernel : convert::KernelsHere()) {
    const std::string label = std::string("BM_FastLines/") + convert::KernelName(kernel);
    benchmark::RegisterBenchmark(label.c_str(), BM_FastLines, kernel)->Arg(1'000'000)->Unit(benchmark::kMillisecond);
  }
  constexpr std::pair<const char*, convert::ListSystem> kSystems[] = {
      {"sjis", convert::ListSystem::ShiftJis}, {"jis", convert::ListSystem::Jis}, {"fanuc", convert::ListSystem::Fanuc}};
  for (const auto& [name, system] : kSystems) {
    for (const convert::Kernel kernel : convert::KernelsHere()) {
      const std::string label = std::string("BM_Convert/") + name + "/" + convert::KernelName(kernel);
      benchmark::RegisterBenchmark(label.c_str(), BM_Convert, system, kernel)
          ->Arg(1'000'000)
          ->Unit(benchmark::kMillisecond);
    }
  }
}

}  // namespace

int main(int argc, char** argv) {
  if (argc == 4 && std::strcmp(argv[1], "--write-list") == 0) {
    const std::string list = MakeList(std::strtoul(argv[3], nullptr, 10), convert::ListSystem::ShiftJis);
    std::FILE* f = std::fopen(argv[2], "wb");
    if (!f || std::fwrite(list.data(), 1, list.size(), f) != list.size() || std::fclose(f) != 0) {
      std::perror(argv[2]);
      return 1;
    }
    return 0;
  }
  RegisterConversions();
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
