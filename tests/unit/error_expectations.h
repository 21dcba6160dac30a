// Shared expectation for the conversion error: the text handed to the number conversion.
#pragma once

#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "SysUtils.h"

// The message of the conversion error for the text "0x" + piece.
inline std::string NotAnInteger(const std::string& piece) {
  return "'0x" + piece + "' は整数ではありません";
}

// Runs `f` and returns the message of the EConvertError it raised, or nothing.
template <class F>
std::optional<std::string> ConvertErrorOf(F&& f) {
  try {
    f();
  } catch (const vcl::EConvertError& e) {
    return e.Message();
  }
  return std::nullopt;
}
