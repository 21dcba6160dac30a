/*
 * Helpers the end-to-end cases share: starting and ending program processes, reading and setting
 * windows of another process through SendMessageTimeout, temporary folders, clipboard text,
 * reading a message box, and counting created windows. Ask is the path by which messages reach the
 * program's windows, so a hung program gives nullopt after kTimeoutMs instead of blocking a case.
 * Process owns the handles from CreateProcessA and creates its Inspector on first use.
 * WindowEventLog and WaitUntil share the driver's message queue: hook events arrive only while
 * PumpDriverMessages runs, and g_event_log points at the log built last.
 */
#include "driver.h"

#include "WindowSearch.h"

#include <cstdio>
#include <cstring>
#include <iomanip>
#include <sstream>

namespace e2e {

Programs& ProgramsUnderTest() {
  // One instance for the whole run, built on the first call, so every caller reads and fills the
  // same paths.
  static Programs programs;
  return programs;
}

std::string ToWindowsPath(const std::string& path) {
  // Only a leading slash marks a host path: "/tmp/q.exe" becomes "Z:\tmp\q.exe", while "" or
  // "C:\q.exe" come back unchanged.
  if (path.empty() || path[0] != '/') return path;
  std::string windows = "Z:" + path;
  for (char& c : windows)
    if (c == '/') c = '\\';
  return windows;
}

void PumpDriverMessages() {
  MSG msg;
  // Takes everything queued now without waiting; out-of-context WinEvent callbacks are delivered
  // while this loop retrieves messages.
  while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
    TranslateMessage(&msg);
    DispatchMessageA(&msg);
  }
}

// --- Text -----------------------------------------------------------------------------------

void PrintTo(const Sjis& text, std::ostream* os) {
  const std::string& b = text.bytes;
  // The "?" is printed when code page 932 conversion reports no characters; empty bytes print as
  // an empty string.
  std::string utf8 = "?";
  if (b.empty()) {
    utf8.clear();
  } else {
    // The first call only measures and the second fills; the explicit size keeps embedded NULs and
    // adds no terminator.
    const int wide_len = MultiByteToWideChar(932, 0, b.data(), static_cast<int>(b.size()), nullptr, 0);
    if (wide_len > 0) {
      std::wstring wide(wide_len, L'\0');
      MultiByteToWideChar(932, 0, b.data(), static_cast<int>(b.size()), wide.data(), wide_len);
      const int len = WideCharToMultiByte(CP_UTF8, 0, wide.data(), wide_len, nullptr, 0, nullptr, nullptr);
      utf8.assign(len, '\0');
      WideCharToMultiByte(CP_UTF8, 0, wide.data(), wide_len, utf8.data(), len, nullptr, nullptr);
    }
  }
  for (char& c : utf8)
    if (static_cast<unsigned char>(c) < 0x20) c = '~';  // keeps tabs and control bytes visible
  *os << '"' << utf8 << "\" [";
  // Each byte as two upper-case hex digits, so the bytes 82 A0 print as [82 A0]; std::dec
  // afterwards restores the stream.
  for (std::size_t i = 0; i < b.size(); ++i)
    *os << (i ? " " : "") << std::hex << std::uppercase << std::setw(2) << std::setfill('0')
        << (static_cast<unsigned>(static_cast<unsigned char>(b[i])));
  *os << std::dec << ']';
}

// --- Windows of another process -------------------------------------------------------------

std::string ClassName(HWND window) {
  char name[256] = {};
  GetClassNameA(window, name, sizeof name);
  return name;
}

std::optional<LRESULT> Ask(HWND window, UINT msg, WPARAM wp, LPARAM lp) {
  DWORD_PTR result = 0;
  // A zero return, from a timeout or an error, becomes nullopt; the program's answer is passed on
  // unchanged.
  if (!SendMessageTimeoutA(window, msg, wp, lp, SMTO_NORMAL, kTimeoutMs, &result)) return std::nullopt;
  return static_cast<LRESULT>(result);
}

std::string WindowText(HWND window) {
  const auto length = Ask(window, WM_GETTEXTLENGTH);
  if (!length) return "<no answer>";
  // WM_GETTEXTLENGTH may count more than WM_GETTEXT returns (it is an upper bound for ANSI).
  std::vector<char> buffer(static_cast<std::size_t>(*length) + 2, '\0');
  const auto copied = Ask(window, WM_GETTEXT, buffer.size(), reinterpret_cast<LPARAM>(buffer.data()));
  if (!copied) return "<no answer>";
  // WM_GETTEXT returns the count copied without the NUL, so the string holds exactly the copied
  // bytes.
  return std::string(buffer.data(), static_cast<std::size_t>(*copied));
}

void SetWindowTextBytes(HWND window, const std::string& text) {
  // The system marshals WM_SETTEXT's string into the receiving process, so a local pointer works
  // for the program's windows; the answer is ignored.
  Ask(window, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(text.c_str()));
}

RECT RectInParentClient(HWND child) {
  RECT r{};
  GetWindowRect(child, &r);
  // The RECT is read as two POINTs, its top-left and bottom-right corners, mapped from screen to
  // the parent's client coordinates.
  MapWindowPoints(HWND_DESKTOP, GetParent(child), reinterpret_cast<POINT*>(&r), 2);
  return r;
}

