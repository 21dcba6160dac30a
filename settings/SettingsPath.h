// Where the settings file lives. Pure: no Win32, so it is tested natively.
#pragma once

#include <string_view>

#include "AnsiString.h"
#include "PathText.h"

namespace settings {

// The executable's full path with its extension (the text from the last "." that no "\" or ":"
// follows, the path scanned as code page 932 text) replaced by ".INI", or ".INI" appended.
inline vcl::AnsiString SettingsPath(std::string_view executablePath) {
  return vcl::ChangeFileExt(executablePath, ".INI");
}

}  // namespace settings
