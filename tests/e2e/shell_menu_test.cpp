// The Help and Other menus as the user reaches them, from the keyboard: the desktop shortcut,
// the version box, and the home page and mail addresses handed to the shell.
//
// While a case runs, the current user's desktop folder is a folder of the case (the per-user
// shell folder "Desktop" points there), and the shell's handlers of http and mailto addresses
// are the address recorder beside the driver, so no case writes onto a real desktop or starts a
// browser or mail program. The test run also disables Wine's winebrowser outright
// (WINEDLLOVERRIDES), which the address cases check before they choose a menu item.
#include <gtest/gtest.h>

#include <windows.h>
#include <shlobj.h>

#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "fixture.h"

namespace e2e {
namespace {

// A registry value set for the length of one case, then put back as it was (removed when there
// was none).
class ScopedRegistryValue {
 public:
  // `name` null: the key's default value.
  ScopedRegistryValue(HKEY root, const std::string& subkey, const char* name, DWORD type, const std::string& value)
      : name_(name ? std::optional<std::string>(name) : std::nullopt) {
    if (RegCreateKeyExA(root, subkey.c_str(), 0, nullptr, 0, KEY_QUERY_VALUE | KEY_SET_VALUE, nullptr, &key_,
                        nullptr) != ERROR_SUCCESS) {
      key_ = nullptr;
      return;
    }
    DWORD size = 0;
    if (RegQueryValueExA(key_, Name(), nullptr, &oldType_, nullptr, &size) == ERROR_SUCCESS) {
      old_.resize(size);
      had_ = RegQueryValueExA(key_, Name(), nullptr, &oldType_, old_.data(), &size) == ERROR_SUCCESS;
      old_.resize(size);
    }
    set_ = RegSetValueExA(key_, Name(), 0, type, reinterpret_cast<const BYTE*>(value.c_str()),
                          static_cast<DWORD>(value.size() + 1)) == ERROR_SUCCESS;
  }
  ~ScopedRegistryValue() {
    if (!key_) return;
    if (set_) {
      if (had_)
        RegSetValueExA(key_, Name(), 0, oldType_, old_.data(), static_cast<DWORD>(old_.size()));
      else
        RegDeleteValueA(key_, Name());
    }
    RegCloseKey(key_);
  }
  ScopedRegistryValue(const ScopedRegistryValue&) = delete;
  ScopedRegistryValue& operator=(const ScopedRegistryValue&) = delete;
  bool set() const { return set_; }

