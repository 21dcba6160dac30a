#include "fast/Kernels.h"

#include <atomic>

#if QUILLAMOR_X86_KERNELS
#include "fast/x86/X86Kernels.h"
#endif

namespace convert {

namespace {

constexpr KernelFunctions kScalar{};

#if QUILLAMOR_X86_KERNELS
constexpr KernelFunctions kSse2{Kernel::Sse2,         "sse2",          x86::DecodeListBytesSse2, x86::DecodeListTextSse2,
                                x86::DecodeLinesTextSse2, x86::EncodeTextSse2, x86::EncodeLinesSse2};
constexpr KernelFunctions kAvx2{Kernel::Avx2,         "avx2",          x86::DecodeListBytesAvx2, x86::DecodeListTextAvx2,
                                x86::DecodeLinesTextAvx2, x86::EncodeTextAvx2, x86::EncodeLinesAvx2};
#endif

// The kernels this processor runs, found once: the scalar one, SSE2 (part of x86-64 itself), and
// AVX2 where the processor has it and BMI1's bit instructions (tzcnt, blsr), which its code uses.
struct Here {
  const KernelFunctions* functions[3] = {&kScalar};
  Kernel kernels[3] = {Kernel::Scalar};
  std::size_t count = 1;

  Here() {
#if QUILLAMOR_X86_KERNELS
    Add(kSse2);
    __builtin_cpu_init();
    if (__builtin_cpu_supports("avx2") && __builtin_cpu_supports("bmi")) Add(kAvx2);
#endif
  }
  void Add(const KernelFunctions& f) {
    functions[count] = &f;
    kernels[count++] = f.kernel;
  }
  const KernelFunctions* Find(Kernel kernel) const {
    for (std::size_t i = 0; i < count; ++i) {
      if (kernels[i] == kernel) return functions[i];
    }
    return nullptr;
  }
};

const Here& Found() {
  static const Here here;
  return here;
}

// The kernel in use; null until the first conversion or UseKernel picks one.
std::atomic<const KernelFunctions*> in_use{nullptr};

}  // namespace

const KernelFunctions& ActiveKernel() {
  const KernelFunctions* f = in_use.load(std::memory_order_relaxed);
  if (f) return *f;
  const Here& here = Found();
  const KernelFunctions* best = here.functions[here.count - 1];
  // A kernel chosen meanwhile by another thread stays.
  in_use.compare_exchange_strong(f, best, std::memory_order_relaxed);
  return *in_use.load(std::memory_order_relaxed);
}

std::span<const Kernel> KernelsHere() { return {Found().kernels, Found().count}; }

const char* KernelName(Kernel kernel) {
  switch (kernel) {
    case Kernel::Sse2:
      return "sse2";
    case Kernel::Avx2:
      return "avx2";
    case Kernel::Scalar:
      break;
  }
  return "scalar";
}

bool UseKernel(Kernel kernel) {
  const KernelFunctions* f = Found().Find(kernel);
  if (!f) return false;
  in_use.store(f, std::memory_order_relaxed);
  return true;
}

bool UseKernelNamed(std::string_view name) {
  for (const Kernel k : KernelsHere()) {
    if (name == KernelName(k)) return UseKernel(k);
  }
  return false;
}

KernelInUse::KernelInUse(Kernel kernel) : before_(ActiveKernel().kernel) { UseKernel(kernel); }

KernelInUse::~KernelInUse() { UseKernel(before_); }

}  // namespace convert
