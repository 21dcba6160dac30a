// The text of the application's error box. Pure: no Win32, so it is tested natively.
#pragma once

#include <string_view>

#include "AnsiString.h"

namespace vcl {

// The exception's message followed by a full stop when the message is not empty and its last
// byte sorts after "." (as an unsigned byte; every double-byte character's second byte does).
inline AnsiString ErrorBoxText(std::string_view message) {
  AnsiString text(message);
  if (!text.empty() && static_cast<unsigned char>(text.back()) > static_cast<unsigned char>('.')) text += '.';
  return text;
}

}  // namespace vcl
