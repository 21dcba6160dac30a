// The text conversions of the Linux build, through the tables that the build makes from the
// mapping file (Cp932Tables.h, by make_cp932_tables from cp932.txt).
#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <new>

#include "Cp932Bytes.h"
#include "Cp932Tables.h"
#include "Encode.h"
#include "TextCodec.h"
#include "Utf8.h"

namespace codepage {

namespace {

using convert::FastTables;
using convert::PackedRow;

// The two largest tables of the fast paths, which the others give: the entry of every token by
// its key (a pair of bytes that starts with a lead byte, or in the row of 0x00 a single byte),
// then the Shift-JIS token of every code point from U+0080 on (its characters as they lie in
// memory, the first lowest), 64K entries each. They are made here, once, rather than kept in the
// program's image: 512 KB of it would count against a limit of address space at every start,
// also of quill --version. The memory comes cleared (calloc: fresh pages from the system, not
// written), and only the entries that are not 0 are written, so that a run touches few more
// pages of it than it reads: the rows of the lead bytes and the code points that have a code.
// Throws std::bad_alloc where the memory cannot be had.
const std::uint32_t* PairEntriesAndTokens() {
  struct Free {
    void operator()(std::uint32_t* p) const { std::free(p); }
  };
  static const std::unique_ptr<std::uint32_t[], Free> tables = [] {
    std::unique_ptr<std::uint32_t[], Free> made(static_cast<std::uint32_t*>(std::calloc(2 * 0x10000, 4)));
    if (!made) throw std::bad_alloc();
    std::uint32_t* const pair_entries = made.get();
    std::uint32_t* const sjis_tokens = made.get() + 0x10000;
    // The row of 0x00, which is no lead byte, holds the fast paths' single bytes; a pair of
    // another byte that is no lead byte has no entry.
    std::copy_n(cp932::kEntries + (cp932::kLeads + 1) * 256, 256, pair_entries);
    for (unsigned lead = 1; lead < 256; ++lead) {
      const unsigned l = cp932::kLeadIndex[lead];
      if (l != 0xFF) std::copy_n(cp932::kEntries + l * 256, 256, pair_entries + lead * 256);
    }
    convert::FillTokenTable(convert::ListSystem::ShiftJis, cp932::kCodes, sjis_tokens);
    return made;
  }();
  return tables.get();
}

// The JIS or the FANUC token of every code point, as the Shift-JIS ones of PairEntriesAndTokens
// (0 for a code outside the rows of JIS X 0208), made at the first call for that system: only a
// conversion that encodes into it needs it. Throws std::bad_alloc where the memory cannot be had.
const std::uint32_t* MadeTokens(convert::ListSystem system) {
  struct Free {
    void operator()(std::uint32_t* p) const { std::free(p); }
  };
  using Table = std::unique_ptr<std::uint32_t[], Free>;
  const auto make = [](convert::ListSystem of) {
    Table made(static_cast<std::uint32_t*>(std::calloc(0x10000, 4)));
    if (!made) throw std::bad_alloc();
    convert::FillTokenTable(of, cp932::kCodes, made.get());
    return made;
  };
  if (system == convert::ListSystem::Jis) {
    static const Table jis = make(convert::ListSystem::Jis);
    return jis.get();
  }
  static const Table fanuc = make(convert::ListSystem::Fanuc);
  return fanuc.get();
}

// The tables of the fast paths.
const FastTables& Utf8Tables() {
  static const FastTables fast = [] {
    FastTables t;
    t.rows = cp932::kRows;
    t.entries = cp932::kEntries;
    t.singles = cp932::kEntries + (cp932::kLeads + 1) * 256;
    t.pair_entries = PairEntriesAndTokens();
    t.codes = cp932::kCodes;
    t.sjis_tokens = PairEntriesAndTokens() + 0x10000;
    t.made_tokens = MadeTokens;
    // The JIS and FANUC tables give single bytes the tokens the Shift-JIS one gives them.
    t.short_half_width = convert::ShortHalfWidthTokens(t.sjis_tokens);
    return t;
  }();
  return fast;
}

// The code of a code point: 0x00-0xFF a single byte, above a double-byte code; -1 for none.
std::int32_t CodeOf(long code_point) {
  if (code_point == 0) return 0;
  if (code_point < 0 || code_point > 0xFFFF) return -1;
  const std::uint16_t code = cp932::kCodes[static_cast<std::size_t>(code_point)];
  return code == 0 ? -1 : code;
}

// Copies the ASCII bytes at data[i] eight at a time, while there are eight.
inline void CopyAsciiWords(const char* data, std::size_t n, std::size_t& i, char*& out) {
  for (std::uint64_t word; n - i >= 8; i += 8, out += 8) {
    std::memcpy(&word, data + i, 8);
    if (word & 0x8080808080808080u) return;
    std::memcpy(out, &word, 8);
  }
}

// Code page 932 to UTF-8 into `out`: the characters of `in` from `i` on that start before `stop`,
// `out` with room for 3 * (stop - i + 1) + 8 bytes. Returns the end, with `i` where it stopped,
// or null with the first code that is no character: a lead byte with the byte after it, or one
// byte. One look-up per character, without branches (the mix of single and double bytes in a
// text cannot be foreseen): the byte `b` and the byte after it `next` (0 at the end) give the
// entry kEntries[Start(kRows[b]) + (next & Mask(kRows[b]))].
char* ReadCp932(std::string_view in, std::size_t& i, std::size_t stop, char* out, TextFailure& failure) {
  const char* const data = in.data();
  const std::size_t n = in.size();
  while (i < stop) {
    CopyAsciiWords(data, stop, i, out);
    if (i >= stop) break;
    const auto b = static_cast<unsigned char>(data[i]);
    const auto next = static_cast<unsigned char>(i + 1 < n ? data[i + 1] : 0);
    const std::uint32_t row = cp932::kRows[b];
    const std::uint32_t utf8_char = cp932::kEntries[PackedRow::Start(row) + (next & PackedRow::Mask(row))];
    if (utf8_char == 0) {
      failure.offset = i;
      failure.length = vcl::IsCp932LeadByte(static_cast<char>(b)) && i + 1 < n ? 2 : 1;
      failure.code_point = -1;
      return nullptr;
    }
    out = convert::PutPacked(out, utf8_char);
    // The step from the byte alone (a character found is two bytes exactly when it starts with a
    // lead byte): the next character's look-ups need not wait for this one's.
    i += 1 + static_cast<std::size_t>(vcl::IsCp932LeadByte(static_cast<char>(b)));
  }
  return out;
}

// Code page 932 to UTF-8, replacing `utf8`.
bool ReadCp932(std::string_view in, std::string& utf8, TextFailure& failure) {
  // At most three bytes of UTF-8 per byte (a half-width katakana), and eight more for the runs
  // of ASCII and the characters written several bytes at a time. That room is reserved at once
  // and taken a step of the text at a time, so that a long text costs the memory of what it
  // gives (a character that starts in one step may end in the next).
  constexpr std::size_t kStep = std::size_t{1} << 16;
  utf8.clear();
  utf8.reserve(3 * (in.size() + 1) + 8);
  std::size_t i = 0;
  std::size_t size = 0;
  while (i < in.size()) {
    const std::size_t stop = std::min(in.size(), i + kStep);
    utf8.resize(size + 3 * (stop - i + 1) + 8);
    char* const start = utf8.data() + size;
    char* const end = ReadCp932(in, i, stop, start, failure);
    if (!end) {
      utf8.clear();
      return false;
    }
    size += static_cast<std::size_t>(end - start);
  }
  utf8.resize(size);
  return true;
}

class Utf8Codec final : public TextCodec {
 public:
  bool IsCp932() const override { return false; }
  bool ReadsUtf8() const override { return true; }
  bool WritesUtf8() const override { return true; }
  std::string Name() const override { return "UTF-8"; }
  unsigned CodePage() const override { return 65001; }

