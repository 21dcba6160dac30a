// The process entry of Quillamor.exe. Reads no command line and no environment.
#include <windows.h>

#include "MainUnit.h"
#include "Startup.h"

int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR, int) {
  return app::Run([] { vcl::Application->CreateForm(&Form1); });
}
