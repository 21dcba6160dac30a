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

// Where a read of `path` into the first buffer of the executable's path (261 bytes) ends.
enum class BufferEnd {
  kInsideACharacter,  // the buffer's last byte is the first of a double-byte character
  kBetweenCharacters,
};
const char* Name(BufferEnd end) {
  return end == BufferEnd::kInsideACharacter ? "InsideACharacter" : "BetweenCharacters";
}

void PrintTo(BufferEnd end, std::ostream* os) { *os << Name(end); }

BufferEnd EndOfFirstBuffer(const std::string& path) {
  constexpr std::size_t kLast = 260;
  std::size_t at = 0;
  while (at < kLast) {
    const auto byte = static_cast<unsigned char>(path[at]);
    at += (byte >= 0x81 && byte <= 0x9F) || (byte >= 0xE0 && byte <= 0xFC) ? 2 : 1;
  }
  return at == kLast && kLast + 1 < path.size() ? BufferEnd::kInsideACharacter : BufferEnd::kBetweenCharacters;
}

// The folders from `base` down: "ダウンロード" and a few letters of padding, then folders of
// kLevelName until the path passes `bytes` bytes. The padding (none, "a" or "ab") is the first
// that makes the first buffer end as `end` asks; empty when none does.
std::vector<std::string> FolderPlan(const std::string& base, std::size_t bytes, BufferEnd end) {
  for (const char* padding : {"", "a", "ab"}) {
    std::vector<std::string> plan{base + "\\ダウンロード" + padding};
    while (plan.back().size() <= bytes) plan.push_back(plan.back() + "\\" + kLevelName);
    if (EndOfFirstBuffer(plan.back() + "\\Quillamor.exe") == end) return plan;
  }
  return {};
}

// The folders of a plan, made in order; removed with the files left in them, deepest first.
class DeepFolder {
 public:
  explicit DeepFolder(const std::vector<std::string>& plan) {
    for (const std::string& path : plan) {
      if (!CreateDirectoryA(path.c_str(), nullptr)) return;
      levels_.push_back(path);
    }
    made_ = !plan.empty() && levels_.size() == plan.size();
  }
  ~DeepFolder() {
    for (auto level = levels_.rbegin(); level != levels_.rend(); ++level) {
      for (const std::string& file : FileNames(*level)) DeleteFileA((*level + "\\" + file).c_str());
      RemoveDirectoryA(level->c_str());
    }
  }
  DeepFolder(const DeepFolder&) = delete;
  DeepFolder& operator=(const DeepFolder&) = delete;

  bool made() const { return made_; }
  const std::string& path() const { return levels_.back(); }
  const std::vector<std::string>& levels() const { return levels_; }

 private:
  std::vector<std::string> levels_;
  bool made_ = false;
};

class LongPathTest : public QuillamorTest, public ::testing::WithParamInterface<BufferEnd> {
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

// Both ways a 261-byte read of the path can end: inside a double-byte character (where Wine
// returns the bytes before it as if they were the whole path) and between two characters.
TEST_P(LongPathTest, ProgramsInAFolderOfOver300BytesKeepTheirOwnNamesAndSettings) {
  const std::vector<std::string> plan = FolderPlan(NewFolder().path(), 310, GetParam());
  ASSERT_FALSE(plan.empty()) << "no padding makes the first buffer end " << Name(GetParam());
  deep_ = std::make_unique<DeepFolder>(plan);
  ASSERT_TRUE(deep_->made()) << "could not create the deep folder, error " << GetLastError();
  ASSERT_GT(deep_->path().size(), 300u);
  ASSERT_EQ(EndOfFirstBuffer(deep_->path() + "\\Quillamor.exe"), GetParam());
  ASSERT_EQ(EndOfFirstBuffer(deep_->path() + "\\別名.exe"), GetParam());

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

INSTANTIATE_TEST_SUITE_P(BufferEnds, LongPathTest,
                         ::testing::Values(BufferEnd::kInsideACharacter, BufferEnd::kBetweenCharacters),
                         [](const ::testing::TestParamInfo<BufferEnd>& info) { return std::string(Name(info.param)); });

}  // namespace
}  // namespace e2e
