// The driver's side of the inspector DLL: loads it into a running copy of the program and runs
// its requests on a thread of that process (see insider_protocol.h).
#pragma once

#include <windows.h>

#include <string>

#include "insider_protocol.h"

namespace e2e {

class Inspector {
 public:
  // `process` needs the rights of a handle from CreateProcess; `dll` is the inspector's path.
  Inspector(HANDLE process, std::string dll);
  ~Inspector();
  Inspector(const Inspector&) = delete;
  Inspector& operator=(const Inspector&) = delete;

  // Runs one request about `window`. True with the reply; false with `error` telling why.
  bool Ask(InspectOp op, HWND window, std::string& reply, std::string& error);

 private:
  bool Load(std::string& error);
  HANDLE process_;
  std::string dll_;
  void* block_ = nullptr;  // the request block, in the other process
  void* entry_ = nullptr;  // e2e_inspect, in the other process
};

}  // namespace e2e
