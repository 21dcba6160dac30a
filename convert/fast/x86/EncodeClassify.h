// The classification of the encoding kernels, written once for SSE2 and AVX2: two blocks of 32
// bytes of UTF-8 into the masks of EncodePlan.h, their code points, keys and steps into its slots,
// a register of `Ops::V` at a time. `Ops` is a kernel's set of operations on its registers (all of
// them static and QUILLAMOR_ENCODE_INLINE):
//   V                              the register type, 16 or 32 bytes
//   Load(p), Store(p, x)           unaligned, of the register's size
//   Set1(c), Zero()                every byte c, every byte 0
//   And, Or, AndNot(a, b)          bitwise; AndNot is ~a & b
//   Add, Sub, Equal, Greater, Min  bytewise: wrapping add and subtract, compare equal (0xFF where
//                                  equal), compare signed greater, unsigned minimum
//   Left<k>(x), Right<k>(x)        each 16-bit lane shifted by k bits
//   Mask(x)                        the high bit of every byte, byte i as bit i
//   Select(m, a, b)                each byte of b where m has it 0xFF, else of a
//   StorePairs(at, low, high)      low[i] and high[i] side by side, for every i in order, at `at`
//   ByteMask(bits)                 0xFF at byte i where bit i of `bits` is set, else 0
// Each kernel's file (EncodeSse2.cpp, EncodeAvx2.cpp) includes this header once, after defining
// QUILLAMOR_ENCODE_TARGET as the target attribute of its instructions, which every function here
// takes; they lie in an unnamed namespace, so that each file has its own, compiled for its own.
#pragma once

#ifndef QUILLAMOR_ENCODE_TARGET
#error "QUILLAMOR_ENCODE_TARGET must name the kernel's instructions before EncodeClassify.h"
#endif

// The attributes of the classification's functions and of the operations: the kernel's
// instructions, always inlined.
#define QUILLAMOR_ENCODE_INLINE QUILLAMOR_ENCODE_TARGET __attribute__((always_inline)) inline

#include <cstdint>

#include "fast/x86/EncodePlan.h"

