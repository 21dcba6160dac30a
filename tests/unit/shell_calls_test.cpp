// The shell and COM calls of the main window's Help and Other menus, recorded: the real main
// window runs its handlers with a recording table of shell functions and a recording link
// object in place of Windows' own, so every call is seen with its arguments, in order, and any
// of them can be made to fail. Nothing here starts a browser, a mail program or writes a link.
#include <gtest/gtest.h>

#include <windows.h>
#include <shlobj.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "Forms.h"
#include "MainUnit.h"
#include "ShellApi.h"

namespace {

// What the recording functions do instead of their work.
struct Faults {
  // Every field is what the recording function of the same name returns. The defaults are all
  // success, and SetUp restores them before each test.
  HRESULT coInitialize = S_OK;
  HRESULT coCreateInstance = S_OK;
  HRESULT queryInterface = S_OK;
  HRESULT folderLocation = S_OK;
  BOOL pathFromList = TRUE;
  HRESULT linkMethods = S_OK;        // SetPath, SetIconLocation, SetWorkingDirectory, Save
  int conversion = -1;               // MultiByteToWideChar's result; -1: the real conversion
  std::string folder = "C:\\users\\" "\x83\x5C" "\x83\x74\x83\x67" "\\Desktop";  // C:\users\ソフト\Desktop
  // ShellExecute reports success with values above 32. 42 is therefore a success, and the address
  // tests also try SE_ERR_NOASSOC as a failure.
  HINSTANCE shellExecute = reinterpret_cast<HINSTANCE>(42);
  int shellAbout = TRUE;
};

// One recorded call: its name and its arguments as one text, compared with the expectations string
// for string.
struct Call {
  std::string name;
  std::string args;
};

// These globals are shared by the recording functions and the fixture, because plain function
// pointers cannot carry state.
Faults faults;
std::vector<Call> calls;
// Each counter is AddRef calls minus Release calls on one half of the link object. TearDown
// requires both to be back at zero.
int linkReferences = 0;
int fileReferences = 0;
// Stands for the item-id list the shell would hand out.
ITEMIDLIST fakeList{};

// A null pointer prints as "null" instead of %p's platform form, so expected texts can spell it
// out.
std::string Hex(const void* p) {
  if (!p) return "null";
  char text[32];
  std::snprintf(text, sizeof text, "%p", p);
  return text;
}
std::string Text(const char* s) { return s ? std::string(s) : "null"; }
std::string Number(long long n) { return std::to_string(n); }
// Converts a wide path back to code page 932, so Save's argument compares with linkPath built from
// the code page 932 folder. The buffer starts zeroed, so an empty name gives an empty text.
std::string Narrow(const WCHAR* wide) {
  char text[1024] = {};
  WideCharToMultiByte(932, 0, wide, -1, text, sizeof text, nullptr, nullptr);
  return text;
}
// Appends the call in the order it happens; the tests check that order.
void Record(std::string name, std::string args = "") { calls.push_back({std::move(name), std::move(args)}); }

// The IPersistFile half of the recording link object.
class RecordingFile : public IPersistFile {
 public:
  // Refuses every interface without recording anything, and hands out no reference to count.
  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID, void** out) override {
    *out = nullptr;
    return E_NOINTERFACE;
  }
  // AddRef is counted but not recorded; only the Releases appear in the expected call lists.
  ULONG STDMETHODCALLTYPE AddRef() override { return ++fileReferences; }
  // Records the release, then returns the count left.
  ULONG STDMETHODCALLTYPE Release() override {
    Record("Release IPersistFile");
    return --fileReferences;
  }
  HRESULT STDMETHODCALLTYPE GetClassID(CLSID*) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE IsDirty() override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE Load(LPCOLESTR, DWORD) override { return E_NOTIMPL; }
  // Records the path, narrowed, and the remember flag, which the success test expects to be 1.
  HRESULT STDMETHODCALLTYPE Save(LPCOLESTR name, BOOL remember) override {
    Record("Save", Narrow(name) + ", " + Number(remember));
    return faults.linkMethods;
  }
  HRESULT STDMETHODCALLTYPE SaveCompleted(LPCOLESTR) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE GetCurFile(LPOLESTR*) override { return E_NOTIMPL; }
};

