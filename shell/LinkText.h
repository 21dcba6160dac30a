// The text work of the desktop shortcut: the link file's name and path and the link's working
// directory, worked out from the executable's path. Pure: no Win32. Every search treats the path
// as code page 932 text, so the second byte 5C of a character such as ソ (83 5C) is no "\".
#pragma once

#include <cstddef>
#include <cstring>
#include <string_view>

#include "AnsiString.h"
#include "PathText.h"

namespace shell {

// The size of the link path buffer the shell writes the desktop folder into (MAX_PATH).
inline constexpr std::size_t kLinkPathBuffer = 260;

// The executable's file name with its last extension replaced by ".lnk" (".lnk" appended when
// it has none): C:\Tools\App.exe gives App.lnk, App.old.exe gives App.old.lnk.
inline vcl::AnsiString LinkFileName(std::string_view executablePath) {
  return vcl::ExtractFileName(vcl::ChangeFileExt(executablePath, ".lnk"));
}

// The executable's folder: the text before the last "\" or ":", except that a drive root, or a
// backslash right behind another "\" or ":", keeps its delimiter: C:\Tools\App.exe gives
// C:\Tools, C:\App.exe gives C:\, C:App.exe gives C:. Empty when the path has no delimiter.
inline vcl::AnsiString WorkingDirectory(std::string_view executablePath) {
  // The last delimiter and the start of the character before it, scanning character by
  // character so that a second byte is never taken for a delimiter.
  std::size_t last = vcl::kNoPosition;
  std::size_t beforeLast = vcl::kNoPosition;
  std::size_t previous = vcl::kNoPosition;
  for (std::size_t i = 0; i < executablePath.size();) {
    const char c = executablePath[i];
    const bool doubleByte = vcl::IsCp932LeadByte(c);
    if (!doubleByte && (c == '\\' || c == ':')) {
      last = i;
      beforeLast = previous;
    }
    previous = i;
    i += doubleByte ? 2 : 1;
  }
  if (last == vcl::kNoPosition) return vcl::AnsiString();
  // The character before the backslash is a delimiter only when it is a single byte ("\" or
  // ":"); a double-byte character there never is.
  const bool previousIsDelimiter =
      last > 0 && beforeLast + 1 == last && (executablePath[beforeLast] == '\\' || executablePath[beforeLast] == ':');
  const bool dropDelimiter = executablePath[last] == '\\' && last > 0 && !previousIsDelimiter;
  return vcl::AnsiString(executablePath.substr(0, dropDelimiter ? last : last + 1));
}

// Completes the link path in `buffer` (of `size` bytes), which holds the folder path as the
// shell wrote it, zero-terminated: appends "\" and `linkName` in place behind the folder. False,
// with the buffer left as it was, when the buffer holds no terminating zero or folder, backslash,
// name and terminating zero do not fit into `size` bytes.
inline bool AppendLinkName(char* buffer, std::size_t size, std::string_view linkName) {
  const void* zero = std::memchr(buffer, '\0', size);
  if (!zero) return false;
  const std::size_t folderLength = static_cast<std::size_t>(static_cast<const char*>(zero) - buffer);
  if (size - folderLength < 1 + linkName.size() + 1) return false;
  buffer[folderLength] = '\\';
  std::memcpy(buffer + folderLength + 1, linkName.data(), linkName.size());
  buffer[folderLength + 1 + linkName.size()] = '\0';
  return true;
}

}  // namespace shell
