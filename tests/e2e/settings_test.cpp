// The settings file beside the program: the window's position and the clipboard choice are read
// at start and written back at every close request, through the Windows profile functions.
#include <gtest/gtest.h>

#include <cstdio>
#include <optional>
#include <string>
#include <thread>
#include <tuple>

#include "fixture.h"

namespace e2e {
namespace {

// The file's bytes, nullopt when there is no such file.
std::optional<std::string> ReadBytes(const std::string& path) {
  std::FILE* f = std::fopen(path.c_str(), "rb");
  if (!f) return std::nullopt;
  std::string bytes;
  char chunk[4096];
  for (std::size_t n; (n = std::fread(chunk, 1, sizeof chunk, f)) > 0;) bytes.append(chunk, n);
  std::fclose(f);
  return bytes;
}

bool WriteBytes(const std::string& path, const std::string& bytes) {
  std::FILE* f = std::fopen(path.c_str(), "wb");
  if (!f) return false;
  const bool ok = std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
  return std::fclose(f) == 0 && ok;
}

// The files (not folders) in `folder`.
int FileCount(const std::string& folder) {
  WIN32_FIND_DATAA found;
  int files = 0;
  HANDLE search = FindFirstFileA((folder + "\\*").c_str(), &found);
  if (search == INVALID_HANDLE_VALUE) return -1;
  do {
    if (!(found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)) ++files;
  } while (FindNextFileA(search, &found));
  FindClose(search);
  return files;
}

POINT OuterTopLeft(HWND window) {
  RECT r{};
  GetWindowRect(window, &r);
  return {r.left, r.top};
}

// The error text of a refused write: the settings file's full path, then the message, then the
// full stop the error box adds.
std::string RefusedWriteText(const std::string& ini) { return ini + " に書き込めません."; }

class SettingsTest : public QuillamorTest {
 protected:
  // Copies the program into a fresh folder as Quillamor.exe, with `ini` (unless nullopt) as its
  // settings file, and starts it.
  MainWindow* LaunchWith(const std::optional<std::string>& ini) {
    TempFolder& folder = NewFolder();
    ini_ = folder.path() + "\\Quillamor.INI";
    if (ini && !WriteBytes(ini_, *ini)) {
      ADD_FAILURE() << "could not write " << ini_;
      return nullptr;
    }
    Process* process = Start(ProgramsUnderTest().quillamor, folder, "Quillamor.exe");
    return process ? WaitForMainWindow(*process) : nullptr;
  }

  // The close request, then the program's end with exit code 0.
  void CloseAndWait(MainWindow* w, CloseRequest request = CloseRequest::ExitButton) {
    ASSERT_TRUE(w->RequestClose(request));
    ASSERT_TRUE(w->process().WaitExit(kTimeoutMs)) << "still running after " << NameOf(request);
    EXPECT_EQ(w->process().ExitCode(), 0u);
  }

