// A program in a folder whose path is longer than 260 bytes of code page 932 (well under the 260
// characters Windows accepts): every user of the executable's path gets the whole path.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "fixture.h"

namespace e2e {
namespace {

// "表示ソフト設定フォルダ": 22 bytes, two of its characters (表 95 5C, ソ 83 5C) ending in the byte
// of "\".
constexpr char kLevelName[] = "表示ソフト設定フォルダ";

// A chain of folders of that name under `base`, deep enough that its path passes `bytes` bytes;
// removed with the files left in it, deepest first.
class DeepFolder {
 public:
  DeepFolder(const std::string& base, std::size_t bytes) {
    std::string path = base;
    while (path.size() <= bytes) {
      path += std::string("\\") + kLevelName;
      if (!CreateDirectoryA(path.c_str(), nullptr)) return;
      levels_.push_back(path);
    }
  }
  ~DeepFolder() {
    for (auto level = levels_.rbegin(); level != levels_.rend(); ++level) {
      for (const std::string& file : FileNames(*level)) DeleteFileA((*level + "\\" + file).c_str());
      RemoveDirectoryA(level->c_str());
    }
  }
  DeepFolder(const DeepFolder&) = delete;
  DeepFolder& operator=(const DeepFolder&) = delete;

  bool made() const { return !levels_.empty(); }
  const std::string& path() const { return levels_.back(); }
  const std::vector<std::string>& levels() const { return levels_; }

 private:
  std::vector<std::string> levels_;
};

class LongPathTest : public QuillamorTest {
 protected:
  void TearDown() override {
    // The programs end before their folder goes, and the deep folder before the one it lies in.
    windows_.clear();
    processes_.clear();
    deep_.reset();
    QuillamorTest::TearDown();
  }

  // A copy of the program in the deep folder under `name`, started there.
  MainWindow* StartThere(const std::string& name) {
    const std::string exe = deep_->path() + "\\" + name;
    if (!CopyFileA(ProgramsUnderTest().quillamor.c_str(), exe.c_str(), FALSE)) {
      ADD_FAILURE() << "could not copy the program to " << exe << ", error " << GetLastError();
      return nullptr;
    }
    Process* process = StartInPlace(exe, deep_->path());
    return process ? WaitForMainWindow(*process) : nullptr;
  }

  std::unique_ptr<DeepFolder> deep_;
};

TEST_F(LongPathTest, ProgramsInAFolderOfOver300BytesKeepTheirOwnNamesAndSettings) {
  deep_ = std::make_unique<DeepFolder>(NewFolder().path(), 310);
  ASSERT_TRUE(deep_->made()) << "could not create the deep folder, error " << GetLastError();
  ASSERT_GT(deep_->path().size(), 300u);

  // As for Quillamor.exe in every case's set-up: a copy of that name left running under this
  // Wine server would make the second start here a second copy.
  HANDLE other = OpenMutexA(SYNCHRONIZE, FALSE, "別名.exe");
  if (other) CloseHandle(other);
  ASSERT_EQ(other, nullptr) << "another 別名.exe runs under this Wine server";

  MainWindow* first = StartThere("Quillamor.exe");
  ASSERT_TRUE(first);
  // Another name in the same folder: another instance name, so it runs beside the first (with
  // the path cut at 260 bytes both names would be the same cut text, and it would end at once).
  MainWindow* second = StartThere("別名.exe");
  ASSERT_TRUE(second) << "the copy under another name did not come up";
  EXPECT_TRUE(first->process().Running());

  ASSERT_TRUE(PostMessageA(first->Button3, BM_CLICK, 0, 0));
  ASSERT_TRUE(first->process().WaitExit(kTimeoutMs)) << "still running after Exit";
  EXPECT_EQ(first->process().ExitCode(), 0u);
  EXPECT_TRUE(second->process().Running()) << "closing the first ended the second";
  ASSERT_TRUE(PostMessageA(second->Button3, BM_CLICK, 0, 0));
  ASSERT_TRUE(second->process().WaitExit(kTimeoutMs)) << "still running after Exit";

  // Each wrote its settings beside itself under its own name, and nothing anywhere else.
  for (const char* ini : {"Quillamor.INI", "別名.INI"}) {
    const std::string path = deep_->path() + "\\" + ini;
    EXPECT_EQ(SettingsValue(path, "Left"), "10") << path;
    EXPECT_EQ(SettingsValue(path, "Top"), "10") << path;
    EXPECT_EQ(SettingsValue(path, "Flg"), "0") << path;
  }
  std::vector<std::string> files;  // below the first level, in the order of the levels
  const std::size_t top = deep_->levels().front().size();
  for (const std::string& level : deep_->levels()) {
    std::vector<std::string> here = FileNames(level);
    std::sort(here.begin(), here.end());
    for (const std::string& file : here) files.push_back(level.substr(top) + "\\" + file);
  }
  const std::string inner = deep_->path().substr(top);
  EXPECT_EQ(files, (std::vector<std::string>{inner + "\\Quillamor.INI", inner + "\\Quillamor.exe",
                                             inner + "\\別名.INI", inner + "\\別名.exe"}));
}

}  // namespace
}  // namespace e2e
