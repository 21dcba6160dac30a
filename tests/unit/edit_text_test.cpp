// Which texts an edit control hands back exactly as they were written: the rule the result box
// relies on to skip reading its text back, checked against a real edit control of this process.
#include <gtest/gtest.h>

#include <windows.h>

#include <string>

#include "WinText.h"

namespace {

struct ShownCase {
  const char* name;
  std::string text;
  bool shownAsItIs;
};
void PrintTo(const ShownCase& c, std::ostream* os) { *os << c.name; }

class IsShownAsItIs : public ::testing::TestWithParam<ShownCase> {
 protected:
  void SetUp() override {
    edit_ = CreateWindowExA(0, "Edit", "", WS_POPUP | ES_AUTOHSCROLL, 0, 0, 200, 20, nullptr, nullptr,
                            GetModuleHandleA(nullptr), nullptr);
    ASSERT_TRUE(edit_);
    SendMessageA(edit_, EM_LIMITTEXT, 0, 0);
  }
  void TearDown() override {
    if (edit_) DestroyWindow(edit_);
  }
  HWND edit_ = nullptr;
};

TEST_P(IsShownAsItIs, AgreesWithWhatARealEditControlHandsBack) {
  const ShownCase& c = GetParam();
  ASSERT_EQ(GetACP(), 932u) << "the tests run with the Japanese code page";
  EXPECT_EQ(vcl::IsShownAsItIs(c.text), c.shownAsItIs);
  SetWindowTextA(edit_, c.text.c_str());
  const std::string back = vcl::WindowText(edit_);
  // A text the rule lets through comes back byte for byte; of the others, the control changes
  // these examples.
  if (c.shownAsItIs) {
    EXPECT_EQ(back, c.text);
  } else if (c.text.find_first_of("\t\r\n") == std::string::npos) {
    EXPECT_NE(back, c.text);
  }
}

INSTANTIATE_TEST_SUITE_P(
    Texts, IsShownAsItIs,
    ::testing::Values(ShownCase{"Empty", "", true}, ShownCase{"Ascii", "A 41 ~\\", true},
                      ShownCase{"Hiragana", "\x82\xA0\x82\xA2", true},        // あい
                      ShownCase{"HalfWidthKatakana", "\xBC\xCC\xC4", true},   // ｼﾌﾄ
                      ShownCase{"Kanji", "\x88\x9F\x98\x9F", true},           // 亜 and the next row's first
                      ShownCase{"LoneLeadByteAtTheEnd", "A\x82", false},
                      ShownCase{"LeadByteBeforeAnAsciiByte", "\x82" "A", false},
                      ShownCase{"UndefinedPair", "\x85\x40", false},
                      ShownCase{"NecSelectedIbmExtension", "\xED\x40", false},  // comes back as FA 5C
                      ShownCase{"Tab", "A\tB", false}, ShownCase{"LineBreak", "A\r\nB", false}),
    [](const ::testing::TestParamInfo<ShownCase>& info) { return std::string(info.param.name); });

}  // namespace
