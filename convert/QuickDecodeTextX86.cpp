/*
 * Decodes token text and whole lines with SSE2 or AVX2 kernels, one instantiation per list system.
 * Both public functions turn the run-time system into a compile-time one through ForSystem and
 * pick the AVX2 entry when RunsAvx2(kernel) holds. Token decoding passes the span's length, the
 * read limit and the tables to Blocks. Line decoding calls LineBlocks and repackages its LineRun
 * as a QuickRun.
 */
#include "QuickDecodeBlocks.h"

#if QUILLAMOR_VECTOR_KERNELS

#include "Encode.h"

namespace convert::vector {

using namespace blocks;

namespace {

// The kernels' entries, each compiled for its instructions.
template <ListSystem kSystem>
char* TextSse2Kernel(const char* p, std::size_t n, const char* limit, const QuickTables& t, char* out) {
  return Blocks<Sse2, TextSse2<kSystem>>(p, n, limit, out, t);
}

template <ListSystem kSystem>
QUILLAMOR_AVX2 char* TextAvx2Kernel(const char* p, std::size_t n, const char* limit, const QuickTables& t, char* out) {
  return Blocks<Avx2, TextAvx2<kSystem>>(p, n, limit, out, t);
}

template <ListSystem kSystem>
LineRun LinesSse2Kernel(const char* p, const char* end, const QuickTables& t, char* out) {
  // A non-null pair_entries picks the instantiation whose third argument is true; the check is
  // made once per call.
  return t.pair_entries ? LineBlocks<Sse2, kSystem, true>(p, end, t, out) : LineBlocks<Sse2, kSystem, false>(p, end, t, out);
}

template <ListSystem kSystem>
QUILLAMOR_AVX2 LineRun LinesAvx2Kernel(const char* p, const char* end, const QuickTables& t, char* out) {
  return t.pair_entries ? LineBlocks<Avx2, kSystem, true>(p, end, t, out) : LineBlocks<Avx2, kSystem, false>(p, end, t, out);
}

}  // namespace

QuickRun DecodeLinesText(Kernel kernel, ListSystem system, const char* p, const char* end, const QuickTables& tables,
                         char* out) {
  const LineRun run = ForSystem(system, [&](auto kSystem) {
    constexpr ListSystem s = decltype(kSystem)::value;
    return RunsAvx2(kernel) ? LinesAvx2Kernel<s>(p, end, tables, out) : LinesSse2Kernel<s>(p, end, tables, out);
  });
  QuickRun result;
  result.lines = run.lines;
  result.read = run.line_read;
  // written counts output bytes: with out at offset 0 and line_out ending at offset 12, the run
  // wrote 12.
  result.written = static_cast<std::size_t>(run.line_out - out);
  return result;
}

char* DecodeTokensText(Kernel kernel, ListSystem system, const char* p, const char* end, const char* limit,
                       const QuickTables& tables, char* out) {
  // As in the bytes path, end must not precede p, since the difference becomes an unsigned length.
  const auto n = static_cast<std::size_t>(end - p);
  return ForSystem(system, [&](auto kSystem) {
    constexpr ListSystem s = decltype(kSystem)::value;
    return RunsAvx2(kernel) ? TextAvx2Kernel<s>(p, n, limit, tables, out)
                                  : TextSse2Kernel<s>(p, n, limit, tables, out);
  });
}

}  // namespace convert::vector

#endif
