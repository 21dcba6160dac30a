/*
 * Finds the program's main-window controls by their exact client rectangles from kLayout, drives
 * them by posting messages the way user input arrives, and gives each test case its own folders,
 * processes and windows. MainWindow's constructor fills every control handle through LayoutOf and
 * ChildAt, and complete and missing report which handles stayed null. Each user action goes
 * through PostAndWait, which posts the action, posts a marker behind it and polls until the marker
 * has been handled. QuillamorTest owns what it creates, and TearDown releases it in an order that
 * ends processes before their folders go.
 */
#include "fixture.h"

#include <cstring>

namespace e2e {

// Used by PrintTo so gtest shows a parameter's name; "unknown" covers a value outside the
// enumeration.
std::string NameOf(CloseRequest request) {
  switch (request) {
    case CloseRequest::ExitButton: return "ExitButton";
    case CloseRequest::CloseBox: return "CloseBox";
    case CloseRequest::SystemMenuClose: return "SystemMenuClose";
    case CloseRequest::TaskbarClose: return "TaskbarClose";
  }
  return "unknown";
}

void PrintTo(CloseRequest request, std::ostream* os) { *os << NameOf(request); }

// Walks only direct children, in z-order; when several share the rectangle, the last one in that
// order wins, because match is overwritten.
HWND ChildAt(HWND parent, int left, int top, int width, int height) {
  HWND match = nullptr;
  for (HWND child = GetWindow(parent, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT)) {
    const RECT r = RectInParentClient(child);
    // Width and height are compared rather than right and bottom: Edit2 (34, 23, 300x20) needs the
    // rectangle 34,23 to 334,43.
    if (r.left == left && r.top == top && r.right - r.left == width && r.bottom - r.top == height)
      match = child;
  }
  return match;
}

HWND ChildAt(HWND parent, const ControlLayout& layout) {
  return ChildAt(parent, layout.left, layout.top, layout.width, layout.height);
}

namespace {

// Returns a reference, so a name not in kLayout has nothing to return and ends the whole run.
const ControlLayout& LayoutOf(const char* member) {
  for (const ControlLayout& c : kLayout)
    if (std::strcmp(c.member, member) == 0) return c;
  std::abort();
}

}  // namespace

MainWindow::MainWindow(Process& process, HWND window) : process_(process), window_(window) {
  auto find = [&](const char* member) { return ChildAt(window, LayoutOf(member)); };
  Edit1 = find("Edit1");
  Edit2 = find("Edit2");
  Edit3 = find("Edit3");
  Edit4 = find("Edit4");
  Button1 = find("Button1");
  Button2 = find("Button2");
  Button3 = find("Button3");
  RadioButton1 = find("RadioButton1");
  RadioButton2 = find("RadioButton2");
}

// Shares missing's list, so the two can never disagree.
bool MainWindow::complete() const { return missing().empty(); }

// Joins the null members with ", " in table order, e.g. "Edit3, Button2"; empty when all are
// found.
std::string MainWindow::missing() const {
  std::string names;
  const std::pair<const char*, HWND> members[] = {
      {"Edit1", Edit1},     {"Edit2", Edit2},     {"Edit3", Edit3},
      {"Edit4", Edit4},     {"Button1", Button1}, {"Button2", Button2},
      {"Button3", Button3}, {"RadioButton1", RadioButton1}, {"RadioButton2", RadioButton2}};
  for (const auto& [name, handle] : members)
    if (!handle) names += std::string(names.empty() ? "" : ", ") + name;
  return names;
}

bool MainWindow::PostAndWait(const std::vector<MSG>& messages) {
  // The marker is the result box's modification flag: cleared now, set by a message posted
  // behind the others. Nothing in the program reads the flag, and every text the program writes
  // into the box clears it, so only the marker can set it, and only after what came before it.
  // A second round catches what the first messages posted in turn (a key's translated
  // character, a close request).
  for (int round = 0; round < 2; ++round) {
    // Cleared at the start of each round, so a flag left set by the previous round cannot end this
    // round's wait early.
    if (!Ask(Edit1, EM_SETMODIFY, FALSE)) return false;
    // The actions are posted only in the first round; the second round posts just a new marker.
    if (round == 0)
      for (const MSG& m : messages)
        if (!PostMessageA(m.hwnd, m.message, m.wParam, m.lParam)) return false;
    if (!PostMessageA(Edit1, EM_SETMODIFY, TRUE, 0)) return false;
    const bool marked = WaitUntil(
        [&] {
          const auto modified = Ask(Edit1, EM_GETMODIFY);
          // Also stops when the query fails or the program has ended, so a dead program does not
          // cost the whole timeout.
          return !modified || *modified != 0 || !process_.Running();
        },
        kTimeoutMs);
    // Checks again after the wait: a timeout, an ended process or a flag still clear all give
    // false.
    if (!marked || !process_.Running() || Ask(Edit1, EM_GETMODIFY).value_or(0) == 0) return false;
  }
  return true;
}

// Only the four fields PostMessageA takes are filled; time and point stay zero.
bool MainWindow::PostAndWait(HWND target, UINT msg, WPARAM wp, LPARAM lp) {
  MSG m{};
  m.hwnd = target;
  m.message = msg;
  m.wParam = wp;
  m.lParam = lp;
  return PostAndWait(std::vector<MSG>{m});
}

bool MainWindow::Click(HWND button) { return PostAndWait(button, BM_CLICK, 0, 0); }

bool MainWindow::PressKey(HWND target, UINT virtual_key) {
  // The scan code goes into bits 16 to 23 and the low bits carry a repeat count of 1: scan s gives
  // (s << 16) | 1 for the key down.
  const LPARAM scan = static_cast<LPARAM>(MapVirtualKeyA(virtual_key, MAPVK_VK_TO_VSC)) << 16;
  std::vector<MSG> keys(2);
  keys[0] = MSG{target, WM_KEYDOWN, virtual_key, scan | 1, 0, {}};
  // The key up adds bit 30 (the key was down) and bit 31 (it is being released), i.e. the down
  // value plus 0xC0000000.
  keys[1] = MSG{target, WM_KEYUP, virtual_key, scan | 1 | (LPARAM{1} << 30) | (LPARAM{1} << 31), 0, {}};
  return PostAndWait(keys);
}

bool MainWindow::ClickInto(HWND box) {
  std::vector<MSG> mouse(2);
  // Point 4,4 is in the box's client coordinates; the button flag is set on the down message only,
  // since the button is up after release.
  mouse[0] = MSG{box, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(4, 4), 0, {}};
  mouse[1] = MSG{box, WM_LBUTTONUP, 0, MAKELPARAM(4, 4), 0, {}};
  return PostAndWait(mouse);
}

// Goes straight to PostMessageA rather than through PostAndWait, so nothing waits for the program
// to handle the request.
bool MainWindow::RequestClose(CloseRequest request) {
  switch (request) {
    case CloseRequest::ExitButton: return PostMessageA(Button3, BM_CLICK, 0, 0) != FALSE;
    case CloseRequest::CloseBox: return PostMessageA(window_, WM_CLOSE, 0, 0) != FALSE;
    case CloseRequest::SystemMenuClose: return PostMessageA(window_, WM_SYSCOMMAND, SC_CLOSE, 0) != FALSE;
    case CloseRequest::TaskbarClose: {
      // The taskbar's Close goes to the main window's owner; false when the main window has none.
      const HWND application = GetWindow(window_, GW_OWNER);
      return application && PostMessageA(application, WM_SYSCOMMAND, SC_CLOSE, 0) != FALSE;
    }
  }
  // Reached only for a value outside the enumeration.
  return false;
}

HWND MainWindow::Focus() const {
  GUITHREADINFO info{};
  info.cbSize = sizeof info;
  // The keyboard focus belongs to a thread, so the main window's thread is asked; null when the
  // call fails or no window there has the focus.
  const DWORD thread = GetWindowThreadProcessId(window_, nullptr);
  return GetGUIThreadInfo(thread, &info) ? info.hwndFocus : nullptr;
}

bool MainWindow::Checked(HWND radio) const {
  // A failed query counts as unchecked, and so does BST_INDETERMINATE.
  return Ask(radio, BM_GETCHECK).value_or(BST_UNCHECKED) == BST_CHECKED;
}

// --- The fixture ----------------------------------------------------------------------------

void QuillamorTest::SetUp() {
  const std::string& exe = ProgramsUnderTest().quillamor;
  ASSERT_FALSE(exe.empty()) << "the program's path was not given (--quillamor=)";
  ASSERT_NE(GetFileAttributesA(exe.c_str()), INVALID_FILE_ATTRIBUTES) << "missing: " << exe;
  // Copies of the program share one instance name per file name; one left running (by another
  // test run in the same Wine) would make every start here a second copy.
  HANDLE other = OpenMutexA(SYNCHRONIZE, FALSE, "Quillamor.exe");
  // Closed before the assertion so the handle does not leak when the case stops there.
  if (other) CloseHandle(other);
  ASSERT_EQ(other, nullptr) << "another Quillamor.exe runs under this Wine server";
}

void QuillamorTest::TearDown() {
  // Windows go first: each MainWindow holds a reference to its Process.
  windows_.clear();
  processes_.clear();  // ends whatever still runs, before its folder goes
  folders_.clear();
}

TempFolder& QuillamorTest::NewFolder() {
  const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
  std::string label = info ? info->name() : "case";
  // The cast keeps isalnum's argument in the unsigned char range for bytes above 127. For
  // "NeitherCrashesNorChangesAnything/ErrorBox" the slash becomes '_' and the cut to 40 characters
  // leaves "NeitherCrashesNorChangesAnything_ErrorBo".
  for (char& c : label)
    if (!isalnum(static_cast<unsigned char>(c))) c = '_';
  folders_.push_back(std::make_unique<TempFolder>(label.substr(0, 40)));
  // EXPECT rather than ASSERT: the folder is still returned, with an empty path, and the case goes
  // on.
  EXPECT_FALSE(folders_.back()->path().empty()) << "could not create a temporary folder";
  return *folders_.back();
}

Process* QuillamorTest::Start(const std::string& exe, TempFolder& folder, const std::string& name,
                              bool suspended) {
  const std::string copy = folder.Copy(exe, name);
  if (copy.empty()) {
    ADD_FAILURE() << "could not copy " << exe << " into " << folder.path();
    return nullptr;
  }
  // The copy's own folder becomes its current directory.
  return StartInPlace(copy, folder.path(), suspended);
}

Process* QuillamorTest::StartInPlace(const std::string& exe, const std::string& folder, bool suspended) {
  auto process = Process::Start(exe, folder, suspended);
  if (!process) {
    ADD_FAILURE() << "CreateProcess failed for " << exe << ", error " << GetLastError();
    return nullptr;
  }
  // Kept in processes_ so TearDown ends it; the returned pointer stays valid until then.
  processes_.push_back(std::move(process));
  return processes_.back().get();
}

std::string SettingsValue(const std::string& ini, const char* key) {
  char value[64] = {};
  GetPrivateProfileStringA("Main", key, "<none>", value, sizeof value, ini.c_str());
  return value;
}

MainWindow* QuillamorTest::WaitForMainWindow(Process& process) {
  HWND main = process.WaitMainWindow();
  if (!main) {
    ADD_FAILURE() << "no main window appeared; the process "
                  << (process.Running() ? "still runs" : "ended with code " + std::to_string(process.ExitCode()));
    return nullptr;
  }
  // Stored even when incomplete, so the window is released at teardown although null is returned.
  windows_.push_back(std::make_unique<MainWindow>(process, main));
  MainWindow* window = windows_.back().get();
  if (!window->complete()) {
    ADD_FAILURE() << "controls not found at their places: " << window->missing();
    return nullptr;
  }
  return window;
}

MainWindow* QuillamorTest::Launch() {
  Process* process = Start(ProgramsUnderTest().quillamor, NewFolder(), "Quillamor.exe");
  return process ? WaitForMainWindow(*process) : nullptr;
}

HWND QuillamorTest::WaitForDialog(Process& process) {
  HWND dialog = nullptr;
  WaitUntil(
      [&] {
        const auto dialogs = process.Dialogs();
        // Exactly one dialog, and a visible one, counts; two dialogs count as none. dialog keeps
        // the last poll's result after the wait.
        dialog = dialogs.size() == 1 && IsWindowVisible(dialogs[0]) ? dialogs[0] : nullptr;
        return dialog != nullptr || !process.Running();
      },
      kTimeoutMs);
  if (!dialog) ADD_FAILURE() << "no dialog box appeared; dialogs: " << process.Dialogs().size();
  return dialog;
}

void QuillamorTest::Dismiss(const MessageBoxView& box) {
  HWND ok = nullptr;
  for (std::size_t i = 0; i < box.buttons.size(); ++i)
    if (GetDlgCtrlID(box.buttons[i]) == IDOK) ok = box.buttons[i];
  ASSERT_NE(ok, nullptr) << "the box has no OK button";
  // Posted rather than sent, so the driver is not held while the box handles the click.
  ASSERT_TRUE(PostMessageA(ok, BM_CLICK, 0, 0));
  EXPECT_TRUE(WaitUntil([&] { return !IsWindow(box.window); }, kTimeoutMs))
      << "the box stayed open after OK";
}

std::string Inspect(Process& process, InspectOp op, HWND window) {
  std::string reply, error;
  if (!process.inspector().Ask(op, window, reply, error)) {
    ADD_FAILURE() << "inspector: " << error;
    // Adds the failure and returns this text instead, so the case goes on.
    return "<inspector failed>";
  }
  return reply;
}

}  // namespace e2e
