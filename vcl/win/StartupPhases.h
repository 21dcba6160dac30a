// Time stamps of the start-up's phases, for the start-up benchmark (bench/startup).
//
// Only a build configured with QUILLAMOR_STARTUP_PHASES (CMake option of that name) records
// anything; in every other build the functions below are empty inline functions and the program
// is the same as without them.
//
// A mark is the performance counter's value at a point of the start-up, under a name. A span
// adds up the time spent in one kind of work that happens in several places (creating fonts,
// for instance), and how often it ran. Report() writes them all, once, to the process's standard
// output handle, which the benchmark's probe hands to the program as the write end of a pipe:
//
//   freq <counts per second>
//   mark <name> <counter>
//   span <name> <counts> <times>
//   end
//
// (fields separated by tabs). The counter is the one the probe reads before CreateProcess; on
// Windows and under Wine it is one clock for every process of the machine.
#pragma once

#ifdef QUILLAMOR_STARTUP_PHASES

#include <windows.h>

#include <cstdio>
#include <cstring>

namespace vcl::phases {

struct Entry {
  const char* name;
  long long counts;  // a mark's counter value, or a span's total
  int times;         // 0 for a mark
};

inline constexpr int kMaxEntries = 64;
inline Entry entries[kMaxEntries];
inline int entryCount = 0;
inline bool reported = false;

inline long long Counter() {
  LARGE_INTEGER t;
  QueryPerformanceCounter(&t);
  return t.QuadPart;
}

inline void Mark(const char* name) {
  if (entryCount < kMaxEntries) entries[entryCount++] = {name, Counter(), 0};
}

class Span {
 public:
  explicit Span(const char* name) : name_(name), start_(Counter()) {}
  ~Span() {
    const long long spent = Counter() - start_;
    for (int i = 0; i < entryCount; ++i) {
      if (entries[i].times > 0 && std::strcmp(entries[i].name, name_) == 0) {
        entries[i].counts += spent;
        ++entries[i].times;
        return;
      }
    }
    if (entryCount < kMaxEntries) entries[entryCount++] = {name_, spent, 1};
  }
  Span(const Span&) = delete;
  Span& operator=(const Span&) = delete;

 private:
  const char* name_;
  long long start_;
};

inline void Report() {
  if (reported) return;
  reported = true;
  const HANDLE out = GetStdHandle(STD_OUTPUT_HANDLE);
  if (!out || out == INVALID_HANDLE_VALUE) return;
  LARGE_INTEGER frequency;
  QueryPerformanceFrequency(&frequency);
  char text[kMaxEntries * 96 + 64];
  int length = std::snprintf(text, sizeof text, "freq\t%lld\n", frequency.QuadPart);
  for (int i = 0; i < entryCount && length < static_cast<int>(sizeof text); ++i) {
    const Entry& e = entries[i];
    length += e.times == 0 ? std::snprintf(text + length, sizeof text - length, "mark\t%s\t%lld\n", e.name, e.counts)
                           : std::snprintf(text + length, sizeof text - length, "span\t%s\t%lld\t%d\n", e.name,
                                           e.counts, e.times);
  }
  if (length < static_cast<int>(sizeof text)) length += std::snprintf(text + length, sizeof text - length, "end\n");
  if (length > static_cast<int>(sizeof text)) length = static_cast<int>(sizeof text);
  DWORD written = 0;
  WriteFile(out, text, static_cast<DWORD>(length), &written, nullptr);
}

}  // namespace vcl::phases

#else

namespace vcl::phases {

inline void Mark(const char*) {}

class Span {
 public:
  explicit Span(const char*) {}
  Span(const Span&) = delete;
  Span& operator=(const Span&) = delete;
};

inline void Report() {}

}  // namespace vcl::phases

#endif
