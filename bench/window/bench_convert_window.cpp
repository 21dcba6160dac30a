// Convert in the real window: starts Quillamor.exe, types long code lists into the Shift-JIS and
// JIS boxes with WM_SETTEXT, lets the window draw the typed list, clicks Convert with a sent
// BM_CLICK (it returns when the command has run to its end) and times the click. The engine alone
// runs the same lists in this process for comparison. Prints medians of repeated runs per list
// size.
//
//   bench_convert_window.exe <path of Quillamor.exe> [repeats]
#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <string>
#include <vector>

#include "Conversion.h"
#include "NowMs.h"
#include "WindowSearch.h"

namespace {

// The control of the main window whose top-left corner lies at `left`,`top` in the client area.
HWND Child(HWND main, int left, int top) {
  const HWND child = window_search::ChildAt(main, left, top);
  if (!child) {
    std::fprintf(stderr, "no control at %d,%d\n", left, top);
    std::exit(1);
  }
  return child;
}

std::string Hex2(unsigned v) {
  char s[3];
  std::snprintf(s, sizeof s, "%02X", v & 0xFF);
  return s;
}

// A list of `tokens` entries, three of four double-byte characters: Shift-JIS or JIS codes.
std::string MakeList(std::size_t tokens, bool jis) {
  std::mt19937 rng(static_cast<unsigned>(tokens));
  std::string list;
  for (std::size_t i = 0; i < tokens; ++i) {
    if (i) list.push_back(' ');
    if (rng() % 4 == 0) {
      list += Hex2(0x21 + rng() % 94);
      continue;
    }
    const unsigned first = 0x30 + rng() % 0x40, second = 0x21 + rng() % 94;
    if (jis) {
      list += Hex2(first) + Hex2(second);
    } else {
      const auto [lead, trail] = convert::JisToSjis(static_cast<std::uint8_t>(first),
                                                    static_cast<std::uint8_t>(second));
      list += Hex2(lead) + Hex2(trail);
    }
  }
  return list;
}

// Waits until the program has drawn every change to its window: a text just written into a box
// is drawn after the message that wrote it, and a command that follows would otherwise wait for
// that drawing and be timed with it.
void LetDraw(HWND main) {
  RedrawWindow(main, nullptr, nullptr, RDW_UPDATENOW | RDW_ALLCHILDREN);
  SendMessageA(main, WM_NULL, 0, 0);
}

double Median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v[v.size() / 2];
}

// The engine alone, through the pipeline the Convert command runs.
std::size_t EngineConvert(const std::string& text, bool jis) {
  const convert::Conversion conversion =
      convert::ConvertCodeList(text, jis ? convert::ListSystem::Jis : convert::ListSystem::ShiftJis);
  return conversion.text.size();
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: %s <Quillamor.exe> [repeats]\n", argv[0]);
    return 2;
  }
  const int repeats = argc > 2 ? std::atoi(argv[2]) : 5;

  STARTUPINFOA si{};
  si.cb = sizeof si;
  PROCESS_INFORMATION pi{};
  std::string command = std::string("\"") + argv[1] + "\"";
  if (!CreateProcessA(argv[1], command.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &si, &pi)) {
    std::fprintf(stderr, "cannot start %s\n", argv[1]);
    return 1;
  }
  HWND main = nullptr;
  for (int i = 0; i < 400 && !main; ++i) {
    Sleep(50);
    main = window_search::FindMainWindow(pi.dwProcessId);
  }
  if (!main) {
    std::fprintf(stderr, "no window\n");
    TerminateProcess(pi.hProcess, 1);
    return 1;
  }
  const HWND edit1 = Child(main, 36, 194), edit2 = Child(main, 34, 23),
             edit3 = Child(main, 34, 73), button1 = Child(main, 12, 258);

  // "box ms" is what the edit controls alone take for the same work: reading the list out of its
  // box and writing the result over the previous one in the result box, each once, by plain
  // window messages.
  std::printf("%-10s %8s %10s %10s %10s %11s %11s %11s\n", "list", "tokens", "window ms",
              "engine ms", "box ms", "window/eng", "window/box", "window MB/s");
  for (const bool jis : {false, true}) {
    double previous = 0;
    for (const std::size_t tokens : {1'000u, 10'000u, 100'000u}) {
      const std::string list = MakeList(tokens, jis);
      const HWND source = jis ? edit3 : edit2;
      SendMessageA(jis ? edit2 : edit3, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(""));
      std::vector<double> window_ms, engine_ms, box_ms;
      std::size_t expected = 0;
      for (int r = 0; r < repeats; ++r) {
        SendMessageA(source, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(list.c_str()));
        LetDraw(main);
        const double start = NowMs();
        SendMessageA(button1, BM_CLICK, 0, 0);
        window_ms.push_back(NowMs() - start);
        const double engine_start = NowMs();
        expected = EngineConvert(list, jis);
        engine_ms.push_back(NowMs() - engine_start);
      }
      const auto got = static_cast<std::size_t>(SendMessageA(edit1, WM_GETTEXTLENGTH, 0, 0));
      std::string result(got + 1, '\0');
      SendMessageA(edit1, WM_GETTEXT, result.size(), reinterpret_cast<LPARAM>(result.data()));
      std::string read_back(list.size() + 1, '\0');
      for (int r = 0; r < repeats; ++r) {
        LetDraw(main);
        const double start = NowMs();
        SendMessageA(source, WM_GETTEXT, read_back.size(), reinterpret_cast<LPARAM>(read_back.data()));
        SendMessageA(edit1, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(result.c_str()));
        box_ms.push_back(NowMs() - start);
      }
      if (got != expected) {
        std::fprintf(stderr, "result box holds %zu bytes, the engine gives %zu\n", got, expected);
        TerminateProcess(pi.hProcess, 1);
        return 1;
      }
      const double w = Median(window_ms), e = Median(engine_ms), b = Median(box_ms);
      std::printf("%-10s %8zu %10.2f %10.2f %10.2f %11.1f %11.2f %11.1f", jis ? "JIS" : "Shift-JIS",
                  tokens, w, e, b, w / e, w / b, list.size() / (w / 1000) / 1e6);
      if (previous > 0) std::printf("   x%.1f time for x10 tokens", w / previous);
      std::printf("\n");
      previous = w;
    }
  }
  PostMessageA(main, WM_CLOSE, 0, 0);
  WaitForSingleObject(pi.hProcess, 10000);
  CloseHandle(pi.hThread);
  CloseHandle(pi.hProcess);
  return 0;
}
