// Milliseconds from the performance counter, for the benchmark programs that run under Wine.
// (<chrono> cannot be used: its headers hold texts that have no code page 932 form.)
#pragma once

#include <windows.h>

inline double NowMs() {
  static const double ticks_per_ms = [] {
    LARGE_INTEGER f;
    QueryPerformanceFrequency(&f);
    return static_cast<double>(f.QuadPart) / 1000.0;
  }();
  LARGE_INTEGER t;
  QueryPerformanceCounter(&t);
  return static_cast<double>(t.QuadPart) / ticks_per_ms;
}