// The IShellLinkA half; it hands out the IPersistFile half.
class RecordingLink : public IShellLinkA {
 public:
  // Keeps a reference to the file half, so QueryInterface can hand it out.
  explicit RecordingLink(RecordingFile& file) : file_(file) {}
  // Records whether IPersistFile was asked for. On a fault it returns the failure with a null
  // pointer and adds no reference, so the command must not release a file half it never got.
  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** out) override {
    Record("QueryInterface", iid == IID_IPersistFile ? "IID_IPersistFile" : "other");
    *out = nullptr;
    if (FAILED(faults.queryInterface)) return faults.queryInterface;
    // The reference is added before handing out, so fileReferences only returns to zero after the
    // command's Release.
    file_.AddRef();
    *out = static_cast<IPersistFile*>(&file_);
    return S_OK;
  }
  ULONG STDMETHODCALLTYPE AddRef() override { return ++linkReferences; }
  ULONG STDMETHODCALLTYPE Release() override {
    Record("Release IShellLinkA");
    return --linkReferences;
  }
  HRESULT STDMETHODCALLTYPE GetPath(LPSTR, int, WIN32_FIND_DATAA*, DWORD) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE GetIDList(PIDLIST_ABSOLUTE*) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE SetIDList(PCIDLIST_ABSOLUTE) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE GetDescription(LPSTR, int) override { return E_NOTIMPL; }
  // A setter the command is not expected to use records its name. Any such call then breaks the
  // exact call lists.
  HRESULT STDMETHODCALLTYPE SetDescription(LPCSTR) override { return Unexpected("SetDescription"); }
  HRESULT STDMETHODCALLTYPE GetWorkingDirectory(LPSTR, int) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE SetWorkingDirectory(LPCSTR directory) override {
    Record("SetWorkingDirectory", Text(directory));
    return faults.linkMethods;
  }
  HRESULT STDMETHODCALLTYPE GetArguments(LPSTR, int) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE SetArguments(LPCSTR) override { return Unexpected("SetArguments"); }
  HRESULT STDMETHODCALLTYPE GetHotkey(WORD*) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE SetHotkey(WORD) override { return Unexpected("SetHotkey"); }
  HRESULT STDMETHODCALLTYPE GetShowCmd(int*) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE SetShowCmd(int) override { return Unexpected("SetShowCmd"); }
  HRESULT STDMETHODCALLTYPE GetIconLocation(LPSTR, int, int*) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE SetIconLocation(LPCSTR path, int index) override {
    Record("SetIconLocation", Text(path) + ", " + Number(index));
    return faults.linkMethods;
  }
  HRESULT STDMETHODCALLTYPE SetRelativePath(LPCSTR, DWORD) override { return Unexpected("SetRelativePath"); }
  HRESULT STDMETHODCALLTYPE Resolve(HWND, DWORD) override { return Unexpected("Resolve"); }
  HRESULT STDMETHODCALLTYPE SetPath(LPCSTR path) override {
    Record("SetPath", Text(path));
    return faults.linkMethods;
  }

 private:
  // Records the unexpected call and reports it as not implemented.
  static HRESULT Unexpected(const char* name) {
    Record(name);
    return E_NOTIMPL;
  }
  RecordingFile& file_;
};

// One link object serves the whole program. Its counters are reset in SetUp, not the objects
// themselves.
RecordingFile recordingFile;
RecordingLink recordingLink(recordingFile);

