/*
 * Scans paths byte by byte as code page 932 and skips the byte that follows each lead byte, so a
 * trail byte equal to a delimiter is never matched.
 */
#include "PathText.h"

namespace vcl {

std::size_t LastDelimiter(std::string_view path, std::string_view delimiters) {
  std::size_t found = kNoPosition;
  for (std::size_t i = 0; i < path.size(); ++i) {
    if (IsCp932LeadByte(path[i])) {
      // A lead byte in the last place steps past the end, and the loop stops there.
      ++i;  // skip the second byte of the character
      continue;
    }
    if (delimiters.find(path[i]) != std::string_view::npos) found = i;
  }
  return found;
}

AnsiString ExtractFileName(std::string_view path) {
  const std::size_t at = LastDelimiter(path, "\\:");
  return AnsiString(at == kNoPosition ? path : path.substr(at + 1));
}

AnsiString ChangeFileExt(std::string_view path, std::string_view extension) {
  const std::size_t at = LastDelimiter(path, ".\\:");
  AnsiString result(at != kNoPosition && path[at] == '.' ? path.substr(0, at) : path);
  result.append(extension);
  return result;
}

}  // namespace vcl
