/*
 * Decodes a span of tokens into bytes with a vector kernel chosen at run time. DecodeTokensBytes
 * turns the run-time list system into a template argument through ForSystem. It then takes the
 * AVX2 entry when RunsAvx2(kernel) holds and the SSE2 one otherwise, and each entry passes the
 * span's length and the read limit to Blocks.
 */
#include "QuickDecodeBlocks.h"

#if QUILLAMOR_VECTOR_KERNELS

#include "Encode.h"

namespace convert::vector {

using namespace blocks;

namespace {

// The kernels' entries, each compiled for its instructions.
template <ListSystem kSystem>
char* BytesSse2Kernel(const char* p, std::size_t n, const char* limit, char* out) {
  return Blocks<Sse2, BytesSse2<kSystem>>(p, n, limit, out);
}

template <ListSystem kSystem>
QUILLAMOR_AVX2 char* BytesAvx2Kernel(const char* p, std::size_t n, const char* limit, char* out) {
  return Blocks<Avx2, BytesAvx2<kSystem>>(p, n, limit, out);
}

}  // namespace

char* DecodeTokensBytes(Kernel kernel, ListSystem system, const char* p, const char* end, const char* limit,
                        char* out) {
  // end must not lie before p, since the difference becomes an unsigned length.
  const auto n = static_cast<std::size_t>(end - p);
  return ForSystem(system, [&](auto kSystem) {
    constexpr ListSystem s = decltype(kSystem)::value;
    return RunsAvx2(kernel) ? BytesAvx2Kernel<s>(p, n, limit, out) : BytesSse2Kernel<s>(p, n, limit, out);
  });
}

}  // namespace convert::vector

#endif
