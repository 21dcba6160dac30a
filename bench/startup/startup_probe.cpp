// Start-up measurements and window helpers, run under Wine beside the programs they look at.
//
//   startup_probe.exe measure <repeats> <exe> <exe> ...
//       starts each program in turn, <repeats> times, and times each start from just before
//       CreateProcess to the first visible top-level window of the new process; the process is
//       then ended. Prints each program's median and, for two or more, the first's ratio to the
//       second's.
//   startup_probe.exe wait <window class> <timeout ms>
//       waits for a visible top-level window of that class and prints its screen rectangle as
//       "left top width height" and its client area as "left top width height".
//   startup_probe.exe close <window class>
//       posts WM_CLOSE to every top-level window of that class.
//   startup_probe.exe type <window class> <left> <top> <text>
//       sets the text of the control whose top-left corner lies at <left>,<top> in the client
//       area of that window (WM_SETTEXT).
//   startup_probe.exe click <window class> <left> <top>
//       clicks the button at that position and returns once its command has run (BM_CLICK).
#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "NowMs.h"
#include "WindowSearch.h"

namespace {

// The first visible top-level window of the process `pid` (0: of any) and the class `cls`
// (nullptr: of any), or null.
HWND FindWindowOf(DWORD pid, const char* cls) {
  const std::vector<HWND> windows = window_search::TopLevelWindows(pid, cls, true);
  return windows.empty() ? nullptr : windows.front();
}

// Milliseconds from CreateProcess to the first visible window, or a negative value on failure.
double TimeOneStart(const std::string& exe) {
  std::string folder = exe.substr(0, exe.find_last_of("\\/") + 1);
  std::string commandLine = "\"" + exe + "\"";
  STARTUPINFOA si{};
  si.cb = sizeof si;
  PROCESS_INFORMATION pi{};
  const double start = NowMs();
  if (!CreateProcessA(exe.c_str(), commandLine.data(), nullptr, nullptr, FALSE, 0, nullptr,
                      folder.empty() ? nullptr : folder.c_str(), &si, &pi)) {
    std::fprintf(stderr, "cannot start %s (error %lu)\n", exe.c_str(), GetLastError());
    return -1;
  }
  double elapsed = -1;
  while (NowMs() - start < 20000) {
    if (FindWindowOf(pi.dwProcessId, nullptr)) {
      elapsed = NowMs() - start;
      break;
    }
    if (WaitForSingleObject(pi.hProcess, 0) == WAIT_OBJECT_0) break;
    Sleep(1);
  }
  TerminateProcess(pi.hProcess, 0);
  WaitForSingleObject(pi.hProcess, 10000);
  CloseHandle(pi.hThread);
  CloseHandle(pi.hProcess);
  return elapsed;
}

double Median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  const std::size_t n = v.size();
  return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

const char* BaseName(const std::string& path) {
  const std::size_t at = path.find_last_of("\\/");
  return path.c_str() + (at == std::string::npos ? 0 : at + 1);
}

int Measure(int repeats, const std::vector<std::string>& programs) {
  std::vector<std::vector<double>> times(programs.size());
  for (std::size_t i = 0; i < programs.size(); ++i) TimeOneStart(programs[i]);  // warm the caches once
  for (int r = 0; r < repeats; ++r) {
    for (std::size_t i = 0; i < programs.size(); ++i) {  // interleaved, so drift hits all alike
      const double t = TimeOneStart(programs[i]);
      if (t < 0) {
        std::fprintf(stderr, "%s showed no window\n", programs[i].c_str());
        return 1;
      }
      times[i].push_back(t);
    }
  }
  std::vector<double> medians;
  for (std::size_t i = 0; i < programs.size(); ++i) {
    medians.push_back(Median(times[i]));
    const auto [lo, hi] = std::minmax_element(times[i].begin(), times[i].end());
    std::printf("%-28s median %8.1f ms   min %8.1f   max %8.1f   (%d starts)\n", BaseName(programs[i]), medians.back(),
                *lo, *hi, repeats);
  }
  if (medians.size() >= 2 && medians[1] > 0)
    std::printf("ratio %s / %s: %.2f\n", BaseName(programs[0]), BaseName(programs[1]), medians[0] / medians[1]);
  return 0;
}

int Wait(const char* cls, int timeoutMs) {
  const double start = NowMs();
  HWND window = nullptr;
  while (!(window = FindWindowOf(0, cls))) {
    if (NowMs() - start > timeoutMs) {
      std::fprintf(stderr, "no visible window of class %s after %d ms\n", cls, timeoutMs);
      return 1;
    }
    Sleep(20);
  }
  RECT r{}, c{};
  GetWindowRect(window, &r);
  GetClientRect(window, &c);
  POINT origin{0, 0};
  ClientToScreen(window, &origin);
  std::printf("%ld %ld %ld %ld\n%ld %ld %ld %ld\n", r.left, r.top, r.right - r.left, r.bottom - r.top, origin.x, origin.y,
              c.right, c.bottom);
  return 0;
}

// The control at `left`,`top` of the window of class `cls`, or null.
HWND ControlAt(const char* cls, const char* left, const char* top) {
  const HWND window = FindWindowOf(0, cls);
  return window ? window_search::ChildAt(window, std::atoi(left), std::atoi(top)) : nullptr;
}

int Usage() {
  std::fprintf(stderr,
               "usage: startup_probe measure <repeats> <exe>...\n"
               "       startup_probe wait <window class> <timeout ms>\n"
               "       startup_probe close <window class>\n"
               "       startup_probe type <window class> <left> <top> <text>\n"
               "       startup_probe click <window class> <left> <top>\n");
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) return Usage();
  const std::string command = argv[1];
  if (command == "measure" && argc >= 4) {
    return Measure(std::max(1, std::atoi(argv[2])), std::vector<std::string>(argv + 3, argv + argc));
  }
  if (command == "wait" && argc == 4) return Wait(argv[2], std::atoi(argv[3]));
  if (command == "close" && argc == 3) {
    for (HWND window : window_search::TopLevelWindows(0, argv[2], false)) PostMessageA(window, WM_CLOSE, 0, 0);
    return 0;
  }
  if ((command == "type" && argc == 6) || (command == "click" && argc == 5)) {
    const HWND control = ControlAt(argv[2], argv[3], argv[4]);
    if (!control) {
      std::fprintf(stderr, "no control at %s,%s\n", argv[3], argv[4]);
      return 1;
    }
    if (command == "type") {
      SendMessageA(control, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(argv[5]));
    } else {
      SendMessageA(control, BM_CLICK, 0, 0);
    }
    return 0;
  }
  return Usage();
}
