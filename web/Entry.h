// What the page's two entry-point files (Module.cpp and Facts.cpp) share: the export marker, the
// page's code-system numbers, the one UTF-8 codec, and the input buffer Module.cpp keeps.
#pragma once

#include <cstddef>
#include <memory>

#include "Conversion.h"
#include "TextCodec.h"

// Marks a function the page calls.
#define QW_EXPORT extern "C" __attribute__((used, visibility("default")))

// The buffer the page writes its input into, at least `size` bytes; valid until the next call.
extern "C" char* qw_input(std::size_t size);

namespace web {

// The page's number for a code system: 0 Shift-JIS, 1 JIS, 2 FANUC (anything else Shift-JIS).
inline convert::ListSystem SystemOf(int system) {
  switch (system) {
    case 1: return convert::ListSystem::Jis;
    case 2: return convert::ListSystem::Fanuc;
    default: return convert::ListSystem::ShiftJis;
  }
}

// The UTF-8 codec every entry point reads and writes the page's text with, made once.
inline codepage::TextCodec& Utf8() {
  static const std::unique_ptr<codepage::TextCodec> codec = codepage::MakeUtf8Codec();
  return *codec;
}

}  // namespace web