HRESULT WINAPI RecCoInitialize(LPVOID reserved) {
  Record("CoInitialize", Hex(reserved));
  return faults.coInitialize;
}
void WINAPI RecCoUninitialize() { Record("CoUninitialize"); }
// The argument text names the class, the outer object, the context number and the interface. The
// success test expects context 1, CLSCTX_INPROC_SERVER.
HRESULT WINAPI RecCoCreateInstance(REFCLSID clsid, LPUNKNOWN outer, DWORD context, REFIID iid, LPVOID* out) {
  Record("CoCreateInstance", std::string(clsid == CLSID_ShellLink ? "CLSID_ShellLink" : "other") + ", " +
                                 Hex(outer) + ", " + Number(context) + ", " +
                                 (iid == IID_IShellLinkA ? "IID_IShellLinkA" : "other"));
  *out = nullptr;
  // A failing creation hands out no object and no reference.
  if (FAILED(faults.coCreateInstance)) return faults.coCreateInstance;
  recordingLink.AddRef();
  *out = static_cast<IShellLinkA*>(&recordingLink);
  return S_OK;
}
HRESULT WINAPI RecSHGetSpecialFolderLocation(HWND owner, int folder, PIDLIST_ABSOLUTE* list) {
  Record("SHGetSpecialFolderLocation", Hex(owner) + ", " + Number(folder));
  *list = SUCCEEDED(faults.folderLocation) ? &fakeList : nullptr;
  return faults.folderLocation;
}
BOOL WINAPI RecSHGetPathFromIDListA(PCIDLIST_ABSOLUTE list, LPSTR path) {
  Record("SHGetPathFromIDListA", list == &fakeList ? "list" : Hex(list));
  if (!faults.pathFromList) return FALSE;
  // Copies the folder and its terminating zero into the caller's buffer. FolderFillsTheBuffer's
  // 259 bytes plus the zero make 260.
  std::memcpy(path, faults.folder.c_str(), faults.folder.size() + 1);
  return TRUE;
}
// The fake list is static, so it is only recorded and never freed.
void WINAPI RecCoTaskMemFree(LPVOID memory) { Record("CoTaskMemFree", memory == &fakeList ? "list" : Hex(memory)); }
// The wide buffer itself is not recorded. The success test expects a length of -1 (zero-terminated
// input) and room for 260 wide characters.
int WINAPI RecMultiByteToWideChar(UINT codePage, DWORD flags, LPCCH text, int length, LPWSTR wide, int wideLength) {
  Record("MultiByteToWideChar", Number(codePage) + ", " + Number(flags) + ", " + Text(text) + ", " + Number(length) +
                                    ", " + Number(wideLength));
  // A faked result is returned without writing anything into the wide buffer.
  if (faults.conversion >= 0) return faults.conversion;
  return MultiByteToWideChar(codePage, flags, text, length, wide, wideLength);
}
// SW_HIDE is 0, which is why the address test expects the text to end in ", 0".
HINSTANCE WINAPI RecShellExecuteA(HWND owner, LPCSTR operation, LPCSTR file, LPCSTR parameters, LPCSTR directory,
                                  INT show) {
  Record("ShellExecuteA", Hex(owner) + ", " + Text(operation) + ", " + Text(file) + ", " + Text(parameters) + ", " +
                              Text(directory) + ", " + Number(show));
  return faults.shellExecute;
}
int WINAPI RecShellAboutA(HWND owner, LPCSTR application, LPCSTR other, HICON icon) {
  Record("ShellAboutA", Hex(owner) + ", " + Text(application) + ", " + Text(other) + ", " + Hex(icon));
  return faults.shellAbout;
}

// SetUp installs this table through shell::Api(), and TearDown puts Windows' own table back.
constexpr shell::ShellApi kRecordingApi{
    .CoInitialize = RecCoInitialize,
    .CoUninitialize = RecCoUninitialize,
    .CoCreateInstance = RecCoCreateInstance,
    .SHGetSpecialFolderLocation = RecSHGetSpecialFolderLocation,
    .SHGetPathFromIDListA = RecSHGetPathFromIDListA,
    .CoTaskMemFree = RecCoTaskMemFree,
    .MultiByteToWideChar = RecMultiByteToWideChar,
    .ShellExecuteA = RecShellExecuteA,
    .ShellAboutA = RecShellAboutA,
};

// Just the call names, for list comparisons and failure messages.
std::vector<std::string> Names() {
  std::vector<std::string> names;
  for (const Call& c : calls) names.push_back(c.name);
  return names;
}

