// The decoding kernels of quill's text (FastPathKernel::decode_list_text and
// decode_lines_text): a regular list, or a run of whole lines, into text through the fast path's
// tables, SSE2 and AVX2.
#include "Encode.h"
#include "fast/x86/DecodeAvx2.h"
#include "fast/x86/DecodeLines.h"
#include "fast/x86/DecodeWrite.h"
#include "fast/x86/X86Kernels.h"

namespace convert::x86 {

namespace {

// The run of lines of `Isa`, by keys where the tables have them, as QuickRun.
template <class Isa, ListSystem kSystem>
__attribute__((always_inline)) inline QuickRun LinesOf(const char* p, const char* end, const QuickTables& t,
                                                       char* out) {
  const LineRun run =
      t.pair_entries ? LineBlocks<Isa, kSystem, true>(p, end, t, out) : LineBlocks<Isa, kSystem, false>(p, end, t, out);
  QuickRun result;
  result.lines = run.lines;
  result.read = run.line_read;
  result.written = static_cast<std::size_t>(run.line_out - out);
  return result;
}

}  // namespace

char* DecodeListTextSse2(ListSystem system, const char* p, const char* end, const char* limit,
                         const QuickTables& tables, char* out) {
  const auto n = static_cast<std::size_t>(end - p);
  return ForSystem(system, [&](auto kSystem) {
    return DecodeListBlocks<Sse2, TextSse2<decltype(kSystem)::value>>(p, n, limit, out, tables);
  });
}

QUILLAMOR_AVX2 char* DecodeListTextAvx2(ListSystem system, const char* p, const char* end, const char* limit,
                                        const QuickTables& tables, char* out) {
  const auto n = static_cast<std::size_t>(end - p);
  return ForSystem(system, [&](auto kSystem) QUILLAMOR_AVX2 {
    return DecodeListBlocks<Avx2, TextAvx2<decltype(kSystem)::value>>(p, n, limit, out, tables);
  });
}

QuickRun DecodeLinesTextSse2(ListSystem system, const char* p, const char* end, const QuickTables& tables,
                             char* out) {
  return ForSystem(system, [&](auto kSystem) { return LinesOf<Sse2, decltype(kSystem)::value>(p, end, tables, out); });
}

QUILLAMOR_AVX2 QuickRun DecodeLinesTextAvx2(ListSystem system, const char* p, const char* end,
                                            const QuickTables& tables, char* out) {
  return ForSystem(system, [&](auto kSystem) QUILLAMOR_AVX2 {
    return LinesOf<Avx2, decltype(kSystem)::value>(p, end, tables, out);
  });
}

}  // namespace convert::x86