  bool ToCp932(std::string_view in, std::string& out, TextFailure& failure) override {
    // Never more bytes than the UTF-8: one for one byte, two for two, three or four. That room
    // is reserved at once and taken a step at a time, so that a long text that fails early
    // costs little memory.
    constexpr std::size_t kStep = std::size_t{1} << 16;
    out.clear();
    out.reserve(in.size());
    char* const base = out.data();  // stays: the text never grows beyond what is reserved
    char* p = base;
    std::size_t room = 0;
    for (std::size_t i = 0; i < in.size();) {
      if (static_cast<std::size_t>(p - base) + 2 > room) {
        room = std::min(in.size(), room + kStep);
        out.resize(room);
      }
      std::size_t length = 1;
      const long cp = static_cast<unsigned char>(in[i]) < 0x80 ? in[i] : vcl::Utf8CodePointAt(in, i, length);
      const std::int32_t code = CodeOf(cp);
      if (code < 0) {
        failure = TextFailure{i, length, cp};
        out.resize(static_cast<std::size_t>(p - base));
        return false;
      }
      if (code > 0xFF) *p++ = static_cast<char>(code >> 8);
      *p++ = static_cast<char>(code & 0xFF);
      i += length;
    }
    out.resize(static_cast<std::size_t>(p - base));
    return true;
  }

  bool FromCp932(std::string_view in, std::string& out, TextFailure& failure) override {
    return ReadCp932(in, out, failure);
  }

  std::size_t CountChars(std::string_view in) const override { return vcl::CountUtf8Chars(in); }
  std::size_t OffsetOfChar(std::string_view in, std::size_t chars) const override {
    return vcl::Utf8OffsetOfChar(in, chars);
  }

  const FastTables* FastPathTables() override { return &codepage::Utf8Tables(); }
};

}  // namespace

std::unique_ptr<TextCodec> MakeUtf8Codec() { return std::make_unique<Utf8Codec>(); }
std::unique_ptr<TextCodec> MakeDefaultCodec() { return MakeUtf8Codec(); }

bool CheckCp932(std::string_view in, TextFailure& failure) {
  // The UTF-8 of a step of the text at a time into one buffer, which only the failure is wanted
  // of: room for a step's characters, the last of which may end a byte beyond the step.
  std::string scratch(3 * (kCheckStep + 1) + 8, '\0');
  for (std::size_t i = 0; i < in.size();) {
    if (!ReadCp932(in, i, std::min(in.size(), i + kCheckStep), scratch.data(), failure)) return false;
  }
  return true;
}

long Cp932CodePoint(std::string_view character) {
  if (character.empty()) return -1;
  const auto b = static_cast<unsigned char>(character[0]);
  if (b < 0x80) return b;
  if (character.size() < 2) return cp932::kSingle[b];
  const unsigned l = cp932::kLeadIndex[b], t = cp932::kTrailIndex[static_cast<unsigned char>(character[1])];
  return l == 0xFF || t == 0xFF ? -1 : cp932::kDouble[l * cp932::kTrails + t];
}

}  // namespace codepage
