// The decoding kernels of the conversion's one pass (ConversionKernel::decode_list_bytes): a
// regular list into code page 932 bytes, SSE2 and AVX2.
#include "Encode.h"
#include "fast/x86/DecodeAvx2.h"
#include "fast/x86/DecodeWrite.h"
#include "fast/x86/X86Kernels.h"

namespace convert::x86 {

char* DecodeListBytesSse2(ListSystem system, const char* p, const char* end, const char* limit, char* out) {
  const auto n = static_cast<std::size_t>(end - p);
  return ForSystem(system, [&](auto kSystem) {
    return DecodeListBlocks<Sse2, BytesSse2<decltype(kSystem)::value>>(p, n, limit, out);
  });
}

QUILLAMOR_AVX2 char* DecodeListBytesAvx2(ListSystem system, const char* p, const char* end, const char* limit,
                                         char* out) {
  const auto n = static_cast<std::size_t>(end - p);
  return ForSystem(system, [&](auto kSystem) QUILLAMOR_AVX2 {
    return DecodeListBlocks<Avx2, BytesAvx2<decltype(kSystem)::value>>(p, n, limit, out);
  });
}

}  // namespace convert::x86
