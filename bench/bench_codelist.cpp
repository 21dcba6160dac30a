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
#include "Pipeline.h"

namespace {

// A list of `tokens` entries, three of four double-byte characters (four digits), the rest single
// bytes (two digits): Shift-JIS codes, or JIS codes for the rewriting.
std::string MakeList(std::size_t tokens, bool jis) {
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
      vcl::AppendHex2(list, lead);
      vcl::AppendHex2(list, trail);
    }
    list.push_back(' ');
  }
  return list;
}

void BM_Decode(benchmark::State& state) {
  const std::string list = MakeList(static_cast<std::size_t>(state.range(0)), false);
  std::string text;
  for (auto _ : state) {
    text.clear();
    convert::DecodeCodeList(list, [&](std::string_view piece) { text.append(piece); });
    benchmark::DoNotOptimize(text.data());
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * list.size()));
}

void BM_Rewrite(benchmark::State& state) {
  const std::string list = convert::TrimCodeList(MakeList(static_cast<std::size_t>(state.range(0)), true),
                                                 convert::CodeSystem::Jis);
  std::string sjis;
  for (auto _ : state) {
    convert::RewriteCodeList(list, convert::CodeSystem::Jis, sjis);
    benchmark::DoNotOptimize(sjis.data());
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * list.size()));
}

// The whole pipeline, as the window and quill run it: a Shift-JIS list, and a JIS list trimmed,
// rewritten and decoded.
void BM_Convert(benchmark::State& state, convert::ListSystem system) {
  const bool jis = system == convert::ListSystem::Jis;
  const std::string list = MakeList(static_cast<std::size_t>(state.range(0)), jis);
  convert::Conversion conversion;
  for (auto _ : state) {
    convert::ConvertCodeList(list, system, conversion);
    benchmark::DoNotOptimize(conversion.text.data());
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * list.size()));
}

BENCHMARK(BM_Decode)->Arg(10'000)->Arg(1'000'000)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Convert, sjis, convert::ListSystem::ShiftJis)->Arg(1'000'000)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Convert, jis, convert::ListSystem::Jis)->Arg(1'000'000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Rewrite)->Arg(10'000)->Arg(1'000'000)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  if (argc == 4 && std::strcmp(argv[1], "--write-list") == 0) {
    const std::string list = MakeList(std::strtoul(argv[3], nullptr, 10), false);
    std::FILE* f = std::fopen(argv[2], "wb");
    if (!f || std::fwrite(list.data(), 1, list.size(), f) != list.size() || std::fclose(f) != 0) {
      std::perror(argv[2]);
      return 1;
    }
    return 0;
  }
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
