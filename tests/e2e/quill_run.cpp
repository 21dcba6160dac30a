/*
 * Runs quill.exe as a command prompt would, in the given folder with its output and errors sent to
 * out.txt and err.txt there, then reads both files back into a QuillResult with the exit code.
 */
#include "quill_run.h"

#include <fstream>
#include <iterator>

namespace e2e {

std::string ReadAll(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

bool RunQuill(const std::string& exe, const std::string& folder, const std::string& args, QuillResult& r) {
  // Inheritable handles, and CreateProcessA is told to inherit them, so the child writes straight
  // into both files.
  SECURITY_ATTRIBUTES inherit{sizeof inherit, nullptr, TRUE};
  const std::string out_path = folder + "\\out.txt", err_path = folder + "\\err.txt";
  HANDLE out = CreateFileA(out_path.c_str(), GENERIC_WRITE, 0, &inherit, CREATE_ALWAYS, 0, nullptr);
  HANDLE err = CreateFileA(err_path.c_str(), GENERIC_WRITE, 0, &inherit, CREATE_ALWAYS, 0, nullptr);
  if (out == INVALID_HANDLE_VALUE || err == INVALID_HANDLE_VALUE) return false;
  STARTUPINFOA si{};
  si.cb = sizeof si;
  si.dwFlags = STARTF_USESTDHANDLES;
  si.hStdInput = GetStdHandle(STD_INPUT_HANDLE);
  si.hStdOutput = out;
  si.hStdError = err;
  PROCESS_INFORMATION pi{};
  // The quotes keep an exe path holding blanks as one argument.
  std::string command = "\"" + exe + "\" " + args;
  const BOOL started = CreateProcessA(nullptr, command.data(), nullptr, nullptr, TRUE, 0, nullptr,
                                      folder.c_str(), &si, &pi);
  // The child keeps its own inherited copies, so ours can be closed once it has started.
  CloseHandle(out);
  CloseHandle(err);
  if (!started) return false;
  // Waits at most a minute; a quill still running then reports STILL_ACTIVE as its status.
  WaitForSingleObject(pi.hProcess, 60000);
  GetExitCodeProcess(pi.hProcess, &r.status);
  CloseHandle(pi.hThread);
  CloseHandle(pi.hProcess);
  r.out = ReadAll(out_path);
  r.err = ReadAll(err_path);
  return true;
}

}  // namespace e2e