 private:
  const char* Name() const { return name_ ? name_->c_str() : nullptr; }
  std::optional<std::string> name_;
  HKEY key_ = nullptr;
  bool had_ = false, set_ = false;
  DWORD oldType_ = 0;
  std::vector<BYTE> old_;
};

constexpr char kUserShellFolders[] = "Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\User Shell Folders";

// The driver's own folder, where the build puts the address recorder.
std::string DriverFolder() {
  char path[MAX_PATH] = {};
  GetModuleFileNameA(nullptr, path, sizeof path);
  std::string folder = path;
  return folder.substr(0, folder.rfind('\\'));
}

std::optional<std::string> ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return std::nullopt;
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

bool FileExists(const std::string& path) {
  const DWORD attributes = GetFileAttributesA(path.c_str());
  return attributes != INVALID_FILE_ATTRIBUTES && !(attributes & FILE_ATTRIBUTE_DIRECTORY);
}

// The properties of a shell link file, read back through the shell's own link object.
struct LinkView {
  bool loaded = false;
  std::string error;
  std::string target, iconPath, workingDirectory;
  int iconIndex = -1;
};

LinkView ReadLink(const std::string& path) {
  LinkView view;
  const HRESULT com = CoInitialize(nullptr);
  {
    IShellLinkA* link = nullptr;
    IPersistFile* file = nullptr;
    WCHAR wide[MAX_PATH] = {};
    if (FAILED(CoCreateInstance(CLSID_ShellLink, nullptr, CLSCTX_INPROC_SERVER, IID_IShellLinkA,
                                reinterpret_cast<void**>(&link)))) {
      view.error = "no shell link object";
    } else if (FAILED(link->QueryInterface(IID_IPersistFile, reinterpret_cast<void**>(&file)))) {
      view.error = "no IPersistFile";
    } else if (!MultiByteToWideChar(CP_ACP, 0, path.c_str(), -1, wide, MAX_PATH) ||
               FAILED(file->Load(wide, STGM_READ))) {
      view.error = "the file does not load as a shell link";
    } else {
      char text[MAX_PATH] = {};
      WIN32_FIND_DATAA found{};
      // SLGP_RAWPATH: the target as stored, not resolved against the file system.
      if (SUCCEEDED(link->GetPath(text, MAX_PATH, &found, SLGP_RAWPATH))) view.target = text;
      text[0] = '\0';
      if (SUCCEEDED(link->GetIconLocation(text, MAX_PATH, &view.iconIndex))) view.iconPath = text;
      text[0] = '\0';
      if (SUCCEEDED(link->GetWorkingDirectory(text, MAX_PATH))) view.workingDirectory = text;
      view.loaded = true;
    }
    if (file) file->Release();
    if (link) link->Release();
  }
  if (SUCCEEDED(com)) CoUninitialize();
  return view;
}

// The menus of the bar and their items, counted as the keyboard walks them (separators are
// skipped).
enum class Menu { Help = 0, Other = 1 };
enum class HelpItem { HomePage = 0, Mail = 1, Version = 2 };

class ShellMenuTest : public QuillamorTest {
 protected:
  // Chooses item `item` of `menu` as a keyboard user does: F10 (the window's SC_KEYMENU) puts
  // the first menu of the bar in focus, Right moves along the bar, Down opens the menu on its
  // first item and moves down the items, Enter chooses.
  void Choose(MainWindow& w, Menu menu, int item) {
    ASSERT_TRUE(PostMessageA(w.window(), WM_SYSCOMMAND, SC_KEYMENU, 0));
    for (int i = 0; i < static_cast<int>(menu); ++i) ASSERT_TRUE(w.PressKey(w.window(), VK_RIGHT));
    ASSERT_TRUE(w.PressKey(w.window(), VK_DOWN));
    for (int i = 0; i < item; ++i) ASSERT_TRUE(w.PressKey(w.window(), VK_DOWN));
    ASSERT_TRUE(w.PressKey(w.window(), VK_RETURN));
  }

  // Points the current user's desktop folder at `folder` for the rest of the case.
  void UseDesktop(const std::string& folder) {
    desktop_ = std::make_unique<ScopedRegistryValue>(HKEY_CURRENT_USER, kUserShellFolders, "Desktop",
                                                     REG_EXPAND_SZ, folder);
    ASSERT_TRUE(desktop_->set()) << "cannot point the desktop folder at " << folder;
  }

  // What the user can see of the program besides the main window: its visible top-level
  // windows other than the main window and its dialogs, visible or not.
  static std::string OtherWindows(MainWindow& w) {
    std::string found;
    for (HWND h : w.process().TopLevelWindows(true))
      if (h != w.window() && GetWindow(h, GW_CHILD)) found += "[" + ClassName(h) + " " + WindowText(h) + "]";
    for (HWND h : w.process().Dialogs()) found += "[dialog " + WindowText(h) + "]";
    return found;
  }

  void TearDown() override {
    desktop_.reset();
    QuillamorTest::TearDown();
  }