  std::string ini_;  // the settings file's path
};

// --- What is read, and what a close writes back ----------------------------------------------

enum class Checked { RadioButton1, RadioButton2, Neither };

struct FileCase {
  const char* label;
  std::optional<std::string> in;  // the settings file before the start; nullopt: none
  int left, top;                  // the window's outer top-left corner once shown
  Checked checked;
  std::string out;  // the file after Exit
};
void PrintTo(const FileCase& c, std::ostream* os) { *os << c.label; }

class SettingsFileTest : public SettingsTest, public ::testing::WithParamInterface<FileCase> {};

TEST_P(SettingsFileTest, PlacesTheWindowChecksTheChoiceAndWritesAllThreeBackAtExit) {
  const FileCase& c = GetParam();
  MainWindow* w = LaunchWith(c.in);
  ASSERT_TRUE(w);
  if (!c.in) {
    EXPECT_FALSE(ReadBytes(ini_)) << "the start created a settings file";
  }

  const POINT at = OuterTopLeft(w->window());
  EXPECT_EQ(at.x, c.left);
  EXPECT_EQ(at.y, c.top);
  EXPECT_EQ(w->Checked(w->RadioButton1), c.checked == Checked::RadioButton1);
  EXPECT_EQ(w->Checked(w->RadioButton2), c.checked == Checked::RadioButton2);

  CloseAndWait(w);
  EXPECT_EQ(Sjis(ReadBytes(ini_).value_or("<no file>")), Sjis(c.out));
}

INSTANTIATE_TEST_SUITE_P(
    Files, SettingsFileTest,
    ::testing::Values(
        FileCase{"NoFile", std::nullopt, 10, 10, Checked::RadioButton2, "[Main]\r\nTop=10\r\nLeft=10\r\nFlg=0\r\n"},
        FileCase{"EmptySection", "[Main]\r\n", 10, 10, Checked::RadioButton2,
                 "[Main]\r\nTop=10\r\nLeft=10\r\nFlg=0\r\n"},
        FileCase{"AllThree", "[Main]\r\nLeft=140\r\nTop=120\r\nFlg=1\r\n", 140, 120, Checked::RadioButton1,
                 "[Main]\r\nLeft=140\r\nTop=120\r\nFlg=1\r\n"},
        FileCase{"NotANumberIsTheDefault", "[Main]\r\nLeft=abc\r\nTop=40\r\nFlg=x\r\n", 10, 40,
                 Checked::RadioButton2, "[Main]\r\nLeft=10\r\nTop=40\r\nFlg=0\r\n"},
        FileCase{"HexadecimalValues", "[Main]\r\nLeft=0x20\r\nTop=$20\r\nFlg=0x1\r\n", 32, 32, Checked::RadioButton1,
                 "[Main]\r\nLeft=32\r\nTop=32\r\nFlg=1\r\n"},
        FileCase{"NegativeTopIsNotMovedBack", "[Main]\r\nLeft=50\r\nTop=-20\r\nFlg=0\r\n", 50, -20,
                 Checked::RadioButton2, "[Main]\r\nLeft=50\r\nTop=-20\r\nFlg=0\r\n"},
        FileCase{"LowerCaseKeyAndSection", "[main]\r\nflg=1\r\n", 10, 10, Checked::RadioButton1,
                 "[main]\r\nflg=1\r\nTop=10\r\nLeft=10\r\n"},
        FileCase{"BlanksAroundKeyEqualsAndValue", "[Main]\r\n  Top  =  231  \r\n", 10, 231, Checked::RadioButton2,
                 "[Main]\r\nTop=231\r\nLeft=10\r\nFlg=0\r\n"},
        FileCase{"FlgTwoChecksNeitherAndIsWrittenBack", "[Main]\r\nFlg=2\r\n", 10, 10, Checked::Neither,
                 "[Main]\r\nFlg=2\r\nTop=10\r\nLeft=10\r\n"},
        FileCase{"OutOfRangeIsTheDefault", "[Main]\r\nLeft=2147483648\r\nTop=0x100000000\r\nFlg=-1\r\n", 10, 10,
                 Checked::Neither, "[Main]\r\nLeft=10\r\nTop=10\r\nFlg=-1\r\n"},
        FileCase{"OtherSectionsCommentsAndKeysAreKept",
                 "; Quillamor\r\n[Before]\r\nName=\x83\x5C\x95\x5C\r\n[Main]\r\nTop=30\r\nMemo=keep me\r\nLeft=40\r\n"
                 ";note\r\nFlg=1\r\n[After]\r\nTop=999\r\nb=x y\r\n",
                 40, 30, Checked::RadioButton1,
                 "; Quillamor\r\n[Before]\r\nName=\x83\x5C\x95\x5C\r\n[Main]\r\nTop=30\r\nMemo=keep me\r\nLeft=40\r\n"
                 ";note\r\nFlg=1\r\n[After]\r\nTop=999\r\nb=x y\r\n"},
        FileCase{"MissingKeysAreAppendedToTheirSection", "[Main]\r\nFlg=1\r\n[Other]\r\nk=v\r\n", 10, 10,
                 Checked::RadioButton1, "[Main]\r\nFlg=1\r\nTop=10\r\nLeft=10\r\n[Other]\r\nk=v\r\n"}),
    [](const auto& info) { return std::string(info.param.label); });

// --- Changes made while the program runs ------------------------------------------------------

TEST_F(SettingsTest, MovedWindowWritesItsNewPosition) {
  MainWindow* w = LaunchWith("[Main]\r\nLeft=30\r\nTop=20\r\nFlg=0\r\n");
  ASSERT_TRUE(w);
  ASSERT_TRUE(SetWindowPos(w->window(), nullptr, 211, 97, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE));
  ASSERT_TRUE(WaitUntil([&] { return OuterTopLeft(w->window()).x == 211; }, kTimeoutMs));
  CloseAndWait(w);
  EXPECT_EQ(Sjis(ReadBytes(ini_).value_or("<no file>")), Sjis("[Main]\r\nLeft=211\r\nTop=97\r\nFlg=0\r\n"));
}

// A value the choice cannot show copies nothing and survives the run, until a radio button is
// clicked.
TEST_F(SettingsTest, FlgTwoCopiesNothingAndAClickReplacesIt) {
  MainWindow* w = LaunchWith("[Main]\r\nFlg=2\r\n");
  ASSERT_TRUE(w);
  ASSERT_TRUE(PutClipboardText(kClipboardSentinel));
  SetWindowTextBytes(w->Edit2, "82A0");
  ASSERT_TRUE(w->Click(w->Button1));
  EXPECT_EQ(Sjis(WindowText(w->Edit1)), Sjis("あ"));
  EXPECT_EQ(Sjis(ClipboardText().value_or("<none>")), Sjis(kClipboardSentinel)) << "Flg 2 copied";

  ASSERT_TRUE(w->Click(w->RadioButton1));
  CloseAndWait(w);
  EXPECT_EQ(Sjis(ReadBytes(ini_).value_or("<no file>")), Sjis("[Main]\r\nFlg=1\r\nTop=10\r\nLeft=10\r\n"));
}

// --- Every close request writes ----------------------------------------------------------------

// The settings of a window that was moved and had its clipboard choice clicked since the start.
constexpr char kMovedSettings[] = "[Main]\r\nTop=222\r\nLeft=111\r\nFlg=0\r\n";

class ChangedSettings : public SettingsTest {
 protected:
  // Starts with other settings, then moves the window and chooses not to copy.
  MainWindow* LaunchAndChange() {
    MainWindow* w = LaunchWith("[Main]\r\nTop=20\r\nLeft=30\r\nFlg=1\r\n");
    if (!w) return nullptr;
    EXPECT_TRUE(SetWindowPos(w->window(), nullptr, 111, 222, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE));
    EXPECT_TRUE(WaitUntil([&] { return OuterTopLeft(w->window()).y == 222; }, kTimeoutMs));
    EXPECT_TRUE(w->Click(w->RadioButton2));
    return ::testing::Test::HasFailure() ? nullptr : w;
  }
};

class ChangedSettingsAtEachCloseRequest : public ChangedSettings,
                                          public ::testing::WithParamInterface<CloseRequest> {};

TEST_P(ChangedSettingsAtEachCloseRequest, AreWrittenBeforeTheProgramEnds) {
  MainWindow* w = LaunchAndChange();
  ASSERT_TRUE(w);
  CloseAndWait(w, GetParam());
  EXPECT_EQ(Sjis(ReadBytes(ini_).value_or("<no file>")), Sjis(kMovedSettings));
}

INSTANTIATE_TEST_SUITE_P(Ways, ChangedSettingsAtEachCloseRequest, ::testing::ValuesIn(kCloseRequests),
                         [](const auto& info) { return NameOf(info.param); });

// Windows asks first; the program agrees once the settings are written, and ends when the
// session does.
TEST_F(ChangedSettings, AreWrittenWhenWindowsAsksBeforeTheSessionEnds) {
  MainWindow* w = LaunchAndChange();
  ASSERT_TRUE(w);
  const auto agreed = Ask(w->window(), WM_QUERYENDSESSION, 0, 0);
  ASSERT_TRUE(agreed) << "no answer to the query";
  EXPECT_EQ(*agreed, TRUE);
  EXPECT_EQ(Sjis(ReadBytes(ini_).value_or("<no file>")), Sjis(kMovedSettings)) << "the query did not write them";
  ASSERT_TRUE(PostMessageA(w->window(), WM_ENDSESSION, TRUE, 0));
  ASSERT_TRUE(w->process().WaitExit(kTimeoutMs)) << "still running after the session's end";
  EXPECT_EQ(w->process().ExitCode(), 0u);
  EXPECT_EQ(Sjis(ReadBytes(ini_).value_or("<no file>")), Sjis(kMovedSettings));
}

// --- A write that is refused -----------------------------------------------------------------

// What keeps the program from writing its settings file while it runs: another program holding
// the file open without write sharing, or a folder of that name.
enum class Refusal { FileLockedByAnotherProgram, FolderInItsPlace };
std::string NameOf(Refusal r) {
  return r == Refusal::FileLockedByAnotherProgram ? "FileLockedByAnotherProgram" : "FolderInItsPlace";
}
void PrintTo(Refusal r, std::ostream* os) { *os << NameOf(r); }

class Blocker {
 public:
  Blocker(Refusal how, const std::string& path) : how_(how), path_(path) {
    if (how == Refusal::FileLockedByAnotherProgram) {
      file_ = CreateFileA(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
      ok_ = file_ != INVALID_HANDLE_VALUE;
    } else {
      ok_ = DeleteFileA(path.c_str()) && CreateDirectoryA(path.c_str(), nullptr);
    }
  }
  ~Blocker() { Release(); }
  bool ok() const { return ok_; }
  void Release() {
    if (file_ != INVALID_HANDLE_VALUE) CloseHandle(file_);
    file_ = INVALID_HANDLE_VALUE;
    if (how_ == Refusal::FolderInItsPlace && ok_) RemoveDirectoryA(path_.c_str());
    ok_ = false;
  }

 private:
  Refusal how_;
  std::string path_;
  HANDLE file_ = INVALID_HANDLE_VALUE;
  bool ok_ = false;
};

// A running window whose settings file cannot be written: a request to close it shows the error
// and leaves it open; once the file can be written again, the next close writes all three values.
class RefusedWriteTest : public SettingsTest {
 protected:
  static constexpr char kBefore[] = "[Main]\r\nTop=20\r\nLeft=30\r\nFlg=0\r\n";

