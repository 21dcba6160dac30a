// The pure text work of the start-up and of the window half of the class library: the instance
// mutex name from the executable's path, the error box text and the scaling of designed sizes.
#include <gtest/gtest.h>

#include <string>

#include "ErrorText.h"
#include "InstanceName.h"
#include "PathText.h"
#include "Scaling.h"

namespace {

struct NameCase {
  const char* label;
  std::string path;
  std::string name;
};
void PrintTo(const NameCase& c, std::ostream* os) { *os << c.label; }

class InstanceMutexNameTest : public ::testing::TestWithParam<NameCase> {};

TEST_P(InstanceMutexNameTest, IsTheFileNamePartOfThePath) {
  EXPECT_EQ(vcl::InstanceMutexName(GetParam().path), GetParam().name);
}

// "ソ" is 83 5C: its second byte is the byte of "\". "表" is 95 5C.
INSTANTIATE_TEST_SUITE_P(
    Paths, InstanceMutexNameTest,
    ::testing::Values(
        NameCase{"Plain", "C:\\Tools\\Quillamor.exe", "Quillamor.exe"},
        NameCase{"CaseKept", "C:\\TOOLS\\QuillaMor.EXE", "QuillaMor.EXE"},
        NameCase{"OtherName", "D:\\a\\b\\c\\Copy of Quillamor.exe", "Copy of Quillamor.exe"},
        NameCase{"FolderEndingInSo", "C:\\\x83\x5C\\Quillamor.exe", "Quillamor.exe"},
        NameCase{"FolderHoldingSo", "C:\\\x83\x5C\x83\x74\x83\x67\\Quillamor.exe", "Quillamor.exe"},
        NameCase{"NameHoldingSo", "C:\\Tools\\\x83\x5C\x83\x74\x83\x67.exe", "\x83\x5C\x83\x74\x83\x67.exe"},
        NameCase{"NameEndingInSo", "C:\\Tools\\Quillamor\x83\x5C", "Quillamor\x83\x5C"},
        NameCase{"NameHoldingHyou", "C:\\\x95\x5C\\\x95\x5C.exe", "\x95\x5C.exe"},
        NameCase{"DriveOnly", "C:Quillamor.exe", "Quillamor.exe"},
        NameCase{"UncPath", "\\\\server\\share\\Quillamor.exe", "Quillamor.exe"},
        NameCase{"NoFolder", "Quillamor.exe", "Quillamor.exe"},
        NameCase{"EndsInDelimiter", "C:\\Tools\\", ""},
        NameCase{"Empty", "", ""},
        NameCase{"NamespaceLookingPath", "\\\\?\\C:\\Tools\\Quillamor.exe", "Quillamor.exe"},
        NameCase{"HalfWidthKatakana", "C:\\\xBC\xCC\xC4\\\xBC\xCC\xC4.exe", "\xBC\xCC\xC4.exe"}),
    [](const ::testing::TestParamInfo<NameCase>& info) { return std::string(info.param.label); });

TEST(ModulePath, EndsAtTheReportedLengthOrTheFirstZeroByte) {
  const char buffer[] = "C:\\Tools\\Quillamor.exe\0garbage";
  EXPECT_EQ(vcl::ModulePath(buffer, 22), "C:\\Tools\\Quillamor.exe");
  EXPECT_EQ(vcl::ModulePath(buffer, 9), "C:\\Tools\\");
  EXPECT_EQ(vcl::ModulePath(buffer, 0), "");
}

TEST(ModulePath, ATruncatedPathWithoutZeroByteKeepsTheWholeBuffer) {
  const std::string full(vcl::kModulePathBuffer, 'a');
  EXPECT_EQ(vcl::ModulePath(full.data(), vcl::kModulePathBuffer), full);
  EXPECT_EQ(vcl::ModulePath(full.data(), vcl::kModulePathBuffer + 10), full);
}

TEST(ErrorBoxText, AddsAFullStopAfterALastByteAboveTheFullStop) {
  EXPECT_EQ(vcl::ErrorBoxText("abc"), "abc.");
  EXPECT_EQ(vcl::ErrorBoxText("/"), "/.");        // 0x2F
  EXPECT_EQ(vcl::ErrorBoxText("0"), "0.");        // 0x30
  EXPECT_EQ(vcl::ErrorBoxText("\x82\xA0"), "\x82\xA0.");  // あ
  EXPECT_EQ(vcl::ErrorBoxText("'0xG1' \x82\xCD\x90\xAE\x90\x94\x82\xC5\x82\xCD\x82\xA0\x82\xE8\x82\xDC\x82\xB9\x82\xF1"),
            "'0xG1' \x82\xCD\x90\xAE\x90\x94\x82\xC5\x82\xCD\x82\xA0\x82\xE8\x82\xDC\x82\xB9\x82\xF1.");
  EXPECT_EQ(vcl::ErrorBoxText("\xFF"), "\xFF.");  // compared as unsigned
}

TEST(ErrorBoxText, LeavesOtherMessagesAsTheyAre) {
  EXPECT_EQ(vcl::ErrorBoxText(""), "");
  EXPECT_EQ(vcl::ErrorBoxText("done."), "done.");
  EXPECT_EQ(vcl::ErrorBoxText("what?!"), "what?!");  // "!" is 0x21
  EXPECT_EQ(vcl::ErrorBoxText("a-"), "a-");           // 0x2D
  EXPECT_EQ(vcl::ErrorBoxText("a "), "a ");
  EXPECT_EQ(vcl::ErrorBoxText(std::string("a\0", 2)), std::string("a\0", 2));
}

TEST(ScaleByDpi, KeepsDesignSizesAt96AndRoundsLikeMulDiv) {
  EXPECT_EQ(vcl::ScaleByDpi(362, 96), 362);
  EXPECT_EQ(vcl::ScaleByDpi(290, 96), 290);
  EXPECT_EQ(vcl::ScaleByDpi(362, 120), 453);  // 452.5 rounds up
  EXPECT_EQ(vcl::ScaleByDpi(290, 144), 435);
  EXPECT_EQ(vcl::ScaleByDpi(12, 192), 24);
  EXPECT_EQ(vcl::ScaleByDpi(17, 120), 21);    // 21.25
  EXPECT_EQ(vcl::ScaleByDpi(-12, 120), -15);  // -15.0
  EXPECT_EQ(vcl::ScaleByDpi(-1, 144), -2);    // -1.5 rounds away from zero
  EXPECT_EQ(vcl::ScaleByDpi(0, 144), 0);
}

}  // namespace
