/*
 * Guards the application's run with a named mutex taken from the executable's file name, and marks
 * start-up phases as the guard and the window are set up.
 */
#include "Startup.h"

#include <windows.h>

#include "InstanceName.h"
#include "StartupPhases.h"

namespace app {

int Run(void (*createMainForm)()) {
  const vcl::AnsiString name = vcl::InstanceMutexName(vcl::Application->ExeName());

  if (OpenMutexA(MUTEX_ALL_ACCESS, FALSE, name.c_str())) return 0;  // another copy runs
  const HANDLE mutex = CreateMutexA(nullptr, TRUE, name.c_str());
  vcl::phases::Mark("instance guard");

  try {
    vcl::Application->Initialize();
    vcl::Application->SetTitle("Tessavin");
    vcl::phases::Mark("application window");
    createMainForm();
    vcl::Application->Run();
  } catch (vcl::Exception& e) {
    vcl::Application->ShowException(e);
  }
  // Reached once the message loop has ended or a vcl::Exception has been shown.
  ReleaseMutex(mutex);
  return 0;
}

}  // namespace app
