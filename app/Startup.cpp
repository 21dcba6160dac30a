#include "Startup.h"

#include <windows.h>

#include "InstanceName.h"

namespace app {

int Run(void (*createMainForm)()) {
  const vcl::AnsiString name = vcl::InstanceMutexName(vcl::Application->ExeName());

  if (OpenMutexA(MUTEX_ALL_ACCESS, FALSE, name.c_str())) return 0;  // another copy runs
  const HANDLE mutex = CreateMutexA(nullptr, TRUE, name.c_str());

  try {
    vcl::Application->Initialize();
    vcl::Application->SetTitle("Tessavin");
    createMainForm();
    vcl::Application->Run();
  } catch (vcl::Exception& e) {
    vcl::Application->ShowException(e);
  }
  ReleaseMutex(mutex);
  return 0;
}

}  // namespace app
