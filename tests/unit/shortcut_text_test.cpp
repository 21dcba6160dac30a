// The text work of the desktop shortcut: link name, link path and working directory.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "shell/HelpTexts.h"
#include "shell/LinkText.h"

namespace {

// "ソ" is 83 5C and "表" 95 5C: their second byte is the byte of "\".
#define SO "\x83\x5C"
#define HYOU "\x95\x5C"

struct ExeCase {
  const char* label;
  std::string exe;
  std::string linkName;
  std::string workingDirectory;
};
void PrintTo(const ExeCase& c, std::ostream* os) { *os << c.label; }

class ShortcutTextTest : public ::testing::TestWithParam<ExeCase> {};

TEST_P(ShortcutTextTest, LinkNameIsTheFileNameWithTheExtensionLnk) {
  EXPECT_EQ(shell::LinkFileName(GetParam().exe), GetParam().linkName);
}

TEST_P(ShortcutTextTest, WorkingDirectoryIsTheExecutablesFolder) {
  EXPECT_EQ(shell::WorkingDirectory(GetParam().exe), GetParam().workingDirectory);
}

INSTANTIATE_TEST_SUITE_P(
    Executables, ShortcutTextTest,
    ::testing::Values(
        ExeCase{"Plain", "C:\\Tools\\App.exe", "App.lnk", "C:\\Tools"},
        ExeCase{"OnlyTheLastExtension", "C:\\Tools\\App.old.exe", "App.old.lnk", "C:\\Tools"},
        ExeCase{"NoExtension", "C:\\Tools\\App", "App.lnk", "C:\\Tools"},
        ExeCase{"DotInTheFolderOnly", "C:\\Tools.d\\App", "App.lnk", "C:\\Tools.d"},
        ExeCase{"DriveRootKeepsItsBackslash", "C:\\App.exe", "App.lnk", "C:\\"},
        ExeCase{"DriveWithoutBackslash", "C:App.exe", "App.lnk", "C:"},
        ExeCase{"FolderEndingInSo", "C:\\Tools\\" SO "\\App.exe", "App.lnk", "C:\\Tools\\" SO},
        ExeCase{"TopFolderSo", "C:\\" SO "\\App.exe", "App.lnk", "C:\\" SO},
        ExeCase{"NameHoldingSo", "C:\\Tools\\" SO "\x83\x74\x83\x67.exe", SO "\x83\x74\x83\x67.lnk", "C:\\Tools"},
        ExeCase{"NameEndingInHyouWithoutExtension", "C:\\" HYOU "\\App" HYOU, "App" HYOU ".lnk", "C:\\" HYOU},
        ExeCase{"UncShare", "\\\\server\\share\\App.exe", "App.lnk", "\\\\server\\share"},
        ExeCase{"NoFolder", "App.exe", "App.lnk", ""}),
    [](const ::testing::TestParamInfo<ExeCase>& info) { return std::string(info.param.label); });

struct AppendCase {
  const char* label;
  std::string folder;
  std::string linkName;
  bool fits;
};
void PrintTo(const AppendCase& c, std::ostream* os) { *os << c.label; }

class AppendLinkNameTest : public ::testing::TestWithParam<AppendCase> {};

// The buffer is one byte longer than the link path buffer and the byte behind it is watched:
// nothing may be written past the 260 bytes.
TEST_P(AppendLinkNameTest, CompletesThePathInPlaceOnlyWhenItFits) {
  const AppendCase& c = GetParam();
  char buffer[shell::kLinkPathBuffer + 1];
  std::memset(buffer, 'x', sizeof buffer);
  std::memcpy(buffer, c.folder.c_str(), c.folder.size() + 1);
  const std::string before(buffer, sizeof buffer);

  EXPECT_EQ(shell::AppendLinkName(buffer, shell::kLinkPathBuffer, c.linkName), c.fits);
  EXPECT_EQ(buffer[shell::kLinkPathBuffer], 'x');
  if (c.fits) {
    EXPECT_EQ(std::string(buffer), c.folder + "\\" + c.linkName);
  } else {
    EXPECT_EQ(std::string(buffer, sizeof buffer), before);
  }
}

INSTANTIATE_TEST_SUITE_P(
    Folders, AppendLinkNameTest,
    ::testing::Values(
        AppendCase{"Desktop", "C:\\users\\taro\\Desktop", "App.lnk", true},
        AppendCase{"FolderEndingInSo", "C:\\users\\" SO, "App.lnk", true},
        AppendCase{"NameHoldingSo", "C:\\Desktop", SO ".lnk", true},
        // 250 + 1 + 8 + 1 = 260 bytes exactly, then one byte more.
        AppendCase{"FillsTheBufferExactly", "C:\\" + std::string(247, 'a'), "Appl.lnk", true},
        AppendCase{"OneByteTooLong", "C:\\" + std::string(248, 'a'), "Appl.lnk", false},
        AppendCase{"FolderFillsTheBuffer", std::string(259, 'a'), "App.lnk", false}),
    [](const ::testing::TestParamInfo<AppendCase>& info) { return std::string(info.param.label); });

TEST(AppendLinkName, RefusesABufferWithoutTerminatingZero) {
  char buffer[shell::kLinkPathBuffer];
  std::memset(buffer, 'a', sizeof buffer);
  EXPECT_FALSE(shell::AppendLinkName(buffer, sizeof buffer, "App.lnk"));
  EXPECT_EQ(std::string(buffer, sizeof buffer), std::string(sizeof buffer, 'a'));
}

}  // namespace

namespace {

// The Help menu's addresses go to the shell exactly as stored, in the forms the shell's default
// handlers take: a schemeless host and path ending in "/", and a mailto address.
TEST(HelpTexts, AddressesHaveTheirForms) {
  const std::string home = shell::HpAddr;
  EXPECT_EQ(home.find("://"), std::string::npos) << home;
  ASSERT_FALSE(home.empty());
  EXPECT_EQ(home.back(), '/');
  EXPECT_EQ(home.substr(0, home.find('/')), "www.example.com");
  const std::string mail = shell::MailAddr;
  EXPECT_EQ(mail.rfind("mailto:", 0), 0u) << mail;
  EXPECT_TRUE(mail.ends_with("@example.com")) << mail;
  const std::string notice = shell::NoticeStr;
  EXPECT_NE(notice.find("Tessavin"), std::string::npos);
  EXPECT_EQ(notice.find_first_of("\r\n#"), std::string::npos);
}

}  // namespace
