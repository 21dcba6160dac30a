// The program's start-up, shared by Quillamor.exe and the test program whose main form fails.
#pragma once

#include "Forms.h"

namespace app {

// The single-instance guard around the application's run: when a copy of the same executable
// file name is running, returns 0 at once. Otherwise takes the instance mutex and, inside one
// guarded block, initialises the application, sets the title "Tessavin", calls `createMainForm`
// and runs the message loop; an exception of class vcl::Exception is shown in the error box.
// Then releases the mutex and returns 0.
int Run(void (*createMainForm)());

}  // namespace app
