// The kernels of the fast path: the instruction sets its inner loops run in, and the one place
// that picks them. Every kernel gives the same bytes, positions and errors on every input; the
// scalar one is plain C++, runs on every processor and is the reference that the vector ones are
// tested against. A vector kernel is a table of functions (two: the conversion's and the fast
// path's), each of which converts what it can from the start of its input and reports how far it
// got; the scalar code carries on from there.
//
// The kernel in use is picked once, at first use: the fastest one this processor runs. A test,
// a fuzz target, a benchmark or quill (through QUILLAMOR_KERNEL) may choose another with
// UseKernel before converting. This file, Kernels.cpp (which picks the kernel) and
// KernelsFastPath.cpp (the fast path's table) are the only code that tests for an instruction set.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>

#include "Conversion.h"
#include "fast/FastPath.h"

namespace convert {

enum class Kernel {
  Scalar,  // plain C++
  Sse2,    // 16 bytes at a time: every x86-64 processor
  Avx2,    // 32 bytes at a time, with byte shuffles, where the processor has AVX2 and BMI1
  // 64 bytes a register, where the processor has AVX-512 (F, BW, VL, VBMI, VBMI2) and BMI2: quill's
  // runs of lines gather their texts 16 at a time and compress them into the output; the rest is
  // AVX2's.
  Avx512,
  // WebAssembly's 128-bit SIMD (the page's module): SSE2's encoding, compiled through emscripten's
  // SSE2 headers, which map each SSE2 operation to a WebAssembly one; decoding is scalar there,
  // since SSE2's decoding ran slower than the scalar code in WebAssembly.
  Simd128,
};

// The function of a kernel for the conversion (ConvertCodeList). Null for the scalar kernel.
struct ConversionKernel {
  // Decodes the tokens of [p, end), a trimmed list that starts with its first token and ends
  // with its last, into code page 932 bytes: the byte of every two-digit token, the pair of every
  // four-digit one (JIS and FANUC pairs rewritten into Shift-JIS). Returns the end of what it
  // wrote, or null, for the scalar code to take the whole list, when a token is not two or four
  // hexadecimal digits followed by a single blank, or a byte would be zero. Reads nothing at or
  // beyond `limit` (at least `end`); writes at most 2 * (end - p + 1) / 5 + 1 + kKernelSpill
  // bytes.
  char* (*decode_list_bytes)(ListSystem system, const char* p, const char* end, const char* limit, char* out) = nullptr;
};

// The functions of a kernel for the fast path (FastPath.h), in a table of their own: only the
// programs that run the fast path link them (the window runs the conversion alone). Null for the
// scalar kernel, whose code does all of that work.
struct FastPathKernel {
  // The same as ConversionKernel::decode_list_bytes through `tables`: the packed text of every
  // token, or null when one has none there. Writes at most FastRoom(Direction::Decode, end - p)
  // bytes.
  char* (*decode_list_text)(ListSystem system, const char* p, const char* end, const char* limit,
                            const FastTables& tables, char* out) = nullptr;
  // The whole lines at the start of [p, end), each ended by LF or CR LF, as FastDecodeLines
  // decodes them, up to the first line that is not a regular list whose tokens all have a text:
  // the lines taken, the bytes they took and the bytes written (never `refused`: the scalar code
  // reads the line where it stopped). Reads nothing at or beyond `end`.
  FastRun (*decode_lines_text)(ListSystem system, const char* p, const char* end, const FastTables& tables,
                               char* out) = nullptr;

  // Writes the tokens of the UTF-8 characters from `p` on, each followed by a blank, at
  // `out`, 64 bytes of input a step while at least kEncodeReach bytes are left, and returns where
  // it stopped, at a character's start, with `out` moved past what it wrote. It takes ASCII but
  // the zero byte (LF and CR with tokens of their own), and the characters of two and three bytes
  // (U+0080-U+FFFF) that have a token; it stops before any other byte, and before a step holding
  // a character without a token, or with a two-digit token where four digits were predicted. It
  // writes at most three bytes for each byte of input before its stop, inside FastRoom of the
  // input that is left. `tokens` is the table of tokens of one code system (FastTables::Tokens:
  // Shift-JIS, JIS or FANUC, where a character without a token there has 0) of tables whose
  // half-width katakana have two-digit tokens (FastTables::short_half_width).
  const unsigned char* (*encode_text)(const unsigned char* p, const unsigned char* end, const std::uint32_t* tokens,
                                      char*& out) = nullptr;

  // The same over lines: an LF, or a CR LF, is written as itself in place of the blank after the
  // line's last token (a line without tokens is only its line ending) and counted into `lines`.
  // A CR without its LF stops it. `p` must not be at a line ending; where it stops at one, the
  // blank of the line's last token stands written, as the scalar code writes it.
  const unsigned char* (*encode_lines)(const unsigned char* p, const unsigned char* end, const std::uint32_t* tokens,
                                       char*& out, std::size_t& lines) = nullptr;
};

// The output room that a vector kernel needs beyond the bytes it keeps: it stores whole vector
// registers, whose last bytes the next store overwrites.
inline constexpr std::size_t kKernelSpill = 16;

// The bytes a vector encoding step reads: 64 bytes, the two bytes that the last character may end
// in, and the CR LF after it that decides whether the character's blank is written.
inline constexpr std::ptrdiff_t kEncodeReach = 64 + 4;

// The kernel in use, and its functions.
Kernel KernelInUse();
const ConversionKernel& ConversionKernelInUse();
const FastPathKernel& FastPathKernelInUse();

// The kernels this processor runs, the scalar one first.
std::span<const Kernel> KernelsHere();

// "scalar", "sse2", "avx2", "avx512" or "simd128".
const char* KernelName(Kernel kernel);

// Makes `kernel` the kernel in use, for every conversion after the call (tests, benchmarks and
// quill call it before converting, never while another thread converts). Returns false, changing
// nothing, when this processor does not run it.
bool UseKernel(Kernel kernel);

// The same by name (KernelName).
bool UseKernelNamed(std::string_view name);

// Makes `kernel` the kernel in use while the object lives (for tests that compare kernels).
class ScopedKernel {
 public:
  explicit ScopedKernel(Kernel kernel);
  ~ScopedKernel();
  ScopedKernel(const ScopedKernel&) = delete;
  ScopedKernel& operator=(const ScopedKernel&) = delete;

 private:
  Kernel before_;
};

// Calls `f()` with `kernel` in use and returns what it returns (`kernel` one this processor runs).
template <class F>
decltype(auto) WithKernel(Kernel kernel, F&& f) {
  ScopedKernel use(kernel);
  return f();
}

}  // namespace convert
