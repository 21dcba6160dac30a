// Messages that name windows the main window did not create: a window of another process that
// carries data of its own, and windows of the program that are no controls (the application's
// own window, the error box). The program must neither crash nor act on them.
#include <gtest/gtest.h>

#include "fixture.h"

namespace e2e {
namespace {

enum class Named { ForeignWindowWithUserData, ApplicationWindow, ErrorBox };

std::string NameOf(Named named) {
  switch (named) {
    case Named::ForeignWindowWithUserData: return "ForeignWindowWithUserData";
    case Named::ApplicationWindow: return "ApplicationWindow";
    case Named::ErrorBox: return "ErrorBox";
  }
  return "unknown";
}
void PrintTo(Named named, std::ostream* os) { *os << NameOf(named); }

// A window of the driver's own whose user data is a value no object of the program lives at.
class ForeignWindow {
 public:
  ForeignWindow() {
    window_ = CreateWindowExA(0, "STATIC", "e2e foreign", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr,
                              GetModuleHandleA(nullptr), nullptr);
    if (window_) SetWindowLongPtrA(window_, GWLP_USERDATA, static_cast<LONG_PTR>(0xDEAD0000));
  }
  ~ForeignWindow() {
    if (window_) DestroyWindow(window_);
  }
  HWND window() const { return window_; }

 private:
  HWND window_ = nullptr;
};

// What the user sees and what a conversion or a click on a radio button would change.
struct Observed {
  std::string edit1, edit2, edit3, edit4;
  bool radio1 = false, radio2 = false;
  std::string clipboard;
  friend bool operator==(const Observed&, const Observed&) = default;
};

Observed Observe(MainWindow& w) {
  return {WindowText(w.Edit1), WindowText(w.Edit2), WindowText(w.Edit3), WindowText(w.Edit4),
          w.Checked(w.RadioButton1), w.Checked(w.RadioButton2), ClipboardText().value_or("<no text>")};
}

void PrintTo(const Observed& o, std::ostream* os) {
  *os << "Edit1 " << ::testing::PrintToString(Sjis(o.edit1)) << ", Edit2 " << ::testing::PrintToString(Sjis(o.edit2))
      << ", Edit3 " << ::testing::PrintToString(Sjis(o.edit3)) << ", Edit4 " << ::testing::PrintToString(Sjis(o.edit4))
      << ", radio buttons " << o.radio1 << o.radio2 << ", clipboard " << ::testing::PrintToString(Sjis(o.clipboard));
}

class ForeignMessageTest : public QuillamorTest, public ::testing::WithParamInterface<Named> {};

TEST_P(ForeignMessageTest, NeitherCrashesNorChangesAnything) {
  MainWindow* w = Launch();
  ASSERT_TRUE(w);
  ASSERT_TRUE(w->Click(w->RadioButton1));  // a conversion would copy its result
  SetWindowTextBytes(w->Edit1, "前の結果");
  // A list a conversion would show, or one that fails after its first token.
  SetWindowTextBytes(w->Edit2, GetParam() == Named::ErrorBox ? "41 G1" : "82A0");
  SetWindowTextBytes(w->Edit3, " 2422 ");

  ForeignWindow foreign;
  HWND named = nullptr;
  MessageBoxView box;
  switch (GetParam()) {
    case Named::ForeignWindowWithUserData:
      ASSERT_TRUE(foreign.window());
      ASSERT_EQ(GetWindowLongPtrA(foreign.window(), GWLP_USERDATA), static_cast<LONG_PTR>(0xDEAD0000));
      named = foreign.window();
      break;
    case Named::ApplicationWindow:
      for (HWND top : w->process().TopLevelWindows(true))
        if (top != w->window() && GetWindow(top, GW_OWNER) == nullptr && ClassName(top) != "#32770") named = top;
      break;
    case Named::ErrorBox: {
      ASSERT_TRUE(w->Click(w->Button1));
      HWND dialog = WaitForDialog(w->process());
      ASSERT_TRUE(dialog);
      box = ReadMessageBox(dialog);
      named = dialog;
      break;
    }
  }
  ASSERT_TRUE(named) << "no window to name";
  ASSERT_TRUE(PutClipboardText(kClipboardSentinel));
  const Observed before = Observe(*w);

  // Identifiers of controls that would convert or change the clipboard choice if the program
  // went by the identifier alone.
  for (HWND control : {w->Button1, w->RadioButton2}) {
    const WORD id = static_cast<WORD>(GetDlgCtrlID(control));
    for (WORD code : {WORD{BN_CLICKED}, WORD{EN_CHANGE}}) {
      ASSERT_TRUE(w->PostAndWait(w->window(), WM_COMMAND, MAKEWPARAM(id, code), reinterpret_cast<LPARAM>(named)))
          << "the program stopped answering after WM_COMMAND " << code;
    }
  }
  // Wine does not send the colour messages to another process; posted, they reach the window
  // procedure all the same.
  const HDC dc = GetDC(nullptr);
  for (UINT message : {UINT{WM_CTLCOLOREDIT}, UINT{WM_CTLCOLORSTATIC}}) {
    ASSERT_TRUE(w->PostAndWait(w->window(), message, reinterpret_cast<WPARAM>(dc), reinterpret_cast<LPARAM>(named)))
        << "the program stopped answering after message " << message;
  }
  ReleaseDC(nullptr, dc);

  ASSERT_TRUE(w->process().Running()) << "the program ended";
  EXPECT_TRUE(Ask(w->window(), WM_NULL)) << "the program stopped answering";
  if (GetParam() == Named::ErrorBox) {
    EXPECT_EQ(w->process().Dialogs().size(), 1u);
    Dismiss(box);
  } else {
    EXPECT_TRUE(w->process().Dialogs().empty()) << "a box came up";
  }
  EXPECT_EQ(Observe(*w), before);
  EXPECT_TRUE(IsWindowVisible(w->window()));
}

INSTANTIATE_TEST_SUITE_P(Windows, ForeignMessageTest,
                         ::testing::Values(Named::ForeignWindowWithUserData, Named::ApplicationWindow,
                                           Named::ErrorBox),
                         [](const auto& info) { return NameOf(info.param); });

}  // namespace
}  // namespace e2e
