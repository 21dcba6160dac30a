// The instruction sets the quick paths run on. Every kernel gives the same bytes, positions and
// errors on every input; the scalar one is plain C++, runs on every processor, and is the
// reference the vector ones are tested against.
#pragma once

#include <span>
#include <string_view>

namespace convert {

// Built for x86-64 only; elsewhere the scalar kernel is the only one.
#if defined(__x86_64__)
#define QUILLAMOR_VECTOR_KERNELS 1
#else
#define QUILLAMOR_VECTOR_KERNELS 0
#endif

enum class Kernel {
  Scalar,  // plain C++
  Sse2,    // 16 bytes at a time: every x86-64 processor
  Avx2,    // 32 bytes at a time, with byte shuffles, where the processor has AVX2 and BMI1
};

// Whether `kernel` runs the AVX2 code.
constexpr bool RunsAvx2(Kernel kernel) { return kernel == Kernel::Avx2; }

// The fastest kernel this processor runs, found once, at first use.
Kernel BestKernel();

// The kernels this processor runs, the scalar one first (for tests and benchmarks that compare
// them).
std::span<const Kernel> KernelsHere();

// "scalar", "sse2" or "avx2".
const char* KernelName(Kernel kernel);

// The kernel named `name` when this processor runs it: false otherwise.
bool KernelNamed(std::string_view name, Kernel& kernel);

}  // namespace convert
