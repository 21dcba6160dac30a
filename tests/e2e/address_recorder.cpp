// Stands in for the browser and the mail program while the end-to-end cases run: the shell's
// handlers of http and mailto addresses are pointed at it, so an address the program hands to
// the shell ends up here instead of in a real program of the host. Called as
//   e2e_address_recorder.exe LOG ADDRESS
// it appends ADDRESS and a line end to the file LOG, and ends.
#include <windows.h>

#include <cstdio>
#include <cstdlib>

int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR, int) {
  if (__argc != 3) return 2;
  FILE* log = std::fopen(__argv[1], "ab");
  if (!log) return 1;
  std::fprintf(log, "%s\n", __argv[2]);
  std::fclose(log);
  return 0;
}
