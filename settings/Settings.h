// The settings file beside the executable: the main window's position and the clipboard choice,
// section "Main", keys "Left", "Top" and "Flg".
#pragma once

#include <cstdint>
#include <string_view>

#include "SettingsPath.h"

namespace settings {

struct WindowSettings {
  int left = 10;         // the window's outer left edge, screen pixels
  int top = 10;          // its outer top edge
  std::int32_t flg = 0;  // the clipboard choice
};

// Reads "Left", "Top" and "Flg", in that order, each with its default when it is missing or no
// integer. Never fails and creates no file.
WindowSettings Read(std::string_view path);

// Writes "Top", "Left" and "Flg", in that order, as decimal text, then flushes the file. Raises
// EIniFileException (naming the file) at the first write that is refused; the keys after it are
// not written, and the file is flushed all the same.
void Write(std::string_view path, const WindowSettings& values);

}  // namespace settings
