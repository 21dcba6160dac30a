// Start-up: one copy per executable file name, and a start-up that fails shows its error and ends.
#include <gtest/gtest.h>

#include "fixture.h"

namespace e2e {
namespace {

using StartupTest = QuillamorTest;

// A window of the driver's own, to hold the foreground: whether a start-up activates the
// running copy shows in whether the foreground moves.
class ForegroundHolder {
 public:
  ForegroundHolder() {
    window_ = CreateWindowExA(0, "STATIC", "e2e foreground", WS_POPUP | WS_VISIBLE, 900, 700,
                              80, 40, nullptr, nullptr, GetModuleHandleA(nullptr), nullptr);
    SetForegroundWindow(window_);
    WaitUntil([&] { return GetForegroundWindow() == window_; }, kTimeoutMs);
  }
  ~ForegroundHolder() { DestroyWindow(window_); }
  HWND window() const { return window_; }

 private:
  HWND window_;
};

// True when top-level window `a` lies above `b` in the z-order.
bool IsAbove(HWND a, HWND b) {
  for (HWND w = GetTopWindow(nullptr); w; w = GetWindow(w, GW_HWNDNEXT)) {
    if (w == a) return true;
    if (w == b) return false;
  }
  return false;
}

TEST_F(StartupTest, SecondCopyOfTheSameFileNameEndsAtOnceWithoutAnyWindow) {
  MainWindow* first = Launch();
  ASSERT_TRUE(first);
  ForegroundHolder holder;
  ASSERT_EQ(GetForegroundWindow(), holder.window()) << "the driver could not take the foreground";
  ASSERT_TRUE(IsAbove(holder.window(), first->window()));

  Process* second = Start(ProgramsUnderTest().quillamor, NewFolder(), "Quillamor.exe", /*suspended=*/true);
  ASSERT_TRUE(second);
  WindowEventLog events(second->id());
  ASSERT_TRUE(events.hooked());
  second->Resume();
  ASSERT_TRUE(second->WaitExit(kStartTimeoutMs)) << "the second copy keeps running";
  EXPECT_EQ(second->ExitCode(), 0u);
  PumpDriverMessages();
  EXPECT_EQ(events.windows_created(), 0) << "the second copy created windows";
  EXPECT_EQ(GetForegroundWindow(), holder.window()) << "the running copy was activated";
  EXPECT_TRUE(IsAbove(holder.window(), first->window())) << "the running copy was brought to the front";
  EXPECT_TRUE(first->process().Running());
  EXPECT_TRUE(IsWindowVisible(first->window()));
}

TEST_F(StartupTest, CopyUnderAnotherFileNameRunsBesideTheFirst) {
  MainWindow* first = Launch();
  ASSERT_TRUE(first);
  Process* other = Start(ProgramsUnderTest().quillamor, NewFolder(), "QuillamorZwei.exe", /*suspended=*/true);
  ASSERT_TRUE(other);
  WindowEventLog events(other->id());
  other->Resume();
  MainWindow* second = WaitForMainWindow(*other);
  ASSERT_TRUE(second);
  EXPECT_EQ(Sjis(WindowText(second->window())), Sjis(kCaption));
  EXPECT_TRUE(first->process().Running());
  // The event log sees a starting copy's windows; its silence in the case above means something.
  EXPECT_GT(events.windows_created(), 0);
}

TEST_F(StartupTest, NewCopyRunsOnceTheFirstHasEnded) {
  MainWindow* first = Launch();
  ASSERT_TRUE(first);
  ASSERT_TRUE(PostMessageA(first->Button3, BM_CLICK, 0, 0));
  ASSERT_TRUE(first->process().WaitExit(kTimeoutMs));
  ASSERT_EQ(first->process().ExitCode(), 0u);

  MainWindow* next = Launch();
  ASSERT_TRUE(next);
  EXPECT_EQ(Sjis(WindowText(next->window())), Sjis(kCaption));
}

TEST_F(StartupTest, FailingMainWindowShowsOneErrorBoxThenEndsWithExitCodeZero) {
  if (ProgramsUnderTest().failing_start.empty())
    GTEST_SKIP() << "QuillamorFailingStart.exe is not built (--failing-start= not given)";
  Process* process = Start(ProgramsUnderTest().failing_start, NewFolder(), "QuillamorFailingStart.exe");
  ASSERT_TRUE(process);
  HWND dialog = WaitForDialog(*process);
  ASSERT_TRUE(dialog);
  const MessageBoxView box = ReadMessageBox(dialog);
  EXPECT_EQ(process->Dialogs().size(), 1u);
  EXPECT_EQ(Sjis(box.caption), Sjis(kTitle));
  EXPECT_FALSE(box.text.empty());
  ASSERT_TRUE(box.icon) << "no icon in the box";
  EXPECT_EQ(Inspect(*process, InspectOp::Icon, box.icon), "hand");
  ASSERT_EQ(box.buttons.size(), 1u);
  EXPECT_EQ(box.button_texts[0], "OK");
  // The box waits for the user: nothing ends before it is dismissed.
  EXPECT_TRUE(process->Running());

  Dismiss(box);
  ASSERT_TRUE(process->WaitExit(kTimeoutMs)) << "still running after the box was dismissed";
  EXPECT_EQ(process->ExitCode(), 0u);
}

}  // namespace
}  // namespace e2e
