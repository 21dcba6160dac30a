// Bit masks of 64 bytes, one bit a byte (bit i for byte i), as the x86-64 kernels read their
// input in blocks of 64 bytes.
#pragma once

#include <cstddef>
#include <cstdint>

namespace convert::x86 {

// The mask of the first `n` bytes of a block: all 64 bits from 64 on.
inline std::uint64_t ValidBits(std::size_t n) { return n >= 64 ? ~std::uint64_t{0} : (std::uint64_t{1} << n) - 1; }

// The funnel shift of the 128-bit mask `high`:`low` right by `s` (1 to 63): bit i of the result
// is the bit of the byte `s` places after byte i, which lies in the next block (`high`) near the
// end of this one (`low`).
inline std::uint64_t FunnelShift(std::uint64_t low, std::uint64_t high, unsigned s) {
  return low >> s | high << (64 - s);
}

}  // namespace convert::x86
