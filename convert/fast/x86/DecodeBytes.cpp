// The decoding kernels of the conversion's one pass (ConversionKernel::decode_list_bytes): a
// regular list into code page 932 bytes, SSE2 and AVX2.
#include "Encode.h"
#include "fast/x86/DecodeAvx2.h"
#include "fast/x86/DecodeWrite.h"
#include "fast/x86/X86Kernels.h"

namespace convert::x86 {

namespace {

// Each kernel's function for one code system, compiled for its instructions.
template <ListSystem kSystem>
char* BytesOfSse2(const char* p, std::size_t n, const char* limit, char* out) {
  return DecodeListBlocks<Sse2, BytesSse2<kSystem>>(p, n, limit, out);
}

template <ListSystem kSystem>
QUILLAMOR_AVX2 char* BytesOfAvx2(const char* p, std::size_t n, const char* limit, char* out) {
  return DecodeListBlocks<Avx2, BytesAvx2<kSystem>>(p, n, limit, out);
}

}  // namespace

char* DecodeListBytesSse2(ListSystem system, const char* p, const char* end, const char* limit, char* out) {
  const auto n = static_cast<std::size_t>(end - p);
  return ForSystem(system, [&](auto kSystem) { return BytesOfSse2<decltype(kSystem)::value>(p, n, limit, out); });
}

char* DecodeListBytesAvx2(ListSystem system, const char* p, const char* end, const char* limit, char* out) {
  const auto n = static_cast<std::size_t>(end - p);
  return ForSystem(system, [&](auto kSystem) { return BytesOfAvx2<decltype(kSystem)::value>(p, n, limit, out); });
}

}  // namespace convert::x86
