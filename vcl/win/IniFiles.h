// Settings files: Windows INI text, read and written through the Windows profile functions
// (GetPrivateProfileStringA, WritePrivateProfileStringA), whose format and rules are theirs.
#pragma once

#include <cstdint>
#include <string_view>

#include "SysUtils.h"

namespace vcl {

class TIniFile {
 public:
  // Nothing is read, created or checked yet.
  explicit TIniFile(std::string_view fileName);
  // Flushes the system's cached copy of the file to disk, when a write has been tried.
  ~TIniFile();
  TIniFile(const TIniFile&) = delete;
  TIniFile& operator=(const TIniFile&) = delete;

  const AnsiString& FileName() const { return fileName_; }

  // The key's value read as an integer (IniTextToInt), or `defaultValue` when the file, the
  // section or the key is missing or the value is no integer. Never fails.
  std::int32_t ReadInteger(const char* section, const char* key, std::int32_t defaultValue) const;
  // Stores the value's decimal text under the key; raises EIniFileException naming the file when
  // the write is refused.
  void WriteInteger(const char* section, const char* key, std::int32_t value);

 private:
  AnsiString fileName_;
  bool written_ = false;  // a write has been tried; reading alone leaves nothing to flush
};

}  // namespace vcl
