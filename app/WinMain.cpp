// The process entry of Quillamor.exe. Reads no command line and no environment.
#include <windows.h>

#include "MainUnit.h"
#include "Startup.h"
#include "StartupPhases.h"

#ifdef QUILLAMOR_STARTUP_PHASES
namespace {
// The first static initialiser to run: the end of the loader's and the runtime's work.
struct FirstInitialiser {
  FirstInitialiser() { vcl::phases::Mark("static initialisers"); }
};
FirstInitialiser firstInitialiser __attribute__((init_priority(101)));
}  // namespace
#endif

int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR, int) {
  vcl::phases::Mark("WinMain");
  return app::Run([] { vcl::Application->CreateForm(&Form1); });
}