// The real main window, shown once for the whole program, its handlers run directly.
class ShellCallsTest : public ::testing::Test {
 protected:
  // Fixtures derived from this one inherit this suite setup. The Form1 check keeps a single main
  // window for the whole program.
  static void SetUpTestSuite() {
    if (Form1) return;
    vcl::Application->Initialize();
    vcl::Application->SetTitle("Tessavin");
    vcl::Application->CreateForm(&Form1);
    Form1->Show();
  }
  void SetUp() override {
    ASSERT_NE(Form1, nullptr);
    // Resets every fault, the call record and both counters, so no test sees another's state.
    faults = Faults{};
    calls.clear();
    linkReferences = fileReferences = 0;
    shell::Api() = kRecordingApi;
  }
  void TearDown() override {
    // Restoring the real table lets later tests, and the program's own calls, use Windows again.
    shell::Api() = shell::WindowsShellApi();
    // Whatever path the command took, it let go of every reference it obtained.
    EXPECT_EQ(linkReferences, 0);
    EXPECT_EQ(fileReferences, 0);
  }

  static std::string Exe() { return vcl::Application->ExeName(); }
  static std::string ExeFolder() { return Exe().substr(0, Exe().rfind('\\')); }
  // Takes the file name after the last backslash and replaces its extension, so "C:\x\app.exe"
  // gives "app.lnk".
  static std::string ExeLinkName() {
    const std::string name = Exe().substr(Exe().rfind('\\') + 1);
    return name.substr(0, name.rfind('.')) + ".lnk";
  }
};

TEST_F(ShellCallsTest, ShortcutOnSuccessCallsTheShellInOrderWithItsArguments) {
  // The Desktop menu handler runs the whole shortcut command against the recording table.
  Form1->DeskTop_setClick(nullptr);

  const std::string linkPath = faults.folder + "\\" + ExeLinkName();
  // The order: COM starts, the link and its file half are obtained, and the folder is looked up
  // with its list freed before the link is filled. Then the path is converted and saved, the
  // halves are released in reverse order, and COM is left.
  const std::vector<std::pair<std::string, std::string>> expected = {
      {"CoInitialize", "null"},
      {"CoCreateInstance", "CLSID_ShellLink, null, 1, IID_IShellLinkA"},
      {"QueryInterface", "IID_IPersistFile"},
      {"SHGetSpecialFolderLocation", Hex(vcl::Application->Handle()) + ", 16"},
      {"SHGetPathFromIDListA", "list"},
      {"CoTaskMemFree", "list"},
      {"SetPath", Exe()},
      {"SetIconLocation", Exe() + ", 0"},
      {"SetWorkingDirectory", ExeFolder()},
      {"MultiByteToWideChar", "0, 0, " + linkPath + ", -1, 260"},
      {"Save", linkPath + ", 1"},
      {"Release IPersistFile", ""},
      {"Release IShellLinkA", ""},
      {"CoUninitialize", ""},
  };
  // The recorded names are printed when the count differs, since the index checks below would not
  // run.
  ASSERT_EQ(calls.size(), expected.size()) << ::testing::PrintToString(Names());
  for (std::size_t i = 0; i < expected.size(); ++i) {
    EXPECT_EQ(calls[i].name, expected[i].first) << "call " << i;
    EXPECT_EQ(calls[i].args, expected[i].second) << "call " << i << " " << calls[i].name;
  }
  // The folder lookup is owned by the application's own window, not by the main window.
  EXPECT_NE(vcl::Application->Handle(), Form1->Handle());
}

// inject changes the faults after SetUp has reset them. calls is the exact list of names expected.
struct FailureCase {
  const char* label;
  void (*inject)(Faults&);
  std::vector<std::string> calls;
};
void PrintTo(const FailureCase& c, std::ostream* os) { *os << c.label; }

class ShortcutFailureTest : public ShellCallsTest, public ::testing::WithParamInterface<FailureCase> {};

