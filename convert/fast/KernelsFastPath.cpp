// The fast path's functions of each kernel, in a file of their own, so that a program that does
// not run the fast path (the window) does not link them. The kernel itself is picked in
// Kernels.cpp.
#include "fast/Kernels.h"

#if QUILLAMOR_X86_KERNELS || QUILLAMOR_WASM_SIMD_KERNEL
#include "fast/x86/X86Kernels.h"
#endif

namespace convert {

namespace {

#if QUILLAMOR_X86_KERNELS
constexpr FastPathKernel kSse2{x86::DecodeListTextSse2, x86::DecodeLinesTextSse2, x86::EncodeTextSse2,
                               x86::EncodeLinesSse2};
constexpr FastPathKernel kAvx2{x86::DecodeListTextAvx2, x86::DecodeLinesTextAvx2, x86::EncodeTextAvx2,
                               x86::EncodeLinesAvx2};
// AVX2's functions but for the run of lines.
constexpr FastPathKernel kAvx512{x86::DecodeListTextAvx2, x86::DecodeLinesTextAvx512, x86::EncodeTextAvx2,
                                 x86::EncodeLinesAvx2};
#endif
#if QUILLAMOR_WASM_SIMD_KERNEL
// SSE2's encoding functions, built for WebAssembly; decoding the scalar way.
constexpr FastPathKernel kSimd128{nullptr, nullptr, x86::EncodeTextSse2, x86::EncodeLinesSse2};
#endif
constexpr FastPathKernel kScalar{};

}  // namespace

const FastPathKernel& FastPathKernelInUse() {
  switch (KernelInUse()) {
#if QUILLAMOR_X86_KERNELS
    case Kernel::Sse2: return kSse2;
    case Kernel::Avx2: return kAvx2;
    case Kernel::Avx512: return kAvx512;
#endif
#if QUILLAMOR_WASM_SIMD_KERNEL
    case Kernel::Simd128: return kSimd128;
#endif
    default: return kScalar;
  }
}

}  // namespace convert