  // Starts, chooses to copy, moves the window, then blocks the file.
  MainWindow* LaunchAndBlock(Refusal how) {
    how_ = how;
    MainWindow* w = LaunchWith(kBefore);
    if (!w) return nullptr;
    EXPECT_TRUE(w->Click(w->RadioButton1));
    EXPECT_TRUE(SetWindowPos(w->window(), nullptr, 65, 75, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE));
    blocker_.emplace(how, ini_);
    EXPECT_TRUE(blocker_->ok()) << "could not block the settings file";
    return ::testing::Test::HasFailure() ? nullptr : w;
  }

  // The error box of a refused write: caption, text naming the file, stop icon; dismissed.
  void ExpectErrorBoxAndDismiss(MainWindow* w) {
    HWND dialog = WaitForDialog(w->process());
    ASSERT_TRUE(dialog);
    const MessageBoxView box = ReadMessageBox(dialog);
    EXPECT_EQ(Sjis(box.caption), Sjis(kTitle));
    EXPECT_EQ(Sjis(box.text), Sjis(RefusedWriteText(ini_)));
    ASSERT_TRUE(box.icon);
    EXPECT_EQ(Inspect(w->process(), InspectOp::Icon, box.icon), "hand");
    Dismiss(box);
    EXPECT_TRUE(w->process().Running()) << "the program ended after a refused write";
    EXPECT_TRUE(IsWindowVisible(w->window())) << "the window closed after a refused write";
  }

