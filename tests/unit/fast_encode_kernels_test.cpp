// The vector kernels of the fast encoding against the scalar one, which is the reference: on
// every text the same bytes, the same FastRun and the same refusals, in every code system; and
// no read past the end of the text nor write past FastRoom, checked with texts and output
// buffers that end right at a page that may not be touched.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <memory>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "Encode.h"
#include "GuardedPages.h"
#include "fast/Kernels.h"
#include "fast/FastPath.h"
#include "TextCodec.h"

using convert::Direction;
using convert::Kernel;
using convert::ListSystem;
using convert::FastRun;
using convert::FastTables;

namespace {

std::string U8(const char8_t* s) { return reinterpret_cast<const char*>(s); }

// The tables of the fast encoding built from the committed mapping: the codes of the characters
// that the file writes, and the tokens of each code system from the engine's token writer. The
// Windows build converts text through the Windows API and has no such tables of its own.
class MappingTables {
 public:
  bool Load() {
    std::FILE* f = std::fopen(QUILLAMOR_CP932_MAPPING, "r");
    if (!f) f = std::fopen("Z:" QUILLAMOR_CP932_MAPPING, "r");  // under Wine
    if (!f) return false;
    char line[256];
    while (std::fgets(line, sizeof line, f)) {
      unsigned code = 0, cp = 0;
      char way[8] = {};
      if (line[0] == '#' || std::sscanf(line, "%x U+%x %7s", &code, &cp, way) != 3) continue;
      if (cp <= 0xFFFF && (std::strcmp(way, "both") == 0 || std::strcmp(way, "encode") == 0)) {
        codes_[cp] = static_cast<std::uint16_t>(code);
      }
    }
    std::fclose(f);
    convert::FillTokenTable(ListSystem::ShiftJis, codes_.data(), sjis_.data());
    convert::FillTokenTable(ListSystem::Jis, codes_.data(), jis_.data());
    convert::FillTokenTable(ListSystem::Fanuc, codes_.data(), fanuc_.data());
    tables_.codes = codes_.data();
    tables_.sjis_tokens = sjis_.data();
    tables_.jis_tokens = jis_.data();
    tables_.fanuc_tokens = fanuc_.data();
    tables_.short_half_width = convert::ShortHalfWidthTokens(tables_);
    return true;
  }
  const FastTables& Tables() const { return tables_; }