// An unchanged caption means the failure produced no visible change to the window.
TEST_P(ShortcutFailureTest, EndsSilentlyReleasingWhatItObtained) {
  GetParam().inject(faults);
  const std::string caption = Form1->Caption();
  Form1->CreateShortcut(1);
  EXPECT_EQ(Names(), GetParam().calls);
  EXPECT_EQ(Form1->Caption(), caption);
}

const std::vector<std::string> kAllCalls = {
    "CoInitialize", "CoCreateInstance", "QueryInterface", "SHGetSpecialFolderLocation", "SHGetPathFromIDListA",
    "CoTaskMemFree", "SetPath", "SetIconLocation", "SetWorkingDirectory", "MultiByteToWideChar", "Save",
    "Release IPersistFile", "Release IShellLinkA", "CoUninitialize"};
// In these runs the folder gave no usable link path, so the link's setters, the conversion and
// Save are all skipped, but everything obtained is still released.
const std::vector<std::string> kNoLinkWritten = {
    "CoInitialize", "CoCreateInstance", "QueryInterface", "SHGetSpecialFolderLocation", "SHGetPathFromIDListA",
    "CoTaskMemFree", "Release IPersistFile", "Release IShellLinkA", "CoUninitialize"};

// S_FALSE counts as success, so ComAlreadyInitialised makes every call, including its
// CoUninitialize. A failed CoInitialize leaves nothing to uninitialize. For LinkPathTooLong, "C:\"
// plus 247 bytes is 250, and a backslash makes 251.
INSTANTIATE_TEST_SUITE_P(
    Failures, ShortcutFailureTest,
    ::testing::Values(
        FailureCase{"CoInitializeFails", [](Faults& f) { f.coInitialize = E_OUTOFMEMORY; }, {"CoInitialize"}},
        FailureCase{"ComAlreadyInitialised", [](Faults& f) { f.coInitialize = S_FALSE; }, kAllCalls},
        FailureCase{"CoCreateInstanceFails",
                    [](Faults& f) { f.coCreateInstance = REGDB_E_CLASSNOTREG; },
                    {"CoInitialize", "CoCreateInstance", "CoUninitialize"}},
        FailureCase{"QueryInterfaceFails",
                    [](Faults& f) { f.queryInterface = E_NOINTERFACE; },
                    {"CoInitialize", "CoCreateInstance", "QueryInterface", "Release IShellLinkA", "CoUninitialize"}},
        FailureCase{"FolderLookupFails",
                    [](Faults& f) { f.folderLocation = E_INVALIDARG; },
                    {"CoInitialize", "CoCreateInstance", "QueryInterface", "SHGetSpecialFolderLocation",
                     "Release IPersistFile", "Release IShellLinkA", "CoUninitialize"}},
        FailureCase{"FolderHasNoPath", [](Faults& f) { f.pathFromList = FALSE; }, kNoLinkWritten},
        // 250 bytes of folder leave no room for "\" and a link name of more than 8 bytes.
        FailureCase{"LinkPathTooLong",
                    [](Faults& f) { f.folder = "C:\\" + std::string(247, 'a'); },
                    kNoLinkWritten},
        FailureCase{"FolderFillsTheBuffer", [](Faults& f) { f.folder = std::string(259, 'a'); }, kNoLinkWritten},
        FailureCase{"LinkMethodsFail", [](Faults& f) { f.linkMethods = E_FAIL; }, kAllCalls},
        FailureCase{"ConversionFails", [](Faults& f) { f.conversion = 0; }, kAllCalls}),
    [](const ::testing::TestParamInfo<FailureCase>& info) { return std::string(info.param.label); });

// With the conversion failing, Save is still called, at index 10 of kAllCalls. Its name arrives
// empty, so the args read only ", 1".
TEST_F(ShellCallsTest, ConversionFailureSavesNoCutOrStalePath) {
  faults.conversion = 0;
  Form1->CreateShortcut(1);
  ASSERT_EQ(calls.size(), kAllCalls.size());
  ASSERT_EQ(calls[10].name, "Save");
  EXPECT_EQ(calls[10].args, ", 1");
}