// --- Processes ------------------------------------------------------------------------------

std::unique_ptr<Process> Process::Start(const std::string& exe, const std::string& folder,
                                        bool suspended) {
  std::unique_ptr<Process> p(new Process);
  STARTUPINFOA startup{};
  startup.cb = sizeof startup;
  // The path is quoted so that one with spaces stays a single first argument; it goes to
  // CreateProcessA as a writable buffer.
  std::string command_line = "\"" + exe + "\"";
  // On failure p is destroyed with a zeroed info_, and the destructor skips its null handles.
  if (!CreateProcessA(exe.c_str(), command_line.data(), nullptr, nullptr, FALSE,
                      suspended ? CREATE_SUSPENDED : 0, nullptr, folder.c_str(), &startup, &p->info_))
    return nullptr;
  return p;
}

Process::~Process() {
  // The inspector goes first, while the process handle it was built with is still open.
  inspector_.reset();
  if (Running()) Terminate();
  if (info_.hThread) CloseHandle(info_.hThread);
  if (info_.hProcess) CloseHandle(info_.hProcess);
}

void Process::Resume() { ResumeThread(info_.hThread); }

// A zero-wait poll: only WAIT_TIMEOUT counts as running; a signalled or failed wait counts as
// ended.
bool Process::Running() const { return WaitForSingleObject(info_.hProcess, 0) == WAIT_TIMEOUT; }

bool Process::WaitExit(DWORD timeout_ms) const {
  return WaitUntil([&] { return !Running(); }, timeout_ms);
}

DWORD Process::ExitCode() const {
  DWORD code = 0;
  GetExitCodeProcess(info_.hProcess, &code);
  return code;
}

void Process::Terminate() {
  // A code of our own, so that a forced end never passes for the program's own exit code 0.
  TerminateProcess(info_.hProcess, 0xE2E);
  // A bounded wait, so that Running() normally reports false once Terminate returns.
  WaitForSingleObject(info_.hProcess, kTimeoutMs);
}

std::vector<HWND> Process::TopLevelWindows(bool visible_only) const {
  return window_search::TopLevelWindows(info_.dwProcessId, nullptr, visible_only);
}

HWND Process::WaitMainWindow(DWORD timeout_ms) const {
  HWND main = nullptr;
  WaitUntil(
      [&] {
        // A process that has exited ends the polling early, and main stays null.
        if (!Running()) return true;
        main = window_search::FindMainWindow(info_.dwProcessId);
        return main != nullptr;
      },
      timeout_ms);
  if (!main) return nullptr;
  // Let the first showing run to its end before the case looks at the window.
  WaitForInputIdle(info_.hProcess, kTimeoutMs);
  // A sent WM_NULL returns only after the window's thread has taken up its messages again.
  Ask(main, WM_NULL);
  return main;
}

std::vector<HWND> Process::Dialogs() const {
  std::vector<HWND> dialogs;
  for (HWND w : TopLevelWindows(false))
    if (ClassName(w) == "#32770") dialogs.push_back(w);
  return dialogs;
}

Inspector& Process::inspector() {
  if (!inspector_) inspector_ = std::make_unique<Inspector>(info_.hProcess, ProgramsUnderTest().inspector);
  return *inspector_;
}

// --- Folders --------------------------------------------------------------------------------

TempFolder::TempFolder(const std::string& label) {
  char temp[MAX_PATH] = {};
  GetTempPathA(sizeof temp, temp);
  std::string base = std::string(temp) + "quillamor-e2e";
  // The result is ignored: the base folder may be left over from an earlier run.
  CreateDirectoryA(base.c_str(), nullptr);
  static unsigned serial = 0;
  for (;;) {
    char name[64];
    // The process id separates concurrent runs and the shared serial separates folders within one,
    // giving names like "\4120-3-convert"; a taken name moves on to the next serial.
    std::snprintf(name, sizeof name, "\\%lu-%u-", GetCurrentProcessId(), ++serial);
    path_ = base + name + label;
    if (CreateDirectoryA(path_.c_str(), nullptr)) break;
    // Any other failure leaves path_ empty, which Copy and the destructor treat as no folder.
    if (GetLastError() != ERROR_ALREADY_EXISTS) {
      path_.clear();
      break;
    }
  }
}

TempFolder::~TempFolder() {
  if (path_.empty()) return;
  for (const std::string& name : FileNames(path_)) {
    const std::string file = path_ + "\\" + name;
    // A read-only file would refuse DeleteFileA, so its attributes are reset first.
    SetFileAttributesA(file.c_str(), FILE_ATTRIBUTE_NORMAL);
    DeleteFileA(file.c_str());
  }
  // This fails while anything remains; subfolders are never deleted, because FileNames skips them.
  RemoveDirectoryA(path_.c_str());
}