  std::unique_ptr<ScopedRegistryValue> desktop_;
};

// --- The desktop shortcut -------------------------------------------------------------------

struct ShortcutCase {
  const char* label;
  const char* exeName;
  const char* linkName;
  const char* desktopLabel;  // the desktop folder's name ends in this
};

void PrintTo(const ShortcutCase& c, std::ostream* os) { *os << c.label; }

class DesktopShortcutTest : public ShellMenuTest, public ::testing::WithParamInterface<ShortcutCase> {};

// ソ is 83 5C and 表 95 5C: the second byte of each is the byte of "\".
TEST_P(DesktopShortcutTest, WritesTheLinkOntoTheDesktopAndOverwritesItSilently) {
  const ShortcutCase& c = GetParam();
  TempFolder desktop(std::string("desktop-") + c.desktopLabel);
  ASSERT_FALSE(desktop.path().empty());
  UseDesktop(desktop.path());

  TempFolder& folder = NewFolder();
  Process* process = Start(ProgramsUnderTest().quillamor, folder, c.exeName);
  ASSERT_TRUE(process);
  MainWindow* w = WaitForMainWindow(*process);
  ASSERT_TRUE(w);
  const std::string exe = folder.path() + "\\" + c.exeName;
  const std::string link = desktop.path() + "\\" + c.linkName;
  const std::string caption = WindowText(w->window());

  for (int run = 1; run <= 2; ++run) {
    SCOPED_TRACE("run " + std::to_string(run));
    Choose(*w, Menu::Other, 0);
    ASSERT_TRUE(WaitUntil([&] { return FileExists(link) && ReadLink(link).loaded; }, kTimeoutMs))
        << "no link " << ::testing::PrintToString(Sjis(link)) << " appeared";
    const LinkView view = ReadLink(link);
    EXPECT_EQ(Sjis(view.target), Sjis(exe));
    EXPECT_EQ(Sjis(view.iconPath), Sjis(exe));
    EXPECT_EQ(view.iconIndex, 0);
    EXPECT_EQ(Sjis(view.workingDirectory), Sjis(folder.path()));
    // The user sees nothing: no box, no other window, the main window as it was.
    EXPECT_EQ(OtherWindows(*w), "");
    EXPECT_EQ(Sjis(WindowText(w->window())), Sjis(caption));
    EXPECT_TRUE(IsWindowEnabled(w->window()));

    // Before the second run the file is no link at all: only a save that overwrites it makes
    // it one again.
    if (run == 1) {
      std::ofstream(link, std::ios::binary | std::ios::trunc) << "not a link";
      ASSERT_FALSE(ReadLink(link).loaded);
    }
  }
  // Nothing else was written onto the desktop.
  WIN32_FIND_DATAA found;
  HANDLE search = FindFirstFileA((desktop.path() + "\\*").c_str(), &found);
  std::vector<std::string> names;
  if (search != INVALID_HANDLE_VALUE) {
    do {
      if (std::string(found.cFileName) != "." && std::string(found.cFileName) != "..") names.push_back(found.cFileName);
    } while (FindNextFileA(search, &found));
    FindClose(search);
  }
  EXPECT_EQ(names, std::vector<std::string>{c.linkName});
}

INSTANTIATE_TEST_SUITE_P(
    Programs, DesktopShortcutTest,
    ::testing::Values(ShortcutCase{"Quillamor", "Quillamor.exe", "Quillamor.lnk", "plain"},
                      ShortcutCase{"NamesWithSecondByte5C", "\x83\x5C\x95\x5C.exe", "\x83\x5C\x95\x5C.lnk",
                                   "\x83\x5C\x95\x5C"}),
    [](const ::testing::TestParamInfo<ShortcutCase>& info) { return std::string(info.param.label); });

// --- The version box ------------------------------------------------------------------------

// The texts of a dialog's children, in child order.
std::vector<std::string> ChildTexts(HWND dialog) {
  std::vector<std::string> texts;
  for (HWND child = GetWindow(dialog, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT))
    texts.push_back(WindowText(child));
  return texts;
}

using VersionBoxTest = ShellMenuTest;

TEST_F(VersionBoxTest, ShowsTheVersionOwnedByTheMainWindowAndClosesWithOk) {
  MainWindow* w = Launch();
  ASSERT_TRUE(w);
  Choose(*w, Menu::Help, static_cast<int>(HelpItem::Version));
  HWND box = WaitForDialog(w->process());
  ASSERT_TRUE(box);
  EXPECT_EQ(GetWindow(box, GW_OWNER), w->window()) << "the box is not owned by the main window";
  EXPECT_FALSE(IsWindowEnabled(w->window())) << "the box is not modal to the main window";
  EXPECT_NE(WindowText(box).find("Quillamor Ver1.03"), std::string::npos) << ::testing::PrintToString(Sjis(WindowText(box)));
  const std::vector<std::string> texts = ChildTexts(box);
  bool name = false, notice = false;
  for (const std::string& t : texts) {
    name = name || t == "Quillamor Ver1.03";
    notice = notice || t.find("Tessavin") != std::string::npos;
  }
  EXPECT_TRUE(name) << "no line reads Quillamor Ver1.03";
  EXPECT_TRUE(notice) << "no line names the maker";

  Dismiss(ReadMessageBox(box));
  EXPECT_TRUE(WaitUntil([&] { return IsWindowEnabled(w->window()); }, kTimeoutMs));
  EXPECT_TRUE(w->process().Running());
  EXPECT_EQ(OtherWindows(*w), "");
  EXPECT_EQ(Sjis(WindowText(w->window())), Sjis(kCaption));
}

// --- The home page and the mail -------------------------------------------------------------

struct AddressCase {
  const char* label;
  HelpItem item;
  const char* received;  // what the handler of the address is started with
};

void PrintTo(const AddressCase& c, std::ostream* os) { *os << c.label; }

class AddressCommandTest : public ShellMenuTest, public ::testing::WithParamInterface<AddressCase> {
 protected:
  void SetUp() override {
    ShellMenuTest::SetUp();
    if (HasFatalFailure()) return;
    char overrides[4096] = {};
    GetEnvironmentVariableA("WINEDLLOVERRIDES", overrides, sizeof overrides);
    ASSERT_NE(std::string(overrides).find("winebrowser.exe=d"), std::string::npos)
        << "run with winebrowser.exe=d in WINEDLLOVERRIDES, so that no address reaches a program of the host";
    const std::string recorder = DriverFolder() + "\\e2e_address_recorder.exe";
    ASSERT_TRUE(FileExists(recorder)) << "missing: " << recorder;
    log_ = std::make_unique<TempFolder>("addresses");
    logFile_ = log_->path() + "\\received.txt";
    const std::string command = "\"" + recorder + "\" \"" + logFile_ + "\" \"%1\"";
    for (const char* scheme : {"http", "https", "mailto"}) {
      handlers_.push_back(std::make_unique<ScopedRegistryValue>(
          HKEY_CLASSES_ROOT, std::string(scheme) + "\\shell\\open\\command", nullptr, REG_SZ, command));
      ASSERT_TRUE(handlers_.back()->set()) << "cannot set the handler of " << scheme;
    }
  }
  void TearDown() override {
    handlers_.clear();
    ShellMenuTest::TearDown();
    log_.reset();
  }

