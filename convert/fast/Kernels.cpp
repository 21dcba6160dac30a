#include "fast/Kernels.h"

#include <atomic>

#if QUILLAMOR_X86_KERNELS
#include "fast/x86/X86Kernels.h"
#endif

namespace convert {

namespace {

// The kernels this processor runs, found once: the scalar one, SSE2 (part of x86-64 itself),
// AVX2 where the processor has it and BMI1's bit instructions (tzcnt, blsr), which its code uses,
// and AVX-512 where it has that too (F, BW, VL, VBMI, VBMI2) and BMI2 (bzhi); in WebAssembly, the
// scalar one and Simd128.
struct Here {
  Kernel kernels[4] = {Kernel::Scalar};
  std::size_t count = 1;

  Here() {
#if QUILLAMOR_WASM_SIMD_KERNEL
    kernels[count++] = Kernel::Simd128;
#endif
#if QUILLAMOR_X86_KERNELS
    kernels[count++] = Kernel::Sse2;
    __builtin_cpu_init();
    if (__builtin_cpu_supports("avx2") && __builtin_cpu_supports("bmi")) {
      kernels[count++] = Kernel::Avx2;
      if (__builtin_cpu_supports("avx512f") && __builtin_cpu_supports("avx512bw") &&
          __builtin_cpu_supports("avx512vl") && __builtin_cpu_supports("avx512vbmi") &&
          __builtin_cpu_supports("avx512vbmi2") && __builtin_cpu_supports("bmi2")) {
        kernels[count++] = Kernel::Avx512;
      }
    }
#endif
  }
  bool Has(Kernel kernel) const {
    for (std::size_t i = 0; i < count; ++i) {
      if (kernels[i] == kernel) return true;
    }
    return false;
  }
};

const Here& Found() {
  static const Here here;
  return here;
}

// The kernel in use; -1 until the first conversion or UseKernel picks one.
std::atomic<int> in_use{-1};

#if QUILLAMOR_X86_KERNELS
constexpr ConversionKernel kSse2{x86::DecodeListBytesSse2};
constexpr ConversionKernel kAvx2{x86::DecodeListBytesAvx2};  // AVX-512's too
#endif
// The scalar kernel's, and Simd128's, which decodes the scalar way.
constexpr ConversionKernel kScalar{};

}  // namespace

Kernel KernelInUse() {
  int k = in_use.load(std::memory_order_relaxed);
  if (k >= 0) return static_cast<Kernel>(k);
  const Here& here = Found();
  // A kernel chosen meanwhile by another thread stays.
  in_use.compare_exchange_strong(k, static_cast<int>(here.kernels[here.count - 1]), std::memory_order_relaxed);
  return static_cast<Kernel>(in_use.load(std::memory_order_relaxed));
}

const ConversionKernel& ConversionKernelInUse() {
  switch (KernelInUse()) {
#if QUILLAMOR_X86_KERNELS
    case Kernel::Sse2: return kSse2;
    case Kernel::Avx2:
    case Kernel::Avx512: return kAvx2;
#endif
    default: return kScalar;
  }
}

std::span<const Kernel> KernelsHere() { return {Found().kernels, Found().count}; }

const char* KernelName(Kernel kernel) {
  switch (kernel) {
    case Kernel::Sse2: return "sse2";
    case Kernel::Avx2: return "avx2";
    case Kernel::Avx512: return "avx512";
    case Kernel::Simd128: return "simd128";
    case Kernel::Scalar: break;
  }
  return "scalar";
}

bool UseKernel(Kernel kernel) {
  if (!Found().Has(kernel)) return false;
  in_use.store(static_cast<int>(kernel), std::memory_order_relaxed);
  return true;
}

bool UseKernelNamed(std::string_view name) {
  for (const Kernel k : KernelsHere()) {
    if (name == KernelName(k)) return UseKernel(k);
  }
  return false;
}

ScopedKernel::ScopedKernel(Kernel kernel) : before_(KernelInUse()) { UseKernel(kernel); }

ScopedKernel::~ScopedKernel() { UseKernel(before_); }

}  // namespace convert
