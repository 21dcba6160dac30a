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
// The AVX-512 kernel is built for x86-64 outside Windows. Its own code reads the tables by token
// key (QuickTables::pair_entries), which the Windows codec does not have.
#if QUILLAMOR_VECTOR_KERNELS && !defined(_WIN32)
#define QUILLAMOR_AVX512_KERNEL 1
#else
#define QUILLAMOR_AVX512_KERNEL 0
#endif

enum class Kernel {
  Scalar,  // plain C++
  Sse2,    // 16 bytes at a time: every x86-64 processor
  Avx2,    // 32 bytes at a time, with byte shuffles, where the processor has AVX2 and BMI1
  // 64 bytes at a time, with compression and gathers, where the processor has AVX-512 with its
  // byte instructions (BW, VBMI, VBMI2): its own code for quill's runs of lines, the AVX2 code
  // everywhere else.
  Avx512,
};

// Whether `kernel` runs the AVX2 code (the AVX-512 kernel does, where it has none of its own).
constexpr bool RunsAvx2(Kernel kernel) { return kernel == Kernel::Avx2 || kernel == Kernel::Avx512; }

// The fastest kernel this processor runs, found once, at first use.
Kernel BestKernel();

// The kernels this processor runs, the scalar one first (for tests and benchmarks that compare
// them).
std::span<const Kernel> KernelsHere();

// "scalar", "sse2", "avx2" or "avx512".
const char* KernelName(Kernel kernel);

// The kernel named `name` when this processor runs it: false otherwise.
bool KernelNamed(std::string_view name, Kernel& kernel);

}  // namespace convert
