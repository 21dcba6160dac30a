// The Convert button, worked as a user would: lists typed into the boxes, the clipboard choice
// clicked, the result read from the result box, the clipboard and the error box.
#include <gtest/gtest.h>

#include "fixture.h"

namespace e2e {
namespace {

enum class Clip {
  Untouched,    // the driver's sentinel is still there
  HoldsResult,  // the clipboard holds the result box's text, which is all selected
};

struct ConvertCase {
  const char* name;
  // Before: the three input boxes, the result box, and whether RadioButton1 (copy) is clicked.
  const char* edit2;
  const char* edit3;
  const char* edit4;
  const char* edit1_before;
  bool copy;
  // After. Edit2 never changes; nullptr for Edit3 or Edit4: as before.
  const char* edit1;
  const char* edit3_after;
  const char* edit4_after;
  const char* error;  // the text the conversion failed on ("0xG1"); nullptr: no error box
  Clip clip;
};

void PrintTo(const ConvertCase& c, std::ostream* os) { *os << c.name; }

// The error box's text for a conversion that failed on `number`.
std::string ConversionError(const std::string& number) {
  return "'" + number + "' は整数ではありません.";
}

constexpr const char* kSame = nullptr;
constexpr const char* kNoError = nullptr;

const ConvertCase kCases[] = {
    // One box filled: each code system on its own.
    {"ShiftJisList", "82A0 41", "", "", "前", false, "あA", kSame, kSame, kNoError, Clip::Untouched},
    {"ShiftJisListCopied", "82A0 41", "", "", "前", true, "あA", kSame, kSame, kNoError, Clip::HoldsResult},
    {"JisListCopied", "", "2422 2424 41", "", "前", true, "あいA", kSame, kSame, kNoError, Clip::HoldsResult},
    {"FanucList", "", "", "6422 6424", "前", false, "あい", kSame, kSame, kNoError, Clip::Untouched},
    {"LeadByteAndTrailByteInTwoTokens", "82 A0", "", "", "前", true, "あ", kSame, kSame, kNoError, Clip::HoldsResult},

    // Several boxes filled: Shift-JIS first, JIS second, FANUC last; the others are not touched,
    // not even trimmed.
    {"ShiftJisBoxWins", "41", " 2422 ", " 6422", "前", false, "A", kSame, kSame, kNoError, Clip::Untouched},
    {"JisBoxWinsOverFanuc", "", " 2424 ", " 6422", "前", false, "い", "2424", kSame, kNoError, Clip::Untouched},
    {"BlankShiftJisBoxWinsAndClearsTheResult", "   ", "2422", "", "前", true, "", kSame, kSame, kNoError, Clip::Untouched},
    {"BlankJisBoxWinsAndEndsTheCommand", "", "   ", "6422", "前", true, "前", "", kSame, kNoError, Clip::Untouched},

    // Trimming, written back into the JIS and FANUC boxes.
    {"JisBoxTrimmedAtBothEnds", "", "  \t2422\t ", "", "前", false, "あ", "2422", kSame, kNoError, Clip::Untouched},
    {"FanucBoxTrimmedAtTheStartOnly", "", "", "  6422 ", "前", false, "あ", kSame, "6422 ", kNoError, Clip::Untouched},

    // Lists too short to decode.
    {"SingleByteJisListKeepsTheResult", "", "4", "", "前", true, "前", kSame, kSame, kNoError, Clip::Untouched},
    {"SingleByteShiftJisListClearsTheResult", "4", "", "", "前", true, "", kSame, kSame, kNoError, Clip::Untouched},
    {"AllBoxesEmptyChangeNothing", "", "", "", "前の結果", true, "前の結果", kSame, kSame, kNoError, Clip::Untouched},

    // An empty result is still selected and copied.
    {"EmptyResultIsCopied", "00", "", "", "前", true, "", kSame, kSame, kNoError, Clip::HoldsResult},

    // Errors while rewriting: the result box keeps its text.
    {"JisEmptyToken", "", "2422  2424", "", "前", true, "前", kSame, kSame, "0x", Clip::Untouched},
    {"JisOneByteToken", "", "2422 4", "", "前", true, "前", kSame, kSame, "0x", Clip::Untouched},
    {"JisBadFirstByte", "", " GG22", "", "前", true, "前", "GG22", kSame, "0xGG", Clip::Untouched},
    {"JisBadSecondByte", "", "24G2", "", "前", true, "前", kSame, kSame, "0xG2", Clip::Untouched},
    {"FanucTwoTrailingBlanks", "", "", " 6422  ", "前", true, "前", kSame, "6422  ", "0x ", Clip::Untouched},
    {"FanucTokenEndingInItsBlank", "", "", "41 ", "前", true, "前", kSame, kSame, "0x ", Clip::Untouched},

    // Errors while decoding: the result box holds what came before the failing token.
    {"ShiftJisBadSecondToken", "41 G1", "", "", "前", true, "A", kSame, kSame, "0xG1", Clip::Untouched},
    {"ShiftJisBadFirstToken", "4G", "", "", "前", true, "", kSame, kSame, "0x4G", Clip::Untouched},
    {"ShiftJisBadSecondHalf", "41 82G0", "", "", "前", true, "A", kSame, kSame, "0xG0", Clip::Untouched},
    {"ShiftJisEmptyToken", "41  42", "", "", "前", true, "A", kSame, kSame, "0x", Clip::Untouched},
    {"JisListFailingInDecoding", "", "2422 zz", "", "前", true, "あ", kSame, kSame, "0xzz", Clip::Untouched},
};

class ClickingConvert : public QuillamorTest, public ::testing::WithParamInterface<ConvertCase> {
 protected:
  // The error box as the user sees it: captioned with the application title, the message with
  // its full stop, the stop icon, one OK button, and the main window disabled behind it. Once
  // dismissed, the window works on with the focus where it was.
  void CheckErrorBoxAndDismiss(MainWindow& w, const std::string& number) {
    HWND dialog = WaitForDialog(w.process());
    ASSERT_TRUE(dialog);
    const MessageBoxView box = ReadMessageBox(dialog);
    EXPECT_EQ(Sjis(box.caption), Sjis(kTitle));
    EXPECT_EQ(Sjis(box.text), Sjis(ConversionError(number)));
    ASSERT_TRUE(box.icon) << "no icon in the box";
    EXPECT_EQ(Inspect(w.process(), InspectOp::Icon, box.icon), "hand");
    ASSERT_EQ(box.buttons.size(), 1u);
    EXPECT_EQ(box.button_texts[0], "OK");
    EXPECT_FALSE(IsWindowEnabled(w.window())) << "the box is not modal to the main window";
    Dismiss(box);
    EXPECT_TRUE(WaitUntil([&] { return IsWindowEnabled(w.window()) != 0; }, kTimeoutMs));
    EXPECT_TRUE(w.process().Running());
    EXPECT_EQ(w.Focus(), w.Button1) << "the focus was not given back";
  }
};

TEST_P(ClickingConvert, ConvertsTheFirstFilledBoxOrShowsItsError) {
  const ConvertCase& c = GetParam();
  MainWindow* w = Launch();
  ASSERT_TRUE(w);
  if (c.copy) {
    ASSERT_TRUE(w->Click(w->RadioButton1));
    ASSERT_TRUE(w->Checked(w->RadioButton1));
  }
  ASSERT_TRUE(PutClipboardText(kClipboardSentinel));
  SetWindowTextBytes(w->Edit1, c.edit1_before);
  SetWindowTextBytes(w->Edit2, c.edit2);
  SetWindowTextBytes(w->Edit3, c.edit3);
  SetWindowTextBytes(w->Edit4, c.edit4);

  ASSERT_TRUE(w->Click(w->Button1)) << "the program stopped answering";

  if (c.error) {
    CheckErrorBoxAndDismiss(*w, c.error);
  } else {
    const std::vector<HWND> dialogs = w->process().Dialogs();
    EXPECT_TRUE(dialogs.empty()) << "an error box came up: "
                                 << ::testing::PrintToString(Sjis(ReadMessageBox(dialogs.at(0)).text));
  }
  EXPECT_EQ(Sjis(WindowText(w->Edit1)), Sjis(c.edit1));
  EXPECT_EQ(Sjis(WindowText(w->Edit2)), Sjis(c.edit2));
  EXPECT_EQ(Sjis(WindowText(w->Edit3)), Sjis(c.edit3_after ? c.edit3_after : c.edit3));
  EXPECT_EQ(Sjis(WindowText(w->Edit4)), Sjis(c.edit4_after ? c.edit4_after : c.edit4));

  const std::optional<std::string> clipboard = ClipboardText();
  if (c.clip == Clip::Untouched) {
    EXPECT_EQ(Sjis(clipboard.value_or("<no text>")), Sjis(kClipboardSentinel));
  } else {
    EXPECT_EQ(Sjis(clipboard.value_or("<no text>")), Sjis(c.edit1));
    // All of the result box is selected: the selection equals the one select-all gives.
    const auto selection = Ask(w->Edit1, EM_GETSEL);
    ASSERT_TRUE(Ask(w->Edit1, EM_SETSEL, 0, -1));
    EXPECT_EQ(selection, Ask(w->Edit1, EM_GETSEL)) << "the result is not all selected";
  }
}

// Choosing "no copy" after "copy" takes effect: the next conversion leaves the clipboard alone.
TEST_F(QuillamorTest, ChoosingNoCopyAfterCopyStopsCopying) {
  MainWindow* w = Launch();
  ASSERT_TRUE(w);
  ASSERT_TRUE(w->Click(w->RadioButton1));
  ASSERT_TRUE(w->Click(w->RadioButton2));
  ASSERT_TRUE(w->Checked(w->RadioButton2));
  ASSERT_TRUE(PutClipboardText(kClipboardSentinel));
  SetWindowTextBytes(w->Edit2, "82A0");
  ASSERT_TRUE(w->Click(w->Button1));
  EXPECT_EQ(Sjis(WindowText(w->Edit1)), Sjis("あ"));
  EXPECT_EQ(Sjis(ClipboardText().value_or("<no text>")), Sjis(kClipboardSentinel));
}

INSTANTIATE_TEST_SUITE_P(Cases, ClickingConvert, ::testing::ValuesIn(kCases),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace e2e
