// Start-up measurements and window helpers, run under Wine beside the programs they look at.
//
//   startup_probe.exe measure <repeats> <exe> <exe> ...
//       starts each program in turn, <repeats> times, and times each start from just before
//       CreateProcess to the first visible top-level window of the new process; the process is
//       then ended. Prints each program's median and, for two or more, each other program's
//       ratio to the second's (the baseline).
//   startup_probe.exe phases <repeats> <exe> <exe> ...
//       the same starts, each program given the write end of a pipe as its standard output, where
//       a build with QUILLAMOR_STARTUP_PHASES reports the time stamps of its start-up's phases
//       (vcl/win/StartupPhases.h). Prints, for each program that reports, the median of each
//       phase (from the mark before it) and of each mark's time from just before CreateProcess,
//       and the medians of the spans; then the medians and ratios as "measure" does.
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

struct Span {
  std::string name;
  double ms = 0;
  int times = 0;
};

// One start of a program.
struct Start {
  double visibleMs = -1;                               // CreateProcess to the first visible window; < 0: none
  std::vector<std::pair<std::string, double>> marks;  // ms from just before CreateProcess
  std::vector<Span> spans;
};

std::vector<std::string> SplitTabs(const std::string& line) {
  std::vector<std::string> fields;
  std::size_t from = 0;
  for (std::size_t at; (at = line.find('\t', from)) != std::string::npos; from = at + 1)
    fields.push_back(line.substr(from, at - from));
  fields.push_back(line.substr(from));
  return fields;
}

// Reads the phase report from `pipe` until its "end" line, the writer's end or `timeoutMs`; the
// counter values are turned into milliseconds from `startCounts`.
void ReadPhases(HANDLE pipe, long long startCounts, int timeoutMs, Start& start) {
  std::string text;
  const double begin = NowMs();
  while (text.find("end\n") == std::string::npos && NowMs() - begin < timeoutMs) {
    DWORD available = 0;
    if (!PeekNamedPipe(pipe, nullptr, 0, nullptr, &available, nullptr)) break;  // the writer is gone
    if (available == 0) {
      Sleep(1);
      continue;
    }
    char buffer[4096];
    DWORD got = 0;
    if (!ReadFile(pipe, buffer, std::min<DWORD>(available, sizeof buffer), &got, nullptr) || got == 0) break;
    text.append(buffer, got);
  }
  double countsPerMs = 0;
  std::size_t from = 0;
  for (std::size_t at; (at = text.find('\n', from)) != std::string::npos; from = at + 1) {
    const std::vector<std::string> f = SplitTabs(text.substr(from, at - from));
    if (f[0] == "freq" && f.size() == 2) countsPerMs = std::atof(f[1].c_str()) / 1000.0;
    if (countsPerMs <= 0) continue;
    if (f[0] == "mark" && f.size() == 3)
      start.marks.emplace_back(f[1], (std::atoll(f[2].c_str()) - startCounts) / countsPerMs);
    if (f[0] == "span" && f.size() == 4)
      start.spans.push_back({f[1], std::atoll(f[2].c_str()) / countsPerMs, std::atoi(f[3].c_str())});
  }
}

long long Counter() {
  LARGE_INTEGER t;
  QueryPerformanceCounter(&t);
  return t.QuadPart;
}

