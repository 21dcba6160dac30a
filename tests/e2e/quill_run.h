// Running quill.exe as a user runs it from a command prompt: in a folder, with its output and
// errors going to files.
#pragma once

#include <windows.h>

#include <string>

namespace e2e {

// The whole content of a file ("" when it cannot be read).
std::string ReadAll(const std::string& path);

struct QuillResult {
  DWORD status = 0;
  std::string out, err;
};

// Runs `exe` with `args` in `folder`, standard output and standard error into out.txt and
// err.txt there, and waits for its end. False when it cannot be started.
bool RunQuill(const std::string& exe, const std::string& folder, const std::string& args, QuillResult& r);

}  // namespace e2e
