// The pure text work of the start-up and of the window half of the class library: the instance
// mutex name from the executable's path, the error box text and the scaling of designed sizes.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <utility>
#include <vector>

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

// GetModuleFileNameA over a given path: writes what fits into the buffer and returns the path's
// length, or the buffer's size when the path is cut. Windows XP leaves a cut path without a zero
// byte; later versions end it with one in the buffer's last byte.
struct ModuleFileName {
  explicit ModuleFileName(std::string p, bool zero = true) : path(std::move(p)), zero_when_cut(zero) {}

  std::string path;
  bool zero_when_cut;
  std::vector<std::size_t> sizes;  // of every read, in order

  std::size_t operator()(char* buffer, std::size_t size) {
    sizes.push_back(size);
    if (path.size() < size) {
      std::memcpy(buffer, path.c_str(), path.size() + 1);
      return path.size();
    }
    std::memcpy(buffer, path.data(), size);
    if (zero_when_cut) buffer[size - 1] = '\0';
    return size;
  }
  vcl::AnsiString Read() {
    return vcl::ReadModulePath([this](char* buffer, std::size_t size) { return (*this)(buffer, size); });
  }
};

// A folder of double-byte names: 表 (95 5C) and ソ (83 5C) end in the byte of "\".
std::string DeepFolder(std::size_t at_least_bytes) {
  std::string path = "C:\\";
  while (path.size() < at_least_bytes) path += "\x95\x5C\x8E\xA6\x83\x5C\x83\x74\x83\x67\x83\x74\x83\x48\x83\x8B\x83\x5F\\";
  return path;
}

TEST(ReadModulePath, AShortPathIsReadOnce) {
  ModuleFileName module("C:\\Tools\\Quillamor.exe");
  EXPECT_EQ(module.Read(), "C:\\Tools\\Quillamor.exe");
  EXPECT_EQ(module.sizes, std::vector<std::size_t>{vcl::kModulePathBuffer});
}

TEST(ReadModulePath, APathThatFillsTheFirstBufferIsReadWholeInALargerOne) {
  for (const bool zero_when_cut : {true, false}) {
    for (const std::size_t length : {260u, 261u, 262u, 400u, 1000u}) {
      const std::string path = DeepFolder(length - 13).substr(0, length - 13);
      ModuleFileName module(path + "Quillamor.exe", zero_when_cut);
      ASSERT_EQ(module.path.size(), length);
      const vcl::AnsiString read = module.Read();
      EXPECT_EQ(read, module.path) << length << " bytes, zero when cut: " << zero_when_cut;
      // A read counts only with room left for a zero byte and one more double-byte character.
      const std::size_t spare = vcl::kModulePathSpare;
      const std::size_t reads = 1u + (length + spare > 261) + (length + spare > 522) + (length + spare > 1044);
      EXPECT_EQ(module.sizes.size(), reads) << length << " bytes";
    }
  }
}

// Lead bytes of code page 932's double-byte characters.
bool IsLeadByte(unsigned char byte) { return (byte >= 0x81 && byte <= 0x9F) || (byte >= 0xE0 && byte <= 0xFC); }

// GetModuleFileNameA over a code page 932 path as Wine and as Windows cut it. Wine converts the
// path to at most `size` bytes of whole characters: when they fill the buffer it returns `size`;
// when the buffer would end inside a double-byte character, it writes the bytes before that
// character and a zero and returns their length, with no sign of the cut. Windows fills the
// buffer, a zero in its last byte, and returns `size`.
struct CuttingModuleFileName {
  enum class Cut { kWine, kWindows };
  std::string path;
  Cut cut;

  std::size_t operator()(char* buffer, std::size_t size) const {
    if (path.size() < size) {
      std::memcpy(buffer, path.c_str(), path.size() + 1);
      return path.size();
    }
    if (cut == Cut::kWindows) {
      std::memcpy(buffer, path.data(), size - 1);
      buffer[size - 1] = '\0';
      return size;
    }
    std::size_t whole = 0;  // bytes of the characters that fit in `size` bytes
    while (whole < path.size()) {
      const std::size_t next = whole + (IsLeadByte(static_cast<unsigned char>(path[whole])) ? 2 : 1);
      if (next > size) break;
      whole = next;
    }
    std::memcpy(buffer, path.data(), whole);
    if (whole == size) {
      buffer[size - 1] = '\0';
      return size;
    }
    buffer[whole] = '\0';
    return whole;
  }
};