std::vector<std::string> FileNames(const std::string& folder) {
  std::vector<std::string> names;
  WIN32_FIND_DATAA found;
  HANDLE search = FindFirstFileA((folder + "\\*").c_str(), &found);
  if (search == INVALID_HANDLE_VALUE) return names;
  do {
    if (!(found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)) names.emplace_back(found.cFileName);
  } while (FindNextFileA(search, &found));
  FindClose(search);
  return names;
}

std::string TempFolder::Copy(const std::string& source, const std::string& name) const {
  if (path_.empty()) return {};
  const std::string target = path_ + "\\" + name;
  // FALSE lets the copy overwrite a file of the same name.
  return CopyFileA(source.c_str(), target.c_str(), FALSE) ? target : std::string();
}

// --- Clipboard ------------------------------------------------------------------------------

namespace {

// Another process (the program, or Wine's clipboard bridge to X) may hold the clipboard for a
// moment.
bool OpenClipboardSoon() {
  return WaitUntil([] { return OpenClipboard(nullptr) != 0; }, kTimeoutMs);
}

}  // namespace

bool PutClipboardText(const std::string& text) {
  if (!OpenClipboardSoon()) return false;
  bool ok = false;
  if (EmptyClipboard()) {
    // One byte more than the text, for the terminating NUL that CF_TEXT needs.
    HGLOBAL memory = GlobalAlloc(GMEM_MOVEABLE, text.size() + 1);
    if (memory) {
      if (void* bytes = GlobalLock(memory)) {
        std::memcpy(bytes, text.c_str(), text.size() + 1);
        GlobalUnlock(memory);
        ok = SetClipboardData(CF_TEXT, memory) != nullptr;
      }
      // After SetClipboardData succeeds the system owns the memory; only a failed handover frees
      // it here.
      if (!ok) GlobalFree(memory);
    }
  }
  CloseClipboard();
  return ok;
}

std::optional<std::string> ClipboardText() {
  // A busy clipboard gives a marker string rather than nullopt, so it is told apart from a
  // clipboard that holds no text.
  if (!OpenClipboardSoon()) return std::string("<clipboard busy>");
  std::optional<std::string> text;
  if (HANDLE data = GetClipboardData(CF_TEXT)) {
    if (const char* bytes = static_cast<const char*>(GlobalLock(data))) {
      // strnlen bounded by GlobalSize stops at the NUL or at the end of the block, whichever comes
      // first.
      text = std::string(bytes, strnlen(bytes, GlobalSize(data)));
      GlobalUnlock(data);
    }
  }
  CloseClipboard();
  return text;
}

// --- The error box --------------------------------------------------------------------------

namespace {

BOOL CALLBACK CollectChildren(HWND window, LPARAM data) {
  reinterpret_cast<std::vector<HWND>*>(data)->push_back(window);
  return TRUE;
}

}  // namespace

MessageBoxView ReadMessageBox(HWND dialog) {
  MessageBoxView view;
  view.window = dialog;
  view.caption = WindowText(dialog);
  std::vector<HWND> children;
  // EnumChildWindows also visits the children's own children, in the system's order.
  EnumChildWindows(dialog, CollectChildren, reinterpret_cast<LPARAM>(&children));
  for (HWND child : children) {
    const std::string cls = ClassName(child);
    const LONG style = GetWindowLongA(child, GWL_STYLE);
    if (lstrcmpiA(cls.c_str(), "Static") == 0) {
      // An icon static is recognised by its style, not its class; when several statics have text,
      // the last one becomes the message.
      if ((style & SS_TYPEMASK) == SS_ICON)
        view.icon = child;
      else if (const std::string text = WindowText(child); !text.empty())
        view.text = text;
    } else if (lstrcmpiA(cls.c_str(), "Button") == 0 && (style & WS_VISIBLE)) {
      // Only visible buttons are collected, in the order of enumeration.
      view.buttons.push_back(child);
      view.button_texts.push_back(WindowText(child));
    }
  }
  return view;
}

// --- Window events --------------------------------------------------------------------------

namespace {
WindowEventLog* g_event_log = nullptr;  // the hooks' callbacks carry no context of their own
}

WindowEventLog::WindowEventLog(DWORD process_id) {
  // A later log replaces an earlier one here, and any log's destructor clears the pointer.
  g_event_log = this;
  // An out-of-context hook on every thread of the one process; its callbacks come through this
  // thread's message queue.
  create_hook_ = SetWinEventHook(EVENT_OBJECT_CREATE, EVENT_OBJECT_CREATE, nullptr, OnEvent,
                                 process_id, 0, WINEVENT_OUTOFCONTEXT);
}

WindowEventLog::~WindowEventLog() {
  // Delivers the events still queued, so that created_ counts them before the hook goes.
  PumpDriverMessages();
  if (create_hook_) UnhookWinEvent(create_hook_);
  g_event_log = nullptr;
}

void CALLBACK WindowEventLog::OnEvent(HWINEVENTHOOK, DWORD event, HWND, LONG object,
                                      LONG child, DWORD, DWORD) {
  // Only whole windows count: the object must be OBJID_WINDOW with CHILDID_SELF.
  if (!g_event_log || object != OBJID_WINDOW || child != CHILDID_SELF) return;
  if (event == EVENT_OBJECT_CREATE) ++g_event_log->created_;
}

}  // namespace e2e
