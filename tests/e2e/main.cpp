// The end-to-end driver: a Windows program that starts copies of Quillamor.exe and works their
// window from outside. Besides GoogleTest's own flags it takes
//   --quillamor=PATH      the program under test
//   --failing-start=PATH  the same start-up with a main window whose creation fails
//   --inspector=PATH      the inspector DLL loaded into the program to read its menus and fonts
//   --unpacked=FOLDER     a folder where the Windows zip was unpacked (may be given more than
//                         once); the UnpackedZip cases try the programs there, in place
// Paths of the build host ("/...") are turned into Wine's Z: paths.
#include <gtest/gtest.h>

#include <cstring>

#include "driver.h"

int main(int argc, char** argv) {
  ::testing::InitGoogleTest(&argc, argv);
  e2e::Programs& programs = e2e::ProgramsUnderTest();
  for (int i = 1; i < argc; ++i) {
    const char* arg = argv[i];
    auto value = [&](const char* option) -> const char* {
      const std::size_t n = std::strlen(option);
      return std::strncmp(arg, option, n) == 0 ? arg + n : nullptr;
    };
    if (const char* v = value("--quillamor=")) {
      programs.quillamor = e2e::ToWindowsPath(v);
    } else if (const char* v = value("--failing-start=")) {
      programs.failing_start = e2e::ToWindowsPath(v);
    } else if (const char* v = value("--inspector=")) {
      programs.inspector = e2e::ToWindowsPath(v);
    } else if (const char* v = value("--unpacked=")) {
      programs.unpacked.push_back(e2e::ToWindowsPath(v));
    } else {
      std::fprintf(stderr, "unknown argument: %s\n", arg);
      return 2;
    }
  }
  return RUN_ALL_TESTS();
}