// "C:\ダウンロード\" then double-byte characters up to `length` - 4 bytes (an "x" first where
// the count is odd) and ".exe". The first buffer's last byte, byte 260, falls in ".exe" at lengths
// 261 to 265 and among the double-byte characters from 266 on: at the first byte of one (the
// buffer ends inside it) at even lengths, at the second byte of one at odd lengths.
std::string PathOfLength(std::size_t length) {
  std::string path = "C:\\\x83\x5F\x83\x45\x83\x93\x83\x8D\x81\x5B\x83\x68\\";
  if ((length - 4 - path.size()) % 2) path += 'x';
  while (path.size() < length - 4) path += "\x95\x5C";  // 表
  return path + ".exe";
}

TEST(ReadModulePath, NoCutPassesForTheWholePathWhereverItFalls) {
  using Cut = CuttingModuleFileName::Cut;
  for (const Cut cut : {Cut::kWine, Cut::kWindows}) {
    for (std::size_t length = 255; length <= 270; ++length) {
      const CuttingModuleFileName module{PathOfLength(length), cut};
      ASSERT_EQ(module.path.size(), length);
      const vcl::AnsiString read = vcl::ReadModulePath(module);
      EXPECT_EQ(read, module.path) << length << " bytes, cut as " << (cut == Cut::kWine ? "Wine" : "Windows")
                                   << " does";
      EXPECT_EQ(vcl::InstanceMutexName(read), vcl::ExtractFileName(module.path)) << length << " bytes";
    }
  }
}

TEST(ReadModulePath, WinesCutBelowTheBufferSizeIsTheCaseThisGuardsAgainst) {
  // The fake itself: at an even length the first read comes back short of the buffer's size and
  // cut inside a character, which a read that took any length below the size as whole would keep.
  const CuttingModuleFileName module{PathOfLength(266), CuttingModuleFileName::Cut::kWine};
  std::string buffer(vcl::kModulePathBuffer, '\0');
  const std::size_t length = module(buffer.data(), buffer.size());
  EXPECT_EQ(length, vcl::kModulePathBuffer - 1);
  EXPECT_EQ(buffer.substr(0, length), module.path.substr(0, length));
}

TEST(ReadModulePath, EveryUserOfTheWholePathGetsTheRealName) {
  // Over 300 bytes of code page 932: the name of the program, not the text where the first
  // buffer cut it.
  ModuleFileName module(DeepFolder(300) + "Copy of Quillamor.exe");
  ASSERT_GT(module.path.size(), vcl::kModulePathBuffer);
  const vcl::AnsiString path = module.Read();
  EXPECT_EQ(vcl::InstanceMutexName(path), "Copy of Quillamor.exe");
  EXPECT_EQ(vcl::ChangeFileExt(path, ".INI"), DeepFolder(300) + "Copy of Quillamor.INI");
}

TEST(ReadModulePath, EndsAtTheFirstZeroByteAndIsEmptyWhenTheCallFails) {
  EXPECT_EQ(vcl::ReadModulePath([](char* buffer, std::size_t) -> std::size_t {
              std::memcpy(buffer, "C:\\Tools\\Quillamor.exe\0garbage", 31);
              return 31;
            }),
            "C:\\Tools\\Quillamor.exe");
  EXPECT_EQ(vcl::ReadModulePath([](char*, std::size_t) -> std::size_t { return 0; }), "");
}

TEST(ReadModulePath, GivesUpGrowingAtTheLimit) {
  ModuleFileName module(std::string(3 * vcl::kModulePathLimit, 'a'));
  const vcl::AnsiString read = module.Read();
  EXPECT_LE(read.size(), vcl::kModulePathLimit);
  EXPECT_LE(module.sizes.back(), vcl::kModulePathLimit);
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
