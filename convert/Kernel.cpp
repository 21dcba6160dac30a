/*
 * Finds once, in a function-local static, which kernels this processor runs, listed from scalar to
 * fastest; BestKernel takes the last entry, and KernelNamed matches names only among the listed
 * kernels.
 */
#include "Kernel.h"

namespace convert {

namespace {

struct Found {
  Kernel kernels[3] = {Kernel::Scalar};
  std::size_t count = 1;

  Found() {
#if QUILLAMOR_VECTOR_KERNELS
    kernels[count++] = Kernel::Sse2;  // part of x86-64 itself
    // Sets up the processor data that __builtin_cpu_supports reads.
    __builtin_cpu_init();
    // The AVX2 kernels use BMI1's bit instructions too (tzcnt, blsr).
    if (__builtin_cpu_supports("avx2") && __builtin_cpu_supports("bmi")) kernels[count++] = Kernel::Avx2;
#endif
  }
};

const Found& Here() {
  static const Found found;
  return found;
}

}  // namespace

Kernel BestKernel() {
  // Index count - 1 is valid because count starts at 1 with Scalar, so the result is Scalar at
  // worst.
  static const Kernel best = Here().kernels[Here().count - 1];
  return best;
}

std::span<const Kernel> KernelsHere() { return {Here().kernels, Here().count}; }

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

}  // namespace convert

namespace convert {

// On false, `kernel` keeps its old value.
bool KernelNamed(std::string_view name, Kernel& kernel) {
  for (const Kernel k : KernelsHere()) {
    if (name == KernelName(k)) {
      kernel = k;
      return true;
    }
  }
  return false;
}

}  // namespace convert