 private:
  std::vector<std::uint16_t> codes_ = std::vector<std::uint16_t>(0x10000, 0);
  std::vector<std::uint32_t> sjis_ = std::vector<std::uint32_t>(0x10000, 0);
  std::vector<std::uint32_t> jis_ = std::vector<std::uint32_t>(0x10000, 0);
  std::vector<std::uint32_t> fanuc_ = std::vector<std::uint32_t>(0x10000, 0);
  FastTables tables_;
};

// The tables of the UTF-8 codec where it has them (the Linux build), else those of the mapping.
const FastTables& EncodeTables() {
  static const std::unique_ptr<codepage::TextCodec> codec = codepage::MakeUtf8Codec();
  static const MappingTables mapping = [] {
    MappingTables m;
    if (!codec->FastPathTables() || !codec->FastPathTables()->codes) {
      EXPECT_TRUE(m.Load()) << QUILLAMOR_CP932_MAPPING;
    }
    return m;
  }();
  const FastTables* own = codec->FastPathTables();
  return own && own->codes ? *own : mapping.Tables();
}

std::vector<Kernel> VectorKernels() {
  std::vector<Kernel> kernels;
  for (const Kernel k : convert::KernelsHere()) {
    if (k != Kernel::Scalar) kernels.push_back(k);
  }
  return kernels;
}

std::string Shown(std::string_view text) {
  std::string shown;
  char hex[8];
  for (const char c : text) {
    const auto b = static_cast<unsigned char>(c);
    if (b >= 0x20 && b < 0x7F) {
      shown += c;
    } else {
      std::snprintf(hex, sizeof hex, "\\x%02X", b);
      shown += hex;
    }
  }
  return shown;
}

const ListSystem kSystems[] = {ListSystem::ShiftJis, ListSystem::Jis, ListSystem::Fanuc};

// Both fast encodings of `text`, read from `in` and written to `out`, which must have
// FastRoom(Encode, text.size()) bytes.
struct Encoded {
  FastRun run;
  std::string lines;
  std::size_t written;  // FastEncode of the whole text
  std::string text;
};

Encoded Encode(const char* in, std::size_t size, ListSystem system, Kernel kernel, char* out,
               const FastTables& tables = EncodeTables()) {
  const std::string_view text(in, size);
  Encoded e;
  e.run = convert::WithKernel(kernel, [&] { return convert::FastEncodeLines(text, system, tables, out); });
  e.lines.assign(out, e.run.written);
  e.written = convert::WithKernel(kernel, [&] { return convert::FastEncode(text, system, tables, out); });
  if (e.written != convert::kNoFastPath) e.text.assign(out, e.written);
  return e;
}

::testing::AssertionResult Same(const Encoded& scalar, const Encoded& vector) {
  if (scalar.run.lines != vector.run.lines || scalar.run.read != vector.run.read ||
      scalar.run.written != vector.run.written || scalar.run.refused != vector.run.refused) {
    return ::testing::AssertionFailure() << "runs differ: lines " << scalar.run.lines << "/" << vector.run.lines
                                         << ", read " << scalar.run.read << "/" << vector.run.read << ", written "
                                         << scalar.run.written << "/" << vector.run.written << ", refused "
                                         << scalar.run.refused << "/" << vector.run.refused;
  }
  if (scalar.lines != vector.lines) return ::testing::AssertionFailure() << "run bytes differ";
  if (scalar.written != vector.written || scalar.text != vector.text) {
    return ::testing::AssertionFailure() << "FastEncode differs: " << scalar.written << "/" << vector.written;
  }
  return ::testing::AssertionSuccess();
}

// Every vector kernel gives the scalar kernel's result on `text`, in every code system. The text
// is copied to a block of its own size and so is the output room, so that AddressSanitizer sees
// any read or write beyond them.
::testing::AssertionResult AsScalar(std::string_view text, const FastTables& tables = EncodeTables()) {
  const std::size_t n = text.size();
  const std::unique_ptr<char[]> in(new char[n == 0 ? 1 : n]);
  std::memcpy(in.get(), text.data(), n);
  const std::size_t room = convert::FastRoom(Direction::Encode, n);
  const std::unique_ptr<char[]> out(new char[room]);
  for (const ListSystem system : kSystems) {
    const Encoded scalar = Encode(in.get(), n, system, Kernel::Scalar, out.get(), tables);
    for (const Kernel kernel : VectorKernels()) {
      ::testing::AssertionResult same = Same(scalar, Encode(in.get(), n, system, kernel, out.get(), tables));
      if (!same) {
        return same << " (" << convert::KernelName(kernel) << ", system " << static_cast<int>(system) << ") on \""
                    << Shown(text) << "\"";
      }
    }
  }
  return ::testing::AssertionSuccess();
}

// What the lines are made of: the characters the vector kernels take in every code system
// (ASCII, kanji, kana, half-width katakana, a character written as another's code, characters
// of two bytes) and everything they leave to the scalar code, which takes it or refuses it.
const std::vector<std::string>& Plain() {
  static const std::vector<std::string> plain = {"A", "~", " ", "\t", U8(u8"あ"), U8(u8"亜"), U8(u8"ア"),
                                                 U8(u8"ｱ"), U8(u8"ﾟ"), U8(u8"〜"), U8(u8"熙"), U8(u8"§"),
                                                 U8(u8"Д"), U8(u8"─")};
  return plain;
}
const std::vector<std::string>& Odd() {
  static const std::vector<std::string> odd = {
      "\n", "\r\n", "\r", std::string(1, '\0'),
      U8(u8"×"),       // two bytes, with a code
      U8(u8"¥"),       // two bytes, without one
      U8(u8"丂"),      // three bytes, without a code
      U8(u8"😀"),      // four bytes
      "\xE3\x81",      // a lead without its last continuation
      "\xE3",          // a lead alone
      "\x81",          // a continuation alone
      "\xE0\x81\x81",  // an overlong form
      "\xED\xA0\x80",  // a surrogate
      "\xC0\xAF", "\xF8", "\xFF",
      // Shift-JIS codes outside the rows of JIS X 0208: no JIS or FANUC token.
      U8(u8"ⅰ"),  // an IBM extension
      U8(u8"￤"),  // the same, written as another character's code
      U8(u8"①"),  // the NEC row 13
      U8(u8"\uE000"),  // the user-defined area
  };
  return odd;
}

// A line of `count` plain characters from a fixed rotation starting at `first`.
std::string PlainRun(std::size_t first, std::size_t count) {
  std::string run;
  for (std::size_t k = 0; k < count; ++k) run += Plain()[(first + k * 5) % Plain().size()];
  return run;
}

// Each odd piece after every number of plain characters up to past two blocks, in a line that
// goes on after it, and then a second line: the piece at every place of a block, at the blocks'
// edges, and just before the end of the text.
TEST(FastEncodeKernels, GiveTheScalarResultWithEveryPieceAtEveryPlace) {
  for (const std::string& piece : Odd()) {
    for (std::size_t before = 0; before < 40; ++before) {
      const std::string line = PlainRun(before, before) + piece + PlainRun(3, 30);
      ASSERT_TRUE(AsScalar(line + "\n" + PlainRun(1, 25) + "\r\n"));
      ASSERT_TRUE(AsScalar(PlainRun(before, before) + piece));  // the piece ends the text
      ASSERT_TRUE(AsScalar(PlainRun(before, 20) + piece + piece + PlainRun(before, 20)));
    }
  }
}

// A line ending (or two, or a CR alone) at every byte of more than two pairs of blocks, after each
// kind of character, the text starting with ASCII so that the place is exact: the kernels write
// the endings themselves, and the token before one without its blank, also where the ending lies
// in the bytes after a block or a CR LF is split between two.
TEST(FastEncodeKernels, GiveTheScalarResultWithLineEndingsAtEveryByte) {
  const std::string endings[] = {"\n", "\r\n", "\r", "\n\n", "\r\n\r\n", "\n\r\n"};
  const std::string lasts[] = {"", "A", U8(u8"Д"), U8(u8"亜"), U8(u8"ｱ")};
  for (const std::string& ending : endings) {
    for (const std::string& last : lasts) {
      for (std::size_t at = 0; at < 150; ++at) {
        const std::string line = std::string(at, 'x') + last + ending;
        ASSERT_TRUE(AsScalar(line + PlainRun(at, 30) + "\n"));
        ASSERT_TRUE(AsScalar(line + line + line));
      }
    }
  }
}

// Texts cut at every byte: lines that end exactly at the end of the text, lines not ended, and
// characters cut in two.
TEST(FastEncodeKernels, GiveTheScalarResultOnEveryPrefix) {
  const std::vector<std::string> texts = {
      PlainRun(0, 40) + "\n" + PlainRun(2, 33) + "\r\n" + PlainRun(4, 50) + "\n",
      U8(u8"亜亜亜亜亜亜亜亜亜亜亜亜亜亜亜亜亜亜亜亜亜亜亜亜\nAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAA\r\n"),
      PlainRun(1, 30) + "\r" + PlainRun(1, 30) + "\r\r\n" + PlainRun(2, 30) + "\n\n",
      PlainRun(0, 30) + U8(u8"丂") + "\n" + PlainRun(0, 30) + "\n",
  };
  for (const std::string& text : texts) {
    for (std::size_t size = 0; size <= text.size(); ++size) {
      ASSERT_TRUE(AsScalar(std::string_view(text).substr(0, size)));
    }
  }
}

// Seeded random texts of plain characters, now and then an odd piece, lines of every length.
std::string RandomText(std::mt19937& rng) {
  std::string text;
  const std::size_t pieces = rng() % 400;
  const bool odd_ones = rng() % 4 != 0;
  for (std::size_t k = 0; k < pieces; ++k) {
    if (odd_ones && rng() % 30 == 0) {
      text += Odd()[rng() % Odd().size()];
    } else if (rng() % 25 == 0) {
      text += rng() % 2 ? "\n" : "\r\n";
    } else {
      text += Plain()[rng() % Plain().size()];
    }
  }
  return text;
}

TEST(FastEncodeKernels, GiveTheScalarResultOnRandomTexts) {
  std::mt19937 rng(3932);
  for (int n = 0; n < 3000; ++n) ASSERT_TRUE(AsScalar(RandomText(rng)));
}

// The vector kernels predict the length of each token from its character; tables where that
// fails give the scalar result all the same: a kanji with a single-byte token (its step is
// shorter than predicted) and a half-width katakana with a double-byte one.
TEST(FastEncodeKernels, GiveTheScalarResultWithTokensOfOtherLengths) {
  const FastTables& own = EncodeTables();
  struct Change {
    char32_t code_point;
    const char* token;  // as it lies in memory, four bytes
  };
  const Change changes[] = {{U'亜', "41 \0"}, {U'ｱ', "8341"}};
  for (const Change& change : changes) {
    // The change in the table of every code system.
    std::vector<std::uint32_t> tables[3];
    for (const ListSystem system : kSystems) {
      std::vector<std::uint32_t>& table = tables[static_cast<int>(system)];
      table.assign(own.Tokens(system), own.Tokens(system) + 0x10000);
      std::memcpy(&table[change.code_point], change.token, 4);
    }
    FastTables changed = own;
    changed.sjis_tokens = tables[static_cast<int>(ListSystem::ShiftJis)].data();
    changed.jis_tokens = tables[static_cast<int>(ListSystem::Jis)].data();
    changed.fanuc_tokens = tables[static_cast<int>(ListSystem::Fanuc)].data();
    changed.short_half_width = convert::ShortHalfWidthTokens(changed);
    std::mt19937 rng(static_cast<unsigned>(change.code_point));
    for (int n = 0; n < 300; ++n) ASSERT_TRUE(AsScalar(RandomText(rng), changed));
    ASSERT_TRUE(AsScalar(PlainRun(0, 60) + "\n" + PlainRun(1, 60), changed));
  }
}

TEST(FastEncodeKernels, NeitherReadPastTheTextNorWritePastTheRoom) {
  std::mt19937 rng(4096);
  std::vector<std::string> texts;
  for (std::size_t before = 0; before < 40; ++before) {
    for (const std::string& piece : {std::string("\n"), std::string("\r\n"), std::string(), Odd()[6], Odd()[8]}) {
      texts.push_back(PlainRun(before, before) + piece);
      texts.push_back(PlainRun(before, 30) + piece + PlainRun(before, before % 7));
    }
  }
  for (int n = 0; n < 300; ++n) texts.push_back(RandomText(rng));
  GuardedPages in_pages(8192), out_pages(convert::FastRoom(Direction::Encode, 8192));
  ASSERT_TRUE(in_pages.Ok() && out_pages.Ok());
  for (const std::string& text : texts) {
    ASSERT_LE(text.size(), 8192u);
    char* const in = in_pages.EndingAtTheGuard(text.size());
    std::memcpy(in, text.data(), text.size());
    char* const out = out_pages.EndingAtTheGuard(convert::FastRoom(Direction::Encode, text.size()));
    for (const ListSystem system : kSystems) {
      const Encoded scalar = Encode(in, text.size(), system, Kernel::Scalar, out);
      for (const Kernel kernel : VectorKernels()) {
        ASSERT_TRUE(Same(scalar, Encode(in, text.size(), system, kernel, out)))
            << convert::KernelName(kernel) << " on \"" << Shown(text) << "\"";
      }
    }
  }
}

// The comparisons above mean something only if the vector code takes the characters it is
// meant to take, in every code system: a text of plain characters goes through it block after
// block, up to the last block that fits, and it stops at the first byte it leaves, where the
// scalar code goes on; in JIS and FANUC a character without a token there stops the step that
// holds it, with nothing of that step written.
TEST(FastEncodeKernels, TakeWholeBlocksOfPlainTextAndStopAtWhatTheyLeave) {
  const std::string plain = PlainRun(0, 80);
  ASSERT_GT(plain.size(), 2 * 64u);
  ASSERT_TRUE(EncodeTables().short_half_width);
  // The scalar encoding of the start of `text` up to `size`, with the blank after its last token.
  const auto scalar = [](std::string_view text, std::size_t size, ListSystem system) {
    std::vector<char> out(convert::FastRoom(Direction::Encode, size));
    const std::size_t n = convert::WithKernel(
        Kernel::Scalar, [&] { return convert::FastEncode(text.substr(0, size), system, EncodeTables(), out.data()); });
    EXPECT_NE(n, convert::kNoFastPath);
    return std::string(out.data(), n == convert::kNoFastPath ? 0 : n) + " ";
  };
  for (const ListSystem system : kSystems) {
    for (const std::string& stopper : {U8(u8"😀"), U8(u8"①")}) {
      const std::string text = plain + stopper + plain;
      const auto* bytes = reinterpret_cast<const unsigned char*>(text.data());
      for (const Kernel kernel : VectorKernels()) {
        SCOPED_TRACE(std::string(convert::KernelName(kernel)) + ", system " +
                     std::to_string(static_cast<int>(system)) + ", " + stopper);
        std::vector<char> out(convert::FastRoom(Direction::Encode, text.size()));
        char* o = out.data();
        const unsigned char* const at = convert::WithKernel(kernel, [&] {
          return convert::FastPathKernelInUse().encode_text(bytes, bytes + text.size(), EncodeTables().Tokens(system),
                                                            o);
        });
        const auto stop = static_cast<std::size_t>(at - bytes);
        if (stopper == U8(u8"😀")) {
          EXPECT_EQ(stop, plain.size());  // at the four-byte character
        } else if (system == ListSystem::ShiftJis) {
          EXPECT_GT(stop, plain.size() + stopper.size());  // a Shift-JIS code: taken
          continue;
        } else {
          // No token in JIS or FANUC: the step that holds it is left whole, from its first
          // character on.
          EXPECT_LT(stop, plain.size());
          EXPECT_GT(stop + 64, plain.size());
        }
        EXPECT_EQ(std::string(out.data(), o), scalar(text, stop, system));
      }
    }
  }
}

}  // namespace
