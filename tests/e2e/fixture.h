// What every case shares: a fresh copy of the program in a folder of its own, its main window
// with its controls found by their place in the client area, and the ways a user works them.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "Version.h"
#include "driver.h"

namespace e2e {

// The window's caption once it is shown.
inline constexpr char kCaption[] = "各コードからTessavin  Ver" QUILLAMOR_VERSION_TEXT;
// The application title: the error box's caption.
inline constexpr char kTitle[] = "Tessavin";
// What the driver puts on the clipboard to see whether the program touches it.
inline constexpr char kClipboardSentinel[] = "e2e sentinel クリップボード";

enum class Kind { Edit, PushButton, RadioButton, Label, Image };

// One control of the main window as the user sees it: where it is in the client area, how big,
// what it says and in which face.
struct ControlLayout {
  const char* member;
  Kind kind;
  int left, top, width, height;
  const char* text;
  const char* face;  // nullptr: no font to check (the picture)
  bool bold;
};

inline constexpr char kWindowFace[] = "ＭＳ Ｐゴシック";
inline constexpr char kLabelFace[] = "ＭＳ ゴシック";

inline constexpr ControlLayout kLayout[] = {
    {"Label1", Kind::Label, 4, 8, 72, 12, "ｼﾌﾄJISｺｰﾄﾞ  ", kLabelFace, false},
    {"Edit2", Kind::Edit, 34, 23, 300, 20, "", kWindowFace, false},
    {"Label2", Kind::Label, 4, 58, 54, 12, "JISｺｰﾄﾞ  ", kLabelFace, false},
    {"Edit3", Kind::Edit, 34, 73, 300, 20, "", kWindowFace, false},
    {"Label3", Kind::Label, 4, 108, 60, 12, "ﾌｧﾅｯｸｺｰﾄﾞ ", kLabelFace, false},
    {"Edit4", Kind::Edit, 34, 123, 300, 20, "", kWindowFace, false},
    {"Image1", Kind::Image, 128, 152, 49, 33, "", nullptr, false},
    {"Edit1", Kind::Edit, 36, 194, 300, 20, "", kWindowFace, false},
    {"RadioButton1", Kind::RadioButton, 14, 194, 17, 17, "", kWindowFace, false},
    {"RadioButton2", Kind::RadioButton, 14, 224, 320, 17, "変換後ｸﾘｯﾌﾟﾎﾞｰﾄﾞに移動無し　　", kWindowFace, true},
    {"Button1", Kind::PushButton, 12, 258, 70, 25, "変換", kWindowFace, false},
    {"Button2", Kind::PushButton, 92, 258, 70, 25, "クリアー", kWindowFace, false},
    {"Button3", Kind::PushButton, 172, 258, 70, 25, "終了", kWindowFace, false},
};

// The ways a user asks the main window to close.
enum class CloseRequest { ExitButton, CloseBox, SystemMenuClose, TaskbarClose };
inline constexpr CloseRequest kCloseRequests[] = {CloseRequest::ExitButton, CloseRequest::CloseBox,
                                                  CloseRequest::SystemMenuClose, CloseRequest::TaskbarClose};
std::string NameOf(CloseRequest request);
void PrintTo(CloseRequest request, std::ostream* os);

// The child window of `parent` whose outer rectangle, in `parent`'s client coordinates, is
// exactly the given one; null when there is none.
HWND ChildAt(HWND parent, int left, int top, int width, int height);
HWND ChildAt(HWND parent, const ControlLayout& layout);

// The main window of one running copy, and the user's actions on it.
class MainWindow {
 public:
  MainWindow(Process& process, HWND window);

  HWND window() const { return window_; }
  Process& process() const { return process_; }
  // Every control of the layout table was found.
  bool complete() const;
  std::string missing() const;

  HWND Edit1, Edit2, Edit3, Edit4, Button1, Button2, Button3, RadioButton1, RadioButton2;

  // A click, posted as the user's would be: the program handles it in its own time, and a
  // modal box it opens does not block the driver. Returns once the program has handled it (or
  // sits in a modal box it opened).
  bool Click(HWND button);
  // A key press posted to `target` (key down, key up), then waits as Click does. The character
  // comes from the program's own message loop translating the key, as for a real key.
  bool PressKey(HWND target, UINT virtual_key);
  // A mouse click into the box, which takes the keyboard focus there.
  bool ClickInto(HWND box);
  // The window that has the program's keyboard focus.
  HWND Focus() const;
  bool Checked(HWND radio) const;

  // Posts the close request as the user's action would come: a click of Exit, WM_CLOSE (the
  // close box), the system menu's Close, or the taskbar button's Close (sent to the application's
  // window, which owns the main window). Returns at once; false when it could not be posted.
  bool RequestClose(CloseRequest request);

  // Posts `msg`, then a marker behind it, and waits for the marker: posted messages are handled
  // in order, so the one before it has been handled.
  bool PostAndWait(HWND target, UINT msg, WPARAM wp, LPARAM lp);

 private:
  bool PostAndWait(const std::vector<MSG>& messages);

  Process& process_;
  HWND window_;
};

class QuillamorTest : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;

  // A fresh folder, removed after the case.
  TempFolder& NewFolder();
  // Copies `exe` into `folder` as `name` and starts it there; the process is ended after the
  // case if it still runs. Null (and a failure) when it cannot be started.
  Process* Start(const std::string& exe, TempFolder& folder, const std::string& name,
                 bool suspended = false);
  // Starts `exe` where it lies, with `folder` as its current directory; ended after the case as
  // Start's are. Null (and a failure) when it cannot be started.
  Process* StartInPlace(const std::string& exe, const std::string& folder, bool suspended = false);
  // The main window of `process` with all its controls; null (and a failure) when it does not
  // appear or lacks a control.
  MainWindow* WaitForMainWindow(Process& process);
  // Copies the program into a fresh folder as Quillamor.exe, starts it and waits for its main
  // window.
  MainWindow* Launch();

  // The one visible dialog of `process`, once it is up; null (and a failure) otherwise.
  HWND WaitForDialog(Process& process);
  // Clicks the box's OK button and waits for the box to go.
  void Dismiss(const MessageBoxView& box);

  std::vector<std::unique_ptr<Process>> processes_;
  std::vector<std::unique_ptr<TempFolder>> folders_;
  std::vector<std::unique_ptr<MainWindow>> windows_;
};

// The value of `key` in section Main of the settings file `ini`, as the profile functions read
// it; "<none>" when there is none.
std::string SettingsValue(const std::string& ini, const char* key);

// Adds a failure naming the step and the reason when the inspector cannot answer.
std::string Inspect(Process& process, InspectOp op, HWND window);

}  // namespace e2e
