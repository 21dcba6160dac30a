// The main window as the user meets it: caption, frame, controls, menu, the state after showing,
// the clipboard choice, Clear, keys that must do nothing, and the ways to close it.
#include <gtest/gtest.h>

#include <cstring>
#include <sstream>
#include <tuple>

#include "fixture.h"

namespace e2e {
namespace {

using MainWindowTest = QuillamorTest;

// The system control class a kind of control is built on.
const char* BaseClass(Kind kind) {
  switch (kind) {
    case Kind::Edit:
      return "Edit";
    case Kind::PushButton:
    case Kind::RadioButton:
      return "Button";
    case Kind::Label:
    case Kind::Image:
      return "Static";
  }
  return "?";
}

std::string RealClass(HWND window) {
  char name[256] = {};
  RealGetWindowClassA(window, name, sizeof name);
  return name;
}

struct FontView {
  std::string face;
  long height = 0, weight = 0;
  int charset = -1;
};

// Reads the inspector's "face\theight\tweight\tcharset".
FontView ParseFont(const std::string& reply) {
  FontView font;
  std::istringstream in(reply);
  std::getline(in, font.face, '\t');
  in >> font.height >> font.weight >> font.charset;
  return font;
}

TEST_F(MainWindowTest, ShownWindowHasItsCaptionAFixedFrameAndItsClientSize) {
  MainWindow* w = Launch();
  ASSERT_TRUE(w);
  EXPECT_EQ(Sjis(WindowText(w->window())), Sjis(kCaption));

  const LONG style = GetWindowLongA(w->window(), GWL_STYLE);
  EXPECT_TRUE(style & WS_SYSMENU) << "no system menu and close box";
  EXPECT_TRUE(style & WS_MINIMIZEBOX) << "no minimise button";
  EXPECT_FALSE(style & WS_MAXIMIZEBOX) << "a maximise button";
  EXPECT_FALSE(style & WS_THICKFRAME) << "a sizing frame";
  EXPECT_EQ(style & WS_CAPTION, WS_CAPTION) << "no caption bar";

  RECT client{};
  GetClientRect(w->window(), &client);
  EXPECT_EQ(client.right - client.left, 362);
  EXPECT_EQ(client.bottom - client.top, 290);

}

// The executable's version resource names the version the caption shows.
TEST_F(MainWindowTest, VersionResourceNamesTheVersionOfTheCaption) {
  const std::string& exe = ProgramsUnderTest().quillamor;
  DWORD ignored = 0;
  const DWORD size = GetFileVersionInfoSizeA(exe.c_str(), &ignored);
  ASSERT_GT(size, 0u) << "no version resource in " << exe;
  std::vector<char> info(size);
  ASSERT_TRUE(GetFileVersionInfoA(exe.c_str(), 0, size, info.data()));
  for (const char* key : {"\\StringFileInfo\\041103A4\\FileVersion", "\\StringFileInfo\\041103A4\\ProductVersion"}) {
    char* text = nullptr;
    UINT length = 0;
    ASSERT_TRUE(VerQueryValueA(info.data(), key, reinterpret_cast<void**>(&text), &length) && text) << key;
    EXPECT_EQ(Sjis(text), Sjis(QUILLAMOR_VERSION_TEXT)) << key;
    const std::string caption = kCaption;
    EXPECT_EQ(caption.substr(caption.size() - std::strlen(text)), text) << key;
  }
  VS_FIXEDFILEINFO* fixed = nullptr;
  UINT length = 0;
  ASSERT_TRUE(VerQueryValueA(info.data(), "\\", reinterpret_cast<void**>(&fixed), &length) && fixed);
  EXPECT_EQ(fixed->dwFileVersionMS, static_cast<DWORD>(MAKELONG(0, QUILLAMOR_VERSION_MAJOR)));
  EXPECT_EQ(fixed->dwFileVersionLS, static_cast<DWORD>(MAKELONG(0, QUILLAMOR_VERSION_MINOR)));
}

// The taskbar button belongs to the application's own window, whose text is the title: the main
// window is owned by it. Minimising the main window minimises the application (the main window is
// hidden, the button shows it minimised); restoring the application shows the main window again.
TEST_F(MainWindowTest, TaskbarButtonCarriesTheTitleAndMinimisesTheApplication) {
  MainWindow* w = Launch();
  ASSERT_TRUE(w);
  HWND application = nullptr;
  for (HWND top : w->process().TopLevelWindows(true))
    if (top != w->window() && GetWindow(top, GW_OWNER) == nullptr && ClassName(top) != "#32770")
      application = top;
  ASSERT_TRUE(application) << "no visible unowned window for the taskbar button";
  EXPECT_EQ(Sjis(WindowText(application)), Sjis(kTitle));
  EXPECT_EQ(GetWindow(w->window(), GW_OWNER), application) << "the main window has a button of its own";

  ASSERT_TRUE(PostMessageA(w->window(), WM_SYSCOMMAND, SC_MINIMIZE, 0));
  EXPECT_TRUE(WaitUntil([&] { return IsIconic(application) && !IsWindowVisible(w->window()); }, kTimeoutMs));
  ASSERT_TRUE(PostMessageA(application, WM_SYSCOMMAND, SC_RESTORE, 0));
  EXPECT_TRUE(WaitUntil([&] { return !IsIconic(application) && IsWindowVisible(w->window()); }, kTimeoutMs));
  EXPECT_TRUE(w->process().Running());
}

TEST_F(MainWindowTest, EveryControlSitsAtItsPlaceWithItsClassTextAndFace) {
  MainWindow* w = Launch();
  ASSERT_TRUE(w);
  for (const ControlLayout& c : kLayout) {
    SCOPED_TRACE(c.member);
    HWND control = ChildAt(w->window(), c);
    if (!control) {
      ADD_FAILURE() << "no control at " << c.left << "," << c.top << " sized " << c.width << "x" << c.height;
      continue;
    }
    EXPECT_TRUE(IsWindowVisible(control));
    EXPECT_EQ(RealClass(control), BaseClass(c.kind)) << "class " << ClassName(control);
    const LONG style = GetWindowLongA(control, GWL_STYLE);
    if (c.kind == Kind::PushButton) {
      EXPECT_EQ(style & BS_TYPEMASK, BS_PUSHBUTTON) << "not a plain push button";
    }
    if (c.kind == Kind::RadioButton) {
      const LONG type = style & BS_TYPEMASK;
      EXPECT_TRUE(type == BS_RADIOBUTTON || type == BS_AUTORADIOBUTTON) << "button type " << type;
    }
    if (c.kind == Kind::Edit) {
      EXPECT_FALSE(style & ES_MULTILINE) << "not a single-line box";
    }
    if (c.kind != Kind::Image) {
      EXPECT_EQ(Sjis(WindowText(control)), Sjis(c.text));
    }
    if (c.face) {
      const FontView font = ParseFont(Inspect(w->process(), InspectOp::Font, control));
      EXPECT_EQ(Sjis(font.face), Sjis(c.face));
      EXPECT_EQ(font.height, -12) << "character height of 12 pixels";
      EXPECT_EQ(font.charset, SHIFTJIS_CHARSET);
      if (c.bold) {
        EXPECT_GE(font.weight, FW_BOLD);
      } else {
        EXPECT_LT(font.weight, FW_BOLD);
      }
    }
  }
}

// Menu lines without the command ids: depth, kind (P sub-menu, I item, S separator) and text.
std::vector<std::string> MenuOutline(const std::string& reply) {
  std::vector<std::string> outline;
  std::istringstream in(reply);
  for (std::string line; std::getline(in, line);) {
    std::istringstream fields(line);
    std::string depth, kind, id, text;
    fields >> depth >> kind >> id;
    std::getline(fields, text);
    if (!text.empty() && text[0] == ' ') text.erase(0, 1);
    outline.push_back(depth + " " + kind + " " + text);
  }
  return outline;
}

TEST_F(MainWindowTest, MenuBarHoldsHelpAndOtherWithTheirItemsInOrder) {
  MainWindow* w = Launch();
  ASSERT_TRUE(w);
  const std::vector<std::string> expected = {
      "0 P ヘルプ",
      "1 I ホームページ",
      "1 I メール",
      "1 S ",
      "1 I バージョン",
      "0 P その他",
      "1 I ﾃﾞｨｽｸﾄｯﾌﾟにｼｮｰﾄｶｯﾄ作成",
  };
  const std::vector<std::string> outline = MenuOutline(Inspect(w->process(), InspectOp::Menu, w->window()));
  ASSERT_EQ(outline.size(), expected.size());
  for (std::size_t i = 0; i < expected.size(); ++i) EXPECT_EQ(Sjis(outline[i]), Sjis(expected[i])) << "line " << i;
}

TEST_F(MainWindowTest, WithoutSettingsFileTheNoCopyChoiceIsCheckedAndTheFocusIsInTheShiftJisBox) {
  MainWindow* w = Launch();
  ASSERT_TRUE(w);
  EXPECT_TRUE(w->Checked(w->RadioButton2));
  EXPECT_FALSE(w->Checked(w->RadioButton1));
  EXPECT_EQ(w->Focus(), w->Edit2);
}

// Clicks on the two clipboard choices, and the one that is checked after the last of them.
struct ChoiceCase {
  const char* name;
  std::vector<HWND MainWindow::*> clicks;
  HWND MainWindow::*checked;
};
void PrintTo(const ChoiceCase& c, std::ostream* os) { *os << c.name; }

class ClickingAClipboardChoice : public QuillamorTest, public ::testing::WithParamInterface<ChoiceCase> {};

TEST_P(ClickingAClipboardChoice, ChecksItAndUnchecksTheOther) {
  const ChoiceCase& c = GetParam();
  MainWindow* w = Launch();
  ASSERT_TRUE(w);
  for (HWND MainWindow::*radio : c.clicks) ASSERT_TRUE(w->Click(w->*radio));
  const HWND checked = w->*c.checked;
  const HWND other = checked == w->RadioButton1 ? w->RadioButton2 : w->RadioButton1;
  EXPECT_TRUE(w->Checked(checked));
  EXPECT_FALSE(w->Checked(other));
}

INSTANTIATE_TEST_SUITE_P(
    Clicks, ClickingAClipboardChoice,
    ::testing::Values(ChoiceCase{"CopyAfterNoCopy", {&MainWindow::RadioButton1}, &MainWindow::RadioButton1},
                      ChoiceCase{"NoCopyAfterCopy",
                                 {&MainWindow::RadioButton1, &MainWindow::RadioButton2},
                                 &MainWindow::RadioButton2},
                      ChoiceCase{"TheCheckedOneAgain",
                                 {&MainWindow::RadioButton1, &MainWindow::RadioButton2, &MainWindow::RadioButton2},
                                 &MainWindow::RadioButton2}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(MainWindowTest, ClearEmptiesAllFourBoxesAndPutsTheFocusInTheShiftJisBox) {
  MainWindow* w = Launch();
  ASSERT_TRUE(w);
  ASSERT_TRUE(w->Click(w->RadioButton1));
  ASSERT_TRUE(PutClipboardText(kClipboardSentinel));
  SetWindowTextBytes(w->Edit1, "あA");
  SetWindowTextBytes(w->Edit2, "82A0 41");
  SetWindowTextBytes(w->Edit3, " 2422 ");
  SetWindowTextBytes(w->Edit4, "6422 ");
  ASSERT_TRUE(w->ClickInto(w->Edit4));
  ASSERT_EQ(w->Focus(), w->Edit4);

  ASSERT_TRUE(w->Click(w->Button2));

  for (HWND box : {w->Edit1, w->Edit2, w->Edit3, w->Edit4}) EXPECT_EQ(Sjis(WindowText(box)), Sjis(""));
  EXPECT_EQ(w->Focus(), w->Edit2);
  EXPECT_TRUE(w->Checked(w->RadioButton1)) << "Clear changed the clipboard choice";
  EXPECT_FALSE(w->Checked(w->RadioButton2));
  EXPECT_EQ(Sjis(ClipboardText().value_or("<none>")), Sjis(kClipboardSentinel));
  EXPECT_TRUE(w->process().Dialogs().empty());
}

// Enter is no shortcut for Convert and Escape none for closing: no button is the default or the
// cancel button.
struct KeyCase {
  const char* name;
  UINT key;
  const char* box;  // the box that has the focus
};
void PrintTo(const KeyCase& k, std::ostream* os) { *os << k.name; }

class EnterOrEscapeInABox : public QuillamorTest, public ::testing::WithParamInterface<KeyCase> {};

TEST_P(EnterOrEscapeInABox, ChangesNothing) {
  const KeyCase& k = GetParam();
  MainWindow* w = Launch();
  ASSERT_TRUE(w);
  ASSERT_TRUE(w->Click(w->RadioButton1));
  ASSERT_TRUE(PutClipboardText(kClipboardSentinel));
  // Lists that a conversion would turn into a new result and trim.
  const std::pair<HWND, std::string> boxes[] = {
      {w->Edit1, "前の結果"}, {w->Edit2, "82A0"}, {w->Edit3, " 2422 "}, {w->Edit4, " 6422"}};
  for (const auto& [box, text] : boxes) SetWindowTextBytes(box, text);
  HWND focused = std::string(k.box) == "Edit2" ? w->Edit2 : std::string(k.box) == "Edit3" ? w->Edit3 : w->Edit4;
  ASSERT_TRUE(w->ClickInto(focused));
  ASSERT_EQ(w->Focus(), focused);
  // Keys posted this way do reach the box: a digit typed at the end of its text appears there.
  const std::string before = WindowText(focused);
  ASSERT_TRUE(Ask(focused, EM_SETSEL, before.size(), before.size()));
  ASSERT_TRUE(w->PressKey(focused, '7'));
  ASSERT_EQ(Sjis(WindowText(focused)), Sjis(before + "7"));
  SetWindowTextBytes(focused, before);

  ASSERT_TRUE(w->PressKey(focused, k.key)) << "the program stopped answering";

  EXPECT_TRUE(w->process().Running());
  EXPECT_TRUE(IsWindowVisible(w->window()));
  EXPECT_TRUE(w->process().Dialogs().empty()) << "a box came up";
  for (const auto& [box, text] : boxes) EXPECT_EQ(Sjis(WindowText(box)), Sjis(text));
  EXPECT_EQ(Sjis(ClipboardText().value_or("<none>")), Sjis(kClipboardSentinel));
}

INSTANTIATE_TEST_SUITE_P(Keys, EnterOrEscapeInABox,
                         ::testing::Values(KeyCase{"EnterInShiftJisBox", VK_RETURN, "Edit2"},
                                           KeyCase{"EnterInJisBox", VK_RETURN, "Edit3"},
                                           KeyCase{"EnterInFanucBox", VK_RETURN, "Edit4"},
                                           KeyCase{"EscapeInShiftJisBox", VK_ESCAPE, "Edit2"}),
                         [](const auto& info) { return std::string(info.param.name); });

// Tab walks the controls in their tab order, from the Shift-JIS box round to it again. Of the two
// radio buttons only the checked one is a stop; the labels and the picture are none.
TEST_F(MainWindowTest, TabWalksTheTabOrder) {
  MainWindow* w = Launch();
  ASSERT_TRUE(w);
  ASSERT_EQ(w->Focus(), w->Edit2);
  const std::pair<HWND, const char*> order[] = {
      {w->Edit3, "Edit3"},     {w->Edit4, "Edit4"},   {w->Button1, "Button1"},
      {w->Button2, "Button2"}, {w->Button3, "Button3"}, {w->RadioButton2, "RadioButton2"},
      {w->Edit1, "Edit1"},     {w->Edit2, "Edit2"}};
  for (const auto& [control, name] : order) {
    ASSERT_TRUE(w->PressKey(w->Focus(), VK_TAB)) << "the program stopped answering";
    ASSERT_EQ(w->Focus(), control) << "Tab did not move on to " << name;
  }
}

// Every way of closing ends the program with exit code 0.
class EveryCloseRequest : public QuillamorTest, public ::testing::WithParamInterface<CloseRequest> {};

TEST_P(EveryCloseRequest, EndsTheProgramWithExitCodeZero) {
  MainWindow* w = Launch();
  ASSERT_TRUE(w);
  ASSERT_TRUE(w->RequestClose(GetParam()));
  ASSERT_TRUE(w->process().WaitExit(kTimeoutMs)) << "still running";
  EXPECT_EQ(w->process().ExitCode(), 0u);
}

INSTANTIATE_TEST_SUITE_P(Ways, EveryCloseRequest, ::testing::ValuesIn(kCloseRequests),
                         [](const auto& info) { return NameOf(info.param); });

}  // namespace
}  // namespace e2e
