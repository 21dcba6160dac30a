#include "insider.h"

#include <psapi.h>

#include <cstring>
#include <vector>

namespace e2e {
namespace {

constexpr DWORD kThreadTimeoutMs = 8000;

std::string BaseName(const std::string& path) {
  const auto slash = path.find_last_of("\\/:");
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

// Runs `start(parameter)` on a new thread of `process`; true with the thread's exit code.
bool RunRemote(HANDLE process, void* start, void* parameter, DWORD& exit_code, std::string& error) {
  HANDLE thread = CreateRemoteThread(process, nullptr, 0,
                                     reinterpret_cast<LPTHREAD_START_ROUTINE>(start), parameter, 0,
                                     nullptr);
  if (!thread) {
    error = "CreateRemoteThread failed, error " + std::to_string(GetLastError());
    return false;
  }
  const DWORD waited = WaitForSingleObject(thread, kThreadTimeoutMs);
  const bool ok = waited == WAIT_OBJECT_0 && GetExitCodeThread(thread, &exit_code);
  CloseHandle(thread);
  if (!ok) error = "the remote thread did not end in time";
  return ok;
}

}  // namespace

Inspector::Inspector(HANDLE process, std::string dll) : process_(process), dll_(std::move(dll)) {}

Inspector::~Inspector() {
  // The block dies with the process; free it early when the process lives on.
  if (block_) VirtualFreeEx(process_, block_, 0, MEM_RELEASE);
}

bool Inspector::Load(std::string& error) {
  if (dll_.empty()) {
    error = "no inspector DLL was given (--inspector=)";
    return false;
  }
  block_ = VirtualAllocEx(process_, nullptr, sizeof(InspectRequest) + dll_.size() + 1,
                          MEM_COMMIT | MEM_RESERVE, PAGE_READWRITE);
  if (!block_) {
    error = "VirtualAllocEx failed";
    return false;
  }
  // The DLL's path goes behind the request block. LoadLibraryA lies at the same address in the
  // program as here: system DLLs are mapped at the same base in every process.
  char* path_there = static_cast<char*>(block_) + sizeof(InspectRequest);
  if (!WriteProcessMemory(process_, path_there, dll_.c_str(), dll_.size() + 1, nullptr)) {
    error = "WriteProcessMemory failed";
    return false;
  }
  void* load_library =
      reinterpret_cast<void*>(GetProcAddress(GetModuleHandleA("kernel32.dll"), "LoadLibraryA"));
  DWORD loaded = 0;
  if (!RunRemote(process_, load_library, path_there, loaded, error)) return false;
  if (!loaded) {
    error = "LoadLibraryA of the inspector failed in the program's process";
    return false;
  }
  // Where the DLL landed there, and where its entry lies within it: the same offset as in a copy
  // loaded here.
  std::vector<HMODULE> modules(1024);
  DWORD needed = 0;
  if (!EnumProcessModulesEx(process_, modules.data(), static_cast<DWORD>(modules.size() * sizeof(HMODULE)),
                            &needed, LIST_MODULES_ALL)) {
    error = "EnumProcessModulesEx failed";
    return false;
  }
  modules.resize(needed / sizeof(HMODULE));
  const std::string name = BaseName(dll_);
  HMODULE remote = nullptr;
  for (HMODULE m : modules) {
    char module_name[MAX_PATH] = {};
    if (GetModuleBaseNameA(process_, m, module_name, sizeof module_name) &&
        lstrcmpiA(module_name, name.c_str()) == 0)
      remote = m;
  }
  HMODULE local = LoadLibraryExA(dll_.c_str(), nullptr, DONT_RESOLVE_DLL_REFERENCES);
  FARPROC local_entry = local ? GetProcAddress(local, kInspectEntry) : nullptr;
  if (!remote || !local_entry) {
    error = "the inspector's entry was not found";
    return false;
  }
  entry_ = reinterpret_cast<char*>(remote) +
           (reinterpret_cast<char*>(local_entry) - reinterpret_cast<char*>(local));
  return true;
}

bool Inspector::Ask(InspectOp op, HWND window, std::string& reply, std::string& error) {
  if (!entry_ && !Load(error)) return false;
  InspectRequest request{};
  request.op = op;
  request.status = 0xFFFFFFFF;
  request.window = reinterpret_cast<UINT_PTR>(window);
  if (!WriteProcessMemory(process_, block_, &request, sizeof request, nullptr)) {
    error = "WriteProcessMemory failed";
    return false;
  }
  DWORD status = 0;
  if (!RunRemote(process_, entry_, block_, status, error)) return false;
  if (!ReadProcessMemory(process_, block_, &request, sizeof request, nullptr)) {
    error = "ReadProcessMemory failed";
    return false;
  }
  if (request.status != 0) {
    error = "the inspector could not answer, status " + std::to_string(request.status);
    return false;
  }
  request.reply[sizeof request.reply - 1] = '\0';
  reply = request.reply;
  return true;
}

}  // namespace e2e
