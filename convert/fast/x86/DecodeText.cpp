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

// The run of lines of `Isa`, by keys where the tables have them.
template <class Isa, ListSystem kSystem>
__attribute__((always_inline)) inline LineRun LinesOf(const char* p, const char* end, const FastTables& t, char* out) {
  return t.pair_entries ? LineBlocks<Isa, kSystem, true>(p, end, t, out)
                        : LineBlocks<Isa, kSystem, false>(p, end, t, out);
}

// Each kernel's functions for one code system, compiled for its instructions; the entry points
// below pick one by the code system.
template <ListSystem kSystem>
char* ListSse2(const char* p, std::size_t n, const char* limit, const FastTables& t, char* out) {
  return DecodeListBlocks<Sse2, TextSse2<kSystem>>(p, n, limit, out, t);
}

template <ListSystem kSystem>
QUILLAMOR_AVX2 char* ListAvx2(const char* p, std::size_t n, const char* limit, const FastTables& t, char* out) {
  return DecodeListBlocks<Avx2, TextAvx2<kSystem>>(p, n, limit, out, t);
}

template <ListSystem kSystem>
LineRun LinesSse2(const char* p, const char* end, const FastTables& t, char* out) {
  return LinesOf<Sse2, kSystem>(p, end, t, out);
}

template <ListSystem kSystem>
QUILLAMOR_AVX2 LineRun LinesAvx2(const char* p, const char* end, const FastTables& t, char* out) {
  return LinesOf<Avx2, kSystem>(p, end, t, out);
}

}  // namespace

char* DecodeListTextSse2(ListSystem system, const char* p, const char* end, const char* limit, const FastTables& tables,
                         char* out) {
  const auto n = static_cast<std::size_t>(end - p);
  return ForSystem(system, [&](auto kSystem) { return ListSse2<decltype(kSystem)::value>(p, n, limit, tables, out); });
}

char* DecodeListTextAvx2(ListSystem system, const char* p, const char* end, const char* limit, const FastTables& tables,
                         char* out) {
  const auto n = static_cast<std::size_t>(end - p);
  return ForSystem(system, [&](auto kSystem) { return ListAvx2<decltype(kSystem)::value>(p, n, limit, tables, out); });
}

FastRun DecodeLinesTextSse2(ListSystem system, const char* p, const char* end, const FastTables& tables, char* out) {
  return AsFastRun(
      ForSystem(system, [&](auto kSystem) { return LinesSse2<decltype(kSystem)::value>(p, end, tables, out); }), out);
}

FastRun DecodeLinesTextAvx2(ListSystem system, const char* p, const char* end, const FastTables& tables, char* out) {
  return AsFastRun(
      ForSystem(system, [&](auto kSystem) { return LinesAvx2<decltype(kSystem)::value>(p, end, tables, out); }), out);
}

}  // namespace convert::x86
