/*
 * Reads and writes the window settings as integers in the "Main" section of an INI file; the
 * fallbacks Read uses match WindowSettings' defaults.
 */
#include "Settings.h"

#include "IniFiles.h"
#include "StartupPhases.h"

namespace settings {

namespace {
constexpr char kSection[] = "Main";
}

WindowSettings Read(std::string_view path) {
  // Marks the read as the "settings file" startup phase.
  const vcl::phases::Span span("settings file");
  const vcl::TIniFile ini(path);
  WindowSettings values;
  values.left = ini.ReadInteger(kSection, "Left", 10);
  values.top = ini.ReadInteger(kSection, "Top", 10);
  values.flg = ini.ReadInteger(kSection, "Flg", 0);
  return values;
}

void Write(std::string_view path, const WindowSettings& values) {
  vcl::TIniFile ini(path);
  ini.WriteInteger(kSection, "Top", values.top);
  ini.WriteInteger(kSection, "Left", values.left);
  ini.WriteInteger(kSection, "Flg", values.flg);
}

}  // namespace settings
