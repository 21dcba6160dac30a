// Finding a running program's windows from another process: shared by the end-to-end driver and
// the benchmark programs, which start Quillamor.exe and look for its main window and controls.
#pragma once

#include <windows.h>

#include <cstring>
#include <vector>

namespace window_search {

namespace detail {

struct TopLevelQuery {
  DWORD processId;
  const char* className;
  bool visibleOnly;
  std::vector<HWND> found;
};

inline BOOL CALLBACK CollectTopLevel(HWND window, LPARAM data) {
  auto* query = reinterpret_cast<TopLevelQuery*>(data);
  if (query->visibleOnly && !IsWindowVisible(window)) return TRUE;
  if (query->processId) {
    DWORD owner = 0;
    GetWindowThreadProcessId(window, &owner);
    if (owner != query->processId) return TRUE;
  }
  if (query->className) {
    char name[256] = {};
    GetClassNameA(window, name, sizeof name);
    if (std::strcmp(name, query->className) != 0) return TRUE;
  }
  query->found.push_back(window);
  return TRUE;
}

}  // namespace detail

// Top-level windows, in z-order: of the process `processId` (0: of any process) and of the
// class `className` (nullptr: of any class), visible ones only or all.
inline std::vector<HWND> TopLevelWindows(DWORD processId, const char* className, bool visibleOnly) {
  detail::TopLevelQuery query{processId, className, visibleOnly, {}};
  EnumWindows(&detail::CollectTopLevel, reinterpret_cast<LPARAM>(&query));
  return query.found;
}

// The program's main window: the visible top-level window of the process that holds child
// windows and is no dialog box (the application object's own window holds none, the error box
// is a dialog). Null while there is none.
inline HWND FindMainWindow(DWORD processId) {
  for (HWND window : TopLevelWindows(processId, nullptr, true)) {
    char name[16] = {};
    GetClassNameA(window, name, sizeof name);
    if (std::strcmp(name, "#32770") != 0 && GetWindow(window, GW_CHILD)) return window;
  }
  return nullptr;
}

// The child of `parent` whose top-left corner lies at `left`,`top` in `parent`'s client area;
// null when there is none.
inline HWND ChildAt(HWND parent, int left, int top) {
  for (HWND child = GetWindow(parent, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT)) {
    RECT r{};
    GetWindowRect(child, &r);
    MapWindowPoints(HWND_DESKTOP, parent, reinterpret_cast<POINT*>(&r), 2);
    if (r.left == left && r.top == top) return child;
  }
  return nullptr;
}

}  // namespace window_search