// Starts `exe` in its own folder and times it to its first visible window; with `phases`, its
// standard output is a pipe whose phase report is read before the process is ended.
Start OneStart(const std::string& exe, bool phases) {
  Start result;
  std::string folder = exe.substr(0, exe.find_last_of("\\/") + 1);
  std::string commandLine = "\"" + exe + "\"";
  STARTUPINFOA si{};
  si.cb = sizeof si;
  HANDLE readEnd = nullptr, writeEnd = nullptr;
  if (phases) {
    SECURITY_ATTRIBUTES inherit{sizeof inherit, nullptr, TRUE};
    if (!CreatePipe(&readEnd, &writeEnd, &inherit, 1 << 16)) {
      std::fprintf(stderr, "cannot make a pipe (error %lu)\n", GetLastError());
      return result;
    }
    SetHandleInformation(readEnd, HANDLE_FLAG_INHERIT, 0);
    si.dwFlags = STARTF_USESTDHANDLES;
    si.hStdOutput = writeEnd;
  }
  PROCESS_INFORMATION pi{};
  const long long startCounts = Counter();
  const double start = NowMs();
  if (!CreateProcessA(exe.c_str(), commandLine.data(), nullptr, nullptr, phases ? TRUE : FALSE, 0, nullptr,
                      folder.empty() ? nullptr : folder.c_str(), &si, &pi)) {
    std::fprintf(stderr, "cannot start %s (error %lu)\n", exe.c_str(), GetLastError());
    if (phases) {
      CloseHandle(readEnd);
      CloseHandle(writeEnd);
    }
    return result;
  }
  if (phases) CloseHandle(writeEnd);
  while (NowMs() - start < 20000) {
    if (FindWindowOf(pi.dwProcessId, nullptr)) {
      result.visibleMs = NowMs() - start;
      break;
    }
    if (WaitForSingleObject(pi.hProcess, 0) == WAIT_OBJECT_0) break;
    Sleep(1);
  }
  if (phases) {
    if (result.visibleMs >= 0) ReadPhases(readEnd, startCounts, 3000, result);
    CloseHandle(readEnd);
  }
  TerminateProcess(pi.hProcess, 0);
  WaitForSingleObject(pi.hProcess, 10000);
  CloseHandle(pi.hThread);
  CloseHandle(pi.hProcess);
  return result;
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

// The phases of one program's starts: each mark's median time from the mark before it and from
// the start, then each span's median. False when the starts did not all report the same marks.
bool PrintPhases(const std::string& program, const std::vector<Start>& starts) {
  const std::vector<std::pair<std::string, double>>& first = starts.front().marks;
  if (first.empty()) return true;  // a program without phase marks
  for (const Start& s : starts) {
    bool same = s.marks.size() == first.size();
    for (std::size_t m = 0; same && m < first.size(); ++m) same = s.marks[m].first == first[m].first;
    if (!same) {
      std::fprintf(stderr, "%s: the starts reported different marks\n", program.c_str());
      return false;
    }
  }
  std::printf("== %s: phases, medians of %zu starts (ms)\n", BaseName(program), starts.size());
  std::printf("  %-30s %12s %12s\n", "phase up to the mark", "phase", "from start");
  for (std::size_t m = 0; m < first.size(); ++m) {
    std::vector<double> phase, total;
    for (const Start& s : starts) {
      total.push_back(s.marks[m].second);
      phase.push_back(s.marks[m].second - (m ? s.marks[m - 1].second : 0.0));
    }
    std::printf("  %-30s %12.2f %12.2f\n", first[m].first.c_str(), Median(phase), Median(total));
  }
  std::vector<double> visible;
  for (const Start& s : starts) visible.push_back(s.visibleMs);
  std::printf("  %-30s %12s %12.2f\n", "visible, seen by the probe", "", Median(visible));
  std::vector<std::string> spanNames;
  for (const Start& s : starts)
    for (const Span& span : s.spans)
      if (std::find(spanNames.begin(), spanNames.end(), span.name) == spanNames.end()) spanNames.push_back(span.name);
  if (!spanNames.empty()) std::printf("  spans, inside the phases above:\n");
  for (const std::string& name : spanNames) {
    std::vector<double> ms;
    int times = 0;
    for (const Start& s : starts) {
      double spent = 0;
      for (const Span& span : s.spans)
        if (span.name == name) {
          spent = span.ms;
          times = span.times;
        }
      ms.push_back(spent);
    }
    std::printf("  %-30s %12.2f   (%d times a start)\n", name.c_str(), Median(ms), times);
  }
  return true;
}

int Measure(int repeats, const std::vector<std::string>& programs, bool phases) {
  std::vector<std::vector<double>> times(programs.size());
  std::vector<std::vector<Start>> starts(programs.size());
  for (std::size_t i = 0; i < programs.size(); ++i) OneStart(programs[i], phases);  // warm the caches once
  for (int r = 0; r < repeats; ++r) {
    for (std::size_t i = 0; i < programs.size(); ++i) {  // interleaved, so drift hits all alike
      Start s = OneStart(programs[i], phases);
      if (s.visibleMs < 0) {
        std::fprintf(stderr, "%s showed no window\n", programs[i].c_str());
        return 1;
      }
      times[i].push_back(s.visibleMs);
      starts[i].push_back(std::move(s));
    }
  }
  if (phases)
    for (std::size_t i = 0; i < programs.size(); ++i)
      if (!PrintPhases(programs[i], starts[i])) return 1;
  std::vector<double> medians;
  for (std::size_t i = 0; i < programs.size(); ++i) {
    medians.push_back(Median(times[i]));
    const auto [lo, hi] = std::minmax_element(times[i].begin(), times[i].end());
    std::printf("%-28s median %8.1f ms   min %8.1f   max %8.1f   (%d starts)\n", BaseName(programs[i]), medians.back(),
                *lo, *hi, repeats);
  }
  for (std::size_t i = 0; i < medians.size(); ++i)
    if (i != 1 && medians.size() >= 2 && medians[1] > 0)
      std::printf("ratio %s / %s: %.3f\n", BaseName(programs[i]), BaseName(programs[1]), medians[i] / medians[1]);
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
               "       startup_probe phases <repeats> <exe>...\n"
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
  if ((command == "measure" || command == "phases") && argc >= 4) {
    return Measure(std::max(1, std::atoi(argv[2])), std::vector<std::string>(argv + 3, argv + argc),
                   command == "phases");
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