namespace convert::x86 {

namespace {

// The two bytes of the code point of a character at each byte, from the byte and the two after
// it, where `leads2` (two bytes) or `leads` (three) is set, 0 elsewhere, and the half-width
// katakana's leads. Of three bytes, `high` holds the lead's low four bits and the upper four of
// the first continuation's six, `low` the rest; of two, `high` the lead's upper three of five.
template <class Ops, class V = typename Ops::V>
QUILLAMOR_ENCODE_INLINE void CodePoints(V b0, V b1, V b2, V leads2, V leads, V& high, V& low, V& half_width) {
  const V six = Ops::Set1(0x3F);
  const V top2 = Ops::Set1(static_cast<char>(0xC0));
  high = Ops::Or(Ops::And(Ops::Or(Ops::And(Ops::template Left<4>(b0), Ops::Set1(static_cast<char>(0xF0))),
                                  Ops::And(Ops::template Right<2>(b1), Ops::Set1(0x0F))),
                          leads),
                 Ops::And(Ops::And(Ops::template Right<2>(b0), Ops::Set1(0x07)), leads2));
  low = Ops::Or(Ops::And(Ops::Or(Ops::And(Ops::template Left<6>(b1), top2), Ops::And(b2, six)), leads),
                Ops::And(Ops::Or(Ops::And(Ops::template Left<6>(b0), top2), Ops::And(b1, six)), leads2));
  // FF61-FF9F: the high byte FF and the low one 61-9F.
  const V from_first = Ops::Sub(low, Ops::Set1(0x61));
  const V in_range = Ops::Equal(Ops::Min(from_first, Ops::Set1(0x9F - 0x61)), from_first);
  half_width = Ops::And(Ops::And(Ops::Equal(high, Ops::Set1(static_cast<char>(0xFF))), in_range), leads);
}

// The steps of the characters at each byte but for the line endings' tokens before them: four
// digits and a blank for the characters of two and three bytes but the half-width katakana, two
// digits and a blank for those and ASCII; with `kLines`, the endings' own lengths (LF; CR, of
// CR LF). `leads` are those of both lengths.
template <class Ops, bool kLines, class V = typename Ops::V>
QUILLAMOR_ENCODE_INLINE V Steps(V leads, V half_width, V lf, V cr) {
  V steps = Ops::Add(Ops::Set1(kTwoStep), Ops::And(Ops::AndNot(half_width, leads), Ops::Set1(kFourStep - kTwoStep)));
  if constexpr (kLines) {
    steps = Ops::Sub(steps, Ops::And(lf, Ops::Set1(kTwoStep - kLfStep)));
    steps = Ops::Sub(steps, Ops::And(cr, Ops::Set1(kTwoStep - kCrLfStep)));
  }
  return steps;
}

// Classifies the register of bytes at `p`, the part of two blocks from byte `at` on: their masks
// into `m`, their code points and keys into `slots`; returns their steps but for the line
// endings' tokens.
template <class Ops, bool kLines, class V = typename Ops::V>
QUILLAMOR_ENCODE_INLINE V ClassifyBytes(const unsigned char* p, unsigned at, ByteClasses& m, Slots& slots) {
  constexpr std::uint64_t kBytes = (std::uint64_t{1} << sizeof(V)) - 1;
  const V v = Ops::Load(p);
  const V v1 = Ops::Load(p + 1);
  m.ascii |= (~Ops::Mask(v) & kBytes) << at;
  // Signed, 80-BF are the bytes below C0 among the negative ones.
  m.cont |= Ops::Mask(Ops::Greater(Ops::Set1(static_cast<char>(0xC0)), v)) << at;
  const V lead3 = Ops::Equal(Ops::And(v, Ops::Set1(static_cast<char>(0xF0))), Ops::Set1(static_cast<char>(0xE0)));
  m.lead3 |= Ops::Mask(lead3) << at;
  // C0-DF but C0 and C1, which start overlong forms.
  const V lead2 =
      Ops::AndNot(Ops::Equal(Ops::And(v, Ops::Set1(static_cast<char>(0xFE))), Ops::Set1(static_cast<char>(0xC0))),
                  Ops::Equal(Ops::And(v, Ops::Set1(static_cast<char>(0xE0))), Ops::Set1(static_cast<char>(0xC0))));
  m.lead2 |= Ops::Mask(lead2) << at;
  m.overlong |= Ops::Mask(Ops::And(Ops::Equal(v, Ops::Set1(static_cast<char>(0xE0))),
                                   Ops::Equal(Ops::Min(v1, Ops::Set1(static_cast<char>(0x9F))), v1)))
                << at;
  m.zero |= Ops::Mask(Ops::Equal(v, Ops::Zero())) << at;
  const V lf = Ops::Equal(v, Ops::Set1('\n'));
  const V cr = Ops::Equal(v, Ops::Set1('\r'));
  m.lf |= Ops::Mask(lf) << at;
  m.cr |= Ops::Mask(cr) << at;
  V high, low, half_width;
  CodePoints<Ops>(v, v1, Ops::Load(p + 2), lead2, lead3, high, low, half_width);
  Ops::StorePairs(slots.points + at, low, high);
  Ops::Store(slots.keys + at, Ops::Select(half_width, v, Ops::Set1(static_cast<char>(kHalfWidthKey))));
  return Steps<Ops, kLines>(Ops::Or(lead2, lead3), half_width, lf, cr);
}

// The masks of the four bytes after two blocks, from the register of bytes that ends with them.
template <class Ops, class V = typename Ops::V>
QUILLAMOR_ENCODE_INLINE void After(const unsigned char* p, ByteClasses& m) {
  const V v = Ops::Load(p + 2 * kBlock + 4 - sizeof(V));
  m.cont_after = Ops::Mask(Ops::Greater(Ops::Set1(static_cast<char>(0xC0)), v)) >> (sizeof(V) - 4);
  m.lf_after = Ops::Mask(Ops::Equal(v, Ops::Set1('\n'))) >> (sizeof(V) - 4);
  m.cr_after = Ops::Mask(Ops::Equal(v, Ops::Set1('\r'))) >> (sizeof(V) - 4);
}

// Classifying two blocks: their bytes into `slots`, and the plan of their characters, whose steps
// (with kLines, one less before a line ending) go into `slots` too.
template <class Ops>
struct ClassifiedBlocks : SlotBlocks<ClassifiedBlocks<Ops>> {
  using V = typename Ops::V;
  static constexpr unsigned kWidth = sizeof(V);
  static constexpr std::uint64_t kBytes = (std::uint64_t{1} << kWidth) - 1;  // one bit a byte of V
  template <bool kLines>
  QUILLAMOR_ENCODE_TARGET static Plan Classify(const unsigned char* p, std::uint64_t carry, Slots& slots) {
    ByteClasses m{};
    V steps[2 * kBlock / kWidth];
    for (unsigned at = 0; at < 2 * kBlock; at += kWidth) {
      steps[at / kWidth] = ClassifyBytes<Ops, kLines>(p + at, at, m, slots);
    }
    After<Ops>(p, m);
    const Plan plan = PlanBlocks<kLines>(m, carry);
    for (unsigned at = 0; at < 2 * kBlock; at += kWidth) {
      V s = steps[at / kWidth];
      if constexpr (kLines) {
        s = Ops::Add(s, Ops::ByteMask(static_cast<unsigned>(plan.ends_follow >> at & kBytes)));
      }
      Ops::Store(slots.steps + at, s);
    }
    return plan;
  }
};

}  // namespace

}  // namespace convert::x86