  // The file unblocked: unchanged by the refused write (when it was there all along), and
  // written in full at the next Exit (the folder case starts it anew).
  void ExpectALaterExitWritesAllThree(MainWindow* w) {
    blocker_->Release();
    if (how_ == Refusal::FileLockedByAnotherProgram) {
      EXPECT_EQ(Sjis(ReadBytes(ini_).value_or("<no file>")), Sjis(kBefore)) << "a refused write changed the file";
    }
    CloseAndWait(w);
    EXPECT_EQ(Sjis(ReadBytes(ini_).value_or("<no file>")), Sjis("[Main]\r\nTop=75\r\nLeft=65\r\nFlg=1\r\n"));
  }

  Refusal how_ = Refusal::FileLockedByAnotherProgram;
  std::optional<Blocker> blocker_;
};

class RefusedCloseRequest : public RefusedWriteTest,
                            public ::testing::WithParamInterface<std::tuple<Refusal, CloseRequest>> {};

TEST_P(RefusedCloseRequest, KeepsTheWindowOpenNamesTheFileAndALaterExitWritesAllThree) {
  const auto [how, request] = GetParam();
  MainWindow* w = LaunchAndBlock(how);
  ASSERT_TRUE(w);
  ASSERT_TRUE(w->RequestClose(request));
  ExpectErrorBoxAndDismiss(w);
  ExpectALaterExitWritesAllThree(w);
}

INSTANTIATE_TEST_SUITE_P(Ways, RefusedCloseRequest,
                         ::testing::Combine(::testing::Values(Refusal::FileLockedByAnotherProgram,
                                                              Refusal::FolderInItsPlace),
                                            ::testing::ValuesIn(kCloseRequests)),
                         [](const auto& info) {
                           return NameOf(std::get<0>(info.param)) + "_" + NameOf(std::get<1>(info.param));
                         });

class RefusedSessionEnd : public RefusedWriteTest, public ::testing::WithParamInterface<Refusal> {};

TEST_P(RefusedSessionEnd, IsAnsweredNoAfterTheErrorAndALaterExitWritesAllThree) {
  MainWindow* w = LaunchAndBlock(GetParam());
  ASSERT_TRUE(w);
  // The query waits for the box, so it is asked from a thread of its own.
  DWORD_PTR answer = 12345;
  std::thread query([&] {
    SendMessageTimeoutA(w->window(), WM_QUERYENDSESSION, 0, 0, SMTO_NORMAL, 3 * kTimeoutMs, &answer);
  });
  ExpectErrorBoxAndDismiss(w);
  query.join();
  EXPECT_EQ(answer, static_cast<DWORD_PTR>(FALSE)) << "the session was allowed to end";
  ExpectALaterExitWritesAllThree(w);
}

INSTANTIATE_TEST_SUITE_P(Ways, RefusedSessionEnd,
                         ::testing::Values(Refusal::FileLockedByAnotherProgram, Refusal::FolderInItsPlace),
                         [](const auto& info) { return NameOf(info.param); });

// --- A path holding double-byte characters whose second byte is the byte of "\" --------------

TEST_F(SettingsTest, PathWithSoAndHyouFindsItsOwnFileAndInstanceName) {
  // "ソ表" as the folder, "表ソ.exe" as the program: 83 5C 95 5C and 95 5C 83 5C.
  const std::string folderName = "ソ表";
  const std::string exeName = "表ソ.exe";
  TempFolder& top = NewFolder();
  const std::string folder = top.path() + "\\" + folderName;
  ASSERT_TRUE(CreateDirectoryA(folder.c_str(), nullptr));
  const std::string ini = folder + "\\表ソ.INI";
  ASSERT_TRUE(WriteBytes(ini, "[Main]\r\nLeft=123\r\nTop=45\r\nFlg=1\r\n"));

  struct Cleanup {
    std::string folder, exe, ini;
    ~Cleanup() {
      DeleteFileA(exe.c_str());
      DeleteFileA(ini.c_str());
      RemoveDirectoryA(folder.c_str());
    }
  } cleanup{folder, folder + "\\" + exeName, ini};

  Process* process = Start(ProgramsUnderTest().quillamor, top, folderName + "\\" + exeName);
  ASSERT_TRUE(process);
  MainWindow* w = WaitForMainWindow(*process);
  ASSERT_TRUE(w);
  const POINT at = OuterTopLeft(w->window());
  EXPECT_EQ(at.x, 123);
  EXPECT_EQ(at.y, 45);
  EXPECT_TRUE(w->Checked(w->RadioButton1));

  HANDLE mutex = OpenMutexA(SYNCHRONIZE, FALSE, exeName.c_str());
  EXPECT_NE(mutex, nullptr) << "no instance mutex named " << exeName;
  if (mutex) CloseHandle(mutex);
  // A second copy of the same file name in another folder ends at once.
  Process* second = Start(ProgramsUnderTest().quillamor, NewFolder(), exeName);
  ASSERT_TRUE(second);
  ASSERT_TRUE(second->WaitExit(kStartTimeoutMs)) << "the second copy keeps running";
  EXPECT_EQ(second->ExitCode(), 0u);

  ASSERT_TRUE(SetWindowPos(w->window(), nullptr, 77, 66, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE));
  CloseAndWait(w);
  EXPECT_EQ(Sjis(ReadBytes(ini).value_or("<no file>")), Sjis("[Main]\r\nLeft=77\r\nTop=66\r\nFlg=1\r\n"));
  // Nothing was written under a name cut at a 5C byte: the program's folder holds the program
  // and its settings, the folder above it nothing but that folder.
  EXPECT_EQ(FileCount(folder), 2);
  EXPECT_EQ(FileCount(top.path()), 0);
}

}  // namespace
}  // namespace e2e