  std::vector<std::unique_ptr<ScopedRegistryValue>> handlers_;
  std::unique_ptr<TempFolder> log_;
  std::string logFile_;
};

TEST_P(AddressCommandTest, HandsTheAddressToTheShellAndLeavesTheWindowAsItWas) {
  MainWindow* w = Launch();
  ASSERT_TRUE(w);
  SetWindowTextBytes(w->Edit2, "82A0");
  SetWindowTextBytes(w->Edit3, "2422");
  SetWindowTextBytes(w->Edit4, "6422");
  SetWindowTextBytes(w->Edit1, "\x82\xA0");
  ASSERT_TRUE(w->Click(w->RadioButton1));
  const std::vector<std::string> before = {WindowText(w->window()), WindowText(w->Edit1), WindowText(w->Edit2),
                                           WindowText(w->Edit3), WindowText(w->Edit4)};

  Choose(*w, Menu::Help, static_cast<int>(GetParam().item));
  ASSERT_TRUE(WaitUntil([&] { return ReadFile(logFile_).value_or("").find('\n') != std::string::npos; },
                        kStartTimeoutMs))
      << "the address never reached its handler";
  EXPECT_EQ(Sjis(ReadFile(logFile_).value_or("")), Sjis(std::string(GetParam().received) + "\n"));

  EXPECT_EQ(OtherWindows(*w), "");
  const std::vector<std::string> after = {WindowText(w->window()), WindowText(w->Edit1), WindowText(w->Edit2),
                                          WindowText(w->Edit3), WindowText(w->Edit4)};
  EXPECT_EQ(after, before);
  EXPECT_TRUE(w->Checked(w->RadioButton1));
  EXPECT_FALSE(w->Checked(w->RadioButton2));
  EXPECT_TRUE(IsWindowEnabled(w->window()));
}

// Wine's shell completes the schemeless home-page address with "http://" before it starts the
// handler of http addresses.
INSTANTIATE_TEST_SUITE_P(
    Commands, AddressCommandTest,
    ::testing::Values(AddressCase{"HomePage", HelpItem::HomePage, "http://www.example.com/tessavin/"},
                      AddressCase{"Mail", HelpItem::Mail, "mailto:support@example.com"}),
    [](const ::testing::TestParamInfo<AddressCase>& info) { return std::string(info.param.label); });

}  // namespace
}  // namespace e2e
