/*
 * Reads and writes integer settings in one INI file through the Windows profile functions,
 * remembering whether any write was tried so that the destructor flushes the system's cached copy
 * only then.
 */
#include "IniFiles.h"

#include <windows.h>

#include <string>

#include "IniValue.h"

namespace vcl {

namespace {
constexpr DWORD kValueBuffer = 2048;
}

TIniFile::TIniFile(std::string_view fileName) : fileName_(fileName.substr(0, fileName.find('\0'))) {}

TIniFile::~TIniFile() {
  // Null section, key and value make the call flush the cache for this file.
  if (written_) WritePrivateProfileStringA(nullptr, nullptr, nullptr, fileName_.c_str());
}

std::int32_t TIniFile::ReadInteger(const char* section, const char* key, std::int32_t defaultValue) const {
  char buffer[kValueBuffer] = {};
  const DWORD length = GetPrivateProfileStringA(section, key, "", buffer, kValueBuffer, fileName_.c_str());
  // The clamp keeps the view inside the buffer even if the reported length is not below its size.
  return IniTextToInt(std::string_view(buffer, length < kValueBuffer ? length : kValueBuffer - 1), defaultValue);
}

void TIniFile::WriteInteger(const char* section, const char* key, std::int32_t value) {
  const std::string text = std::to_string(value);
  // Set before the write, so a refused write is still flushed.
  written_ = true;
  if (!WritePrivateProfileStringA(section, key, text.c_str(), fileName_.c_str()))
    throw EIniFileException(fileName_ + " に書き込めません");
}

}  // namespace vcl
