// The end-to-end driver's toolbox: it starts copies of the program, finds their windows and
// works them from outside with window messages, as a user's clicks and keys would.
#pragma once

#include <windows.h>

#include <memory>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "insider.h"

namespace e2e {

// --- Where things are ---------------------------------------------------------------------

// Paths given on the command line, already in Windows form. Empty when not given.
struct Programs {
  std::string quillamor;      // the program under test
  std::string failing_start;  // the same start-up with a main window that cannot be created
  std::string inspector;      // our inspector DLL
  // Folders where a user unpacked the Windows zip: Quillamor.exe, quill.exe and README.txt.
  std::vector<std::string> unpacked;
};
Programs& ProgramsUnderTest();

// "/a/b" (a path of the build host) becomes "Z:\a\b", Wine's drive for the host's root; a path
// that is already a Windows path is returned as it is.
std::string ToWindowsPath(const std::string& path);

// --- Waiting --------------------------------------------------------------------------------

// Every wait of the driver ends after a bounded time. Starting a process under Wine on a busy
// machine takes the longest.
inline constexpr DWORD kStartTimeoutMs = 20000;
inline constexpr DWORD kTimeoutMs = 5000;

// Polls `done` until it holds or `timeout_ms` have passed; keeps the driver's own message queue
// served meanwhile (the window-event hooks deliver through it). True when `done` held.
template <class Done>
bool WaitUntil(Done done, DWORD timeout_ms);

// Serves the driver's own message queue once.
void PumpDriverMessages();

// --- Text -----------------------------------------------------------------------------------

// A code page 932 byte string that prints readably in test failures: the text decoded, then its
// bytes in hexadecimal.
struct Sjis {
  std::string bytes;
  Sjis() = default;
  Sjis(std::string b) : bytes(std::move(b)) {}
  Sjis(const char* b) : bytes(b) {}
  friend bool operator==(const Sjis& a, const Sjis& b) { return a.bytes == b.bytes; }
};
void PrintTo(const Sjis& text, std::ostream* os);

// --- Windows of another process -------------------------------------------------------------

std::string ClassName(HWND window);
std::string WindowText(HWND window);  // WM_GETTEXT, code page 932
void SetWindowTextBytes(HWND window, const std::string& text);  // WM_SETTEXT
// `child`'s outer rectangle in the client coordinates of its parent.
RECT RectInParentClient(HWND child);
// SendMessageTimeout with the driver's timeout; nullopt when the program did not answer.
std::optional<LRESULT> Ask(HWND window, UINT msg, WPARAM wp = 0, LPARAM lp = 0);

// --- Processes ------------------------------------------------------------------------------

// One started copy of a program. The destructor ends it if it still runs.
class Process {
 public:
  // Starts `exe` with `folder` as its current directory. With `suspended`, the first thread waits
  // for Resume().
  static std::unique_ptr<Process> Start(const std::string& exe, const std::string& folder,
                                        bool suspended = false);
  ~Process();
  Process(const Process&) = delete;
  Process& operator=(const Process&) = delete;

  DWORD id() const { return info_.dwProcessId; }
  DWORD thread_id() const { return info_.dwThreadId; }
  HANDLE handle() const { return info_.hProcess; }
  void Resume();

  bool Running() const;
  bool WaitExit(DWORD timeout_ms) const;
  DWORD ExitCode() const;  // STILL_ACTIVE while it runs
  void Terminate();

  // Top-level windows of this process, visible ones only or all.
  std::vector<HWND> TopLevelWindows(bool visible_only) const;
  // The main window: the visible top-level window that holds child windows (the application
  // object's own window holds none). Null when none appears in time.
  HWND WaitMainWindow(DWORD timeout_ms = kStartTimeoutMs) const;
  // Dialog boxes (class #32770) of this process, visible or not.
  std::vector<HWND> Dialogs() const;

  Inspector& inspector();

 private:
  Process() = default;
  PROCESS_INFORMATION info_{};
  std::unique_ptr<Inspector> inspector_;
};

// --- Folders --------------------------------------------------------------------------------

// The names of the files (not folders) in `folder`, in the order the system lists them.
std::vector<std::string> FileNames(const std::string& folder);

// A fresh, empty folder under the temporary folder, removed with its files at destruction.
class TempFolder {
 public:
  explicit TempFolder(const std::string& label);
  ~TempFolder();
  TempFolder(const TempFolder&) = delete;
  TempFolder& operator=(const TempFolder&) = delete;
  const std::string& path() const { return path_; }
  // Copies `source` into this folder as `name`; returns the copy's full path ("" on failure).
  std::string Copy(const std::string& source, const std::string& name) const;

 private:
  std::string path_;
};

// --- Clipboard ------------------------------------------------------------------------------

bool PutClipboardText(const std::string& text);  // CF_TEXT
// The clipboard's CF_TEXT, nullopt when it holds none.
std::optional<std::string> ClipboardText();

// --- The error box --------------------------------------------------------------------------

struct MessageBoxView {
  HWND window = nullptr;
  std::string caption;
  std::string text;                // the message static's text
  HWND icon = nullptr;             // the icon static
  std::vector<HWND> buttons;       // push buttons, in child order
  std::vector<std::string> button_texts;
};
MessageBoxView ReadMessageBox(HWND dialog);

// --- Window events --------------------------------------------------------------------------

// Counts the windows one process creates while the log lives. The events arrive through the
// driver's message queue: keep it served (WaitUntil does).
class WindowEventLog {
 public:
  explicit WindowEventLog(DWORD process_id);
  ~WindowEventLog();
  WindowEventLog(const WindowEventLog&) = delete;
  WindowEventLog& operator=(const WindowEventLog&) = delete;
  bool hooked() const { return create_hook_ != nullptr; }
  int windows_created() const { return created_; }

 private:
  static void CALLBACK OnEvent(HWINEVENTHOOK, DWORD event, HWND, LONG object, LONG child,
                               DWORD, DWORD);
  HWINEVENTHOOK create_hook_ = nullptr;
  int created_ = 0;
};

// --- Template definitions -------------------------------------------------------------------

template <class Done>
bool WaitUntil(Done done, DWORD timeout_ms) {
  // <chrono> cannot be used here: it holds a character that code page 932 lacks.
  const ULONGLONG deadline = GetTickCount64() + timeout_ms;
  for (;;) {
    PumpDriverMessages();
    if (done()) return true;
    if (GetTickCount64() >= deadline) return false;
    MsgWaitForMultipleObjects(0, nullptr, FALSE, 5, QS_ALLINPUT);
  }
}

}  // namespace e2e