// With Windows' own COM and link object, on a thread where COM is initialised already: the
// command's CoInitialize gives S_FALSE, the link is written all the same, and its one
// CoUninitialize balances only its own CoInitialize, leaving the thread initialised.
HRESULT lastCoInitialize = E_FAIL;
// These are globals because the captureless lambdas below must convert to plain function pointers.
int coUninitializeCalls = 0;
std::string realFolder;

TEST_F(ShellCallsTest, WithComAlreadyInitialisedTheRealLinkIsWrittenAndTheApartmentStays) {
  char temp[MAX_PATH] = {};
  ASSERT_NE(GetTempPathA(sizeof temp, temp), 0u);
  realFolder = std::string(temp) + "shell-calls-" + std::to_string(GetCurrentProcessId());
  // An existing folder from an earlier run of this process number is accepted.
  ASSERT_TRUE(CreateDirectoryA(realFolder.c_str(), nullptr) || GetLastError() == ERROR_ALREADY_EXISTS);
  const std::string link = realFolder + "\\" + ExeLinkName();
  // Removes any earlier link, so the check below sees only the one this run writes.
  DeleteFileA(link.c_str());

  shell::ShellApi api = shell::WindowsShellApi();
  // Captureless lambdas declared WINAPI convert to the table's function pointer types.
  api.CoInitialize = [](LPVOID reserved) WINAPI { return lastCoInitialize = CoInitialize(reserved); };
  api.CoUninitialize = []() WINAPI {
    ++coUninitializeCalls;
    CoUninitialize();
  };
  // The folder lookup alone is recorded, so the link lands in a folder of the test.
  api.SHGetSpecialFolderLocation = RecSHGetSpecialFolderLocation;
  api.SHGetPathFromIDListA = [](PCIDLIST_ABSOLUTE, LPSTR path) WINAPI {
    std::memcpy(path, realFolder.c_str(), realFolder.size() + 1);
    return TRUE;
  };
  api.CoTaskMemFree = RecCoTaskMemFree;
  shell::Api() = api;
  coUninitializeCalls = 0;

  // The test enters the apartment first, so the command's CoInitialize returns S_FALSE.
  ASSERT_TRUE(SUCCEEDED(CoInitialize(nullptr)));
  Form1->CreateShortcut(1);
  // After the command, only the test's own initialisation should remain, so initialising again
  // gives S_FALSE. The two CoUninitialize calls balance that one and the test's first.
  const HRESULT again = CoInitialize(nullptr);
  CoUninitialize();
  CoUninitialize();

  EXPECT_EQ(lastCoInitialize, S_FALSE);
  EXPECT_EQ(coUninitializeCalls, 1);
  EXPECT_EQ(again, S_FALSE) << "the command left the apartment the thread had entered before it";
  // INVALID_FILE_ATTRIBUTES means no file exists at the expected link path.
  const DWORD attributes = GetFileAttributesA(link.c_str());
  EXPECT_NE(attributes, INVALID_FILE_ATTRIBUTES) << "no link at " << link;
  DeleteFileA(link.c_str());
  RemoveDirectoryA(realFolder.c_str());
}

// handler is the TForm1 member that the case calls; address is the exact text expected in
// ShellExecuteA's file argument.
struct AddressCase {
  const char* label;
  void (TForm1::*handler)(vcl::TObject*);
  const char* address;
};
void PrintTo(const AddressCase& c, std::ostream* os) { *os << c.label; }

class AddressCommandTest : public ShellCallsTest, public ::testing::WithParamInterface<AddressCase> {};

// The address goes to the shell exactly as stored: no owner, the default verb, SW_HIDE; a
// failing shell leaves the window as it was.
TEST_P(AddressCommandTest, HandsTheAddressToTheShellUnchanged) {
  // Each case runs once with a success result and once with a failure result.
  for (HINSTANCE result : {reinterpret_cast<HINSTANCE>(42), reinterpret_cast<HINSTANCE>(SE_ERR_NOASSOC)}) {
    calls.clear();
    faults.shellExecute = result;
    const std::string caption = Form1->Caption();
    (Form1->*GetParam().handler)(nullptr);
    // Exactly one call: the handler uses nothing else from the table.
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].name, "ShellExecuteA");
    EXPECT_EQ(calls[0].args, std::string("null, null, ") + GetParam().address + ", null, null, 0");
    EXPECT_EQ(Form1->Caption(), caption);
  }
}

