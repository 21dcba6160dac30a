// The fast path's functions of each kernel, in a file of their own, so that a program that does
// not run the fast path (the window) does not link them. The kernel itself is picked in
// Kernels.cpp.
#include "fast/Kernels.h"

#if QUILLAMOR_X86_KERNELS
#include "fast/x86/X86Kernels.h"
#endif

namespace convert {

namespace {

// By Kernel.
constexpr FastPathKernel kFastPath[] = {
    {},
#if QUILLAMOR_X86_KERNELS
    {x86::DecodeListTextSse2, x86::DecodeLinesTextSse2, x86::EncodeTextSse2, x86::EncodeLinesSse2},
    {x86::DecodeListTextAvx2, x86::DecodeLinesTextAvx2, x86::EncodeTextAvx2, x86::EncodeLinesAvx2},
#endif
};

}  // namespace

const FastPathKernel& FastPathKernelInUse() { return kFastPath[static_cast<int>(KernelInUse())]; }

}  // namespace convert
