// The name of a program's single-instance mutex, worked out from the executable's own path.
// Pure: no Win32.
#pragma once

#include <string_view>

#include "AnsiString.h"
#include "PathText.h"

namespace vcl {

// The file-name part of the path, extension included: everything after the last "\" or ":",
// the path scanned as code page 932 text. Used unchanged: no prefix, no change of case.
inline AnsiString InstanceMutexName(std::string_view executablePath) { return ExtractFileName(executablePath); }

}  // namespace vcl
