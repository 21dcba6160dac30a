// The Windows zip as a user has it: unpacked into a folder of their own (a deep one of Japanese
// names, too), the programs started from there, in place. The folders come with --unpacked=;
// without one these cases are skipped (scripts/test passes the folders it unpacked the zip to).
#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "Version.h"
#include "fixture.h"
#include "quill_run.h"

namespace e2e {
namespace {

// Runs each folder given with --unpacked. SetUp skips before the base set-up, so a run without
// those folders starts no base set-up for these cases.
class UnpackedZipTest : public QuillamorTest {
 protected:
  void SetUp() override {
    if (ProgramsUnderTest().unpacked.empty()) GTEST_SKIP() << "no --unpacked folder given";
    QuillamorTest::SetUp();
  }
  const std::vector<std::string>& Folders() const { return ProgramsUnderTest().unpacked; }
};

TEST_F(UnpackedZipTest, TheWindowComesUpConvertsAndWritesItsSettingsBesideTheProgram) {
  for (const std::string& folder : Folders()) {
    SCOPED_TRACE(folder + " (" + std::to_string(folder.size()) + " bytes)");
    const std::string ini = folder + "\\Quillamor.INI";
    // Deletes any Quillamor.INI left behind, so the Left, Top and Flg read at the end can only
    // come from this run. A missing file is ignored.
    DeleteFileA(ini.c_str());
    Process* started = StartInPlace(folder + "\\Quillamor.exe", folder);
    ASSERT_TRUE(started);
    MainWindow* w = WaitForMainWindow(*started);
    ASSERT_TRUE(w);
    EXPECT_EQ(Sjis(WindowText(w->window())), Sjis(kCaption));

    // The JIS list "2422 2424 41" converted with Button1 must read back as あいA in Edit1.
    SetWindowTextBytes(w->Edit3, "2422 2424 41");
    ASSERT_TRUE(w->Click(w->Button1));
    EXPECT_EQ(Sjis(WindowText(w->Edit1)), Sjis("あいA"));

    // A copy under another name in the same folder is another instance: it runs beside the first
    // and keeps its own settings file.
    const std::string other = folder + "\\Other.exe";
    const std::string other_ini = folder + "\\Other.INI";
    // FALSE lets the copy overwrite an Other.exe left in the folder by an earlier run.
    ASSERT_TRUE(CopyFileA((folder + "\\Quillamor.exe").c_str(), other.c_str(), FALSE)) << GetLastError();
    Process* second_process = StartInPlace(other, folder);
    ASSERT_TRUE(second_process);
    MainWindow* second = WaitForMainWindow(*second_process);
    ASSERT_TRUE(second) << "Other.exe did not come up beside Quillamor.exe";
    EXPECT_TRUE(w->process().Running());

    // Exit is clicked on each window in turn, and each process must end with code 0 before the
    // settings files are read.
    for (MainWindow* window : {w, second}) {
      ASSERT_TRUE(PostMessageA(window->Button3, BM_CLICK, 0, 0));
      ASSERT_TRUE(window->process().WaitExit(kTimeoutMs)) << "still running after Exit";
      EXPECT_EQ(window->process().ExitCode(), 0u);
    }
    for (const std::string& settings : {ini, other_ini}) {
      // Both settings files must hold the same values, which shows that each copy wrote its own
      // INI beside the program.
      EXPECT_EQ(SettingsValue(settings, "Left"), "10") << settings;
      EXPECT_EQ(SettingsValue(settings, "Top"), "10") << settings;
      EXPECT_EQ(SettingsValue(settings, "Flg"), "0") << settings;
    }
    // Both processes have ended, so the fixture's lists are emptied before the next folder starts
    // its own copies.
    windows_.clear();
    processes_.clear();
    // Removes the copy and its INI, so the next case finds only what the zip and this case's
    // Quillamor.INI put there.
    DeleteFileA(other.c_str());
    DeleteFileA(other_ini.c_str());
  }
}

TEST_F(UnpackedZipTest, QuillDecodesAFileFromTheSameFolderToTheWindowsText) {
  for (const std::string& folder : Folders()) {
    SCOPED_TRACE(folder);
    const std::string list = folder + "\\list.txt";
    std::ofstream(list, std::ios::binary) << "2422 2424 41\r\n";
    QuillResult q;
    // quill runs with the unpacked folder as its working folder, so the bare name list.txt is
    // looked up there.
    ASSERT_TRUE(RunQuill(folder + "\\quill.exe", folder, "decode -f jis --cp932 list.txt", q));
    EXPECT_EQ(q.status, 0u) << q.err;
    EXPECT_EQ(Sjis(q.err), Sjis(""));
    EXPECT_EQ(Sjis(q.out), Sjis("あいA\r\n"));
    // Removes the list and any out.txt or err.txt from the folder. DeleteFileA simply fails on a
    // name that is not there.
    for (const char* file : {"\\list.txt", "\\out.txt", "\\err.txt"}) DeleteFileA((folder + file).c_str());
  }
}

// One string of the version resource's Japanese block, or "<none>".
std::string VersionString(const std::vector<char>& info, const char* name) {
  char* text = nullptr;
  UINT length = 0;
  const std::string key = std::string("\\StringFileInfo\\041103A4\\") + name;
  if (!VerQueryValueA(info.data(), key.c_str(), reinterpret_cast<void**>(&text), &length) || !text)
    return "<none>";
  // Copies up to the first NUL. The pointer points into `info`, so the caller's buffer must
  // outlive the call.
  return text;
}

TEST_F(UnpackedZipTest, BothProgramsCarryTheirVersionAndNoticeAndTheWindowItsIcon) {
  for (const std::string& folder : Folders()) {
    for (const char* name : {"Quillamor.exe", "quill.exe"}) {
      const std::string exe = folder + "\\" + name;
      SCOPED_TRACE(exe);
      DWORD ignored = 0;
      const DWORD size = GetFileVersionInfoSizeA(exe.c_str(), &ignored);
      ASSERT_GT(size, 0u) << "no version resource";
      std::vector<char> info(size);
      ASSERT_TRUE(GetFileVersionInfoA(exe.c_str(), 0, size, info.data()));
      EXPECT_EQ(VersionString(info, "FileVersion"), QUILLAMOR_VERSION_TEXT);
      EXPECT_EQ(VersionString(info, "ProductVersion"), QUILLAMOR_VERSION_TEXT);
      EXPECT_EQ(VersionString(info, "ProductName"), "Quillamor");
      EXPECT_EQ(VersionString(info, "LegalCopyright"), QUILLAMOR_NOTICE_TEXT);
      EXPECT_EQ(VersionString(info, "OriginalFilename"), name);
      const std::string description = VersionString(info, "FileDescription");
      // Prefix test: rfind at position 0 returns 0 only when the description begins with the name
      // less its four-character ".exe", then ": ". For example, "quill.exe" needs "quill: ".
      EXPECT_EQ(description.rfind(std::string(name, std::strlen(name) - 4) + ": ", 0), 0u) << description;
      VS_FIXEDFILEINFO* fixed = nullptr;
      UINT length = 0;
      ASSERT_TRUE(VerQueryValueA(info.data(), "\\", reinterpret_cast<void**>(&fixed), &length) && fixed);
      // MAKELONG(0, major) puts the major number in the high word and 0 in the low word. Major 1
      // gives 0x00010000. The low word of the LS value is also 0.
      EXPECT_EQ(fixed->dwFileVersionMS, static_cast<DWORD>(MAKELONG(0, QUILLAMOR_VERSION_MAJOR)));
      EXPECT_EQ(fixed->dwFileVersionLS, static_cast<DWORD>(MAKELONG(0, QUILLAMOR_VERSION_MINOR)));
      EXPECT_EQ(fixed->dwProductVersionMS, fixed->dwFileVersionMS);
      EXPECT_EQ(fixed->dwProductVersionLS, fixed->dwFileVersionLS);
    }
    // The icon Explorer shows for the program: its first icon group, MAINICON.
    HMODULE image = LoadLibraryExA((folder + "\\Quillamor.exe").c_str(), nullptr, LOAD_LIBRARY_AS_DATAFILE);
    ASSERT_TRUE(image) << "cannot open Quillamor.exe as data, error " << GetLastError();
    EXPECT_TRUE(FindResourceA(image, "MAINICON", RT_GROUP_ICON)) << "Quillamor.exe has no MAINICON";
    // Index -1 with null arrays makes ExtractIconExA return the number of icons in the file, which
    // must be at least one.
    EXPECT_GE(ExtractIconExA((folder + "\\Quillamor.exe").c_str(), -1, nullptr, nullptr, 0), 1u);
    FreeLibrary(image);
  }
}

}  // namespace
}  // namespace e2e