INSTANTIATE_TEST_SUITE_P(
    Commands, AddressCommandTest,
    ::testing::Values(AddressCase{"HomePage", &TForm1::Menu_hpClick, "www.example.com/tessavin/"},
                      AddressCase{"Mail", &TForm1::Menu_addClick, "mailto:support@example.com"}),
    [](const ::testing::TestParamInfo<AddressCase>& info) { return std::string(info.param.label); });

// The version and icon are asserted first, since the expected text and icon depend on them. A
// FALSE result checks that a failing box changes nothing else.
TEST_F(ShellCallsTest, VersionBoxIsOwnedByTheMainWindowWithTheVersionAndTheApplicationsIcon) {
  ASSERT_EQ(Form1->VerStr, "1.03");
  ASSERT_NE(vcl::Application->Icon(), nullptr);
  faults.shellAbout = FALSE;
  Form1->Menu_verClick(nullptr);
  ASSERT_EQ(calls.size(), 1u);
  EXPECT_EQ(calls[0].name, "ShellAboutA");
  EXPECT_EQ(calls[0].args, Hex(Form1->Handle()) + ", Quillamor Ver1.03, Copyright (C) Tessavin, " +
                               Hex(vcl::Application->Icon()));
}

TEST_F(ShellCallsTest, VersionTextFollowsTheCurrentVersion) {
  // The old version is restored before any assertion, so a failing ASSERT cannot leave it changed
  // for later tests.
  const vcl::AnsiString saved = Form1->VerStr;
  Form1->VerStr = "2.5";
  Form1->Menu_verClick(nullptr);
  Form1->VerStr = saved;
  ASSERT_EQ(calls.size(), 1u);
  EXPECT_NE(calls[0].args.find(", Quillamor Ver2.5, "), std::string::npos) << calls[0].args;
}

}  // namespace

// The table the program uses holds, entry by entry, the system's own function of that name: the
// very function this test program imports under the name.
TEST(WindowsShellApiTest, EveryEntryIsTheSystemFunctionOfItsName) {
  const shell::ShellApi& api = shell::WindowsShellApi();
  // Casts a function pointer to an untyped address, so entries of different types fit in one
  // table.
  const auto address = [](auto function) { return reinterpret_cast<const void*>(function); };
  const struct {
    const char* name;
    const void* inTable;
    const void* imported;
  } kEntries[] = {
      {"CoInitialize", address(api.CoInitialize), address(&::CoInitialize)},
      {"CoUninitialize", address(api.CoUninitialize), address(&::CoUninitialize)},
      {"CoCreateInstance", address(api.CoCreateInstance), address(&::CoCreateInstance)},
      {"SHGetSpecialFolderLocation", address(api.SHGetSpecialFolderLocation), address(&::SHGetSpecialFolderLocation)},
      {"SHGetPathFromIDListA", address(api.SHGetPathFromIDListA), address(&::SHGetPathFromIDListA)},
      {"CoTaskMemFree", address(api.CoTaskMemFree), address(&::CoTaskMemFree)},
      {"MultiByteToWideChar", address(api.MultiByteToWideChar), address(&::MultiByteToWideChar)},
      {"ShellExecuteA", address(api.ShellExecuteA), address(&::ShellExecuteA)},
      {"ShellAboutA", address(api.ShellAboutA), address(&::ShellAboutA)},
  };
  for (const auto& entry : kEntries) {
    // The null check comes first, so an empty entry is reported as such and not only as a
    // mismatch.
    EXPECT_NE(entry.inTable, nullptr) << entry.name;
    EXPECT_EQ(entry.inTable, entry.imported) << entry.name;
  }
}
