// The text conversions of the Linux build, through the tables that the build makes from the
// mapping file (Cp932Tables.h, by make_cp932_tables from cp932.txt).
#include <cstdint>
#include <cstring>
#include <memory>

#include "Cp932Bytes.h"
#include "Cp932Tables.h"
#include "TextCodec.h"
#include "Utf8.h"

namespace codepage {

namespace {

using convert::PackedRow;
using convert::QuickTables;

// The tables of the quick paths.
const QuickTables& Quick() {
  static const QuickTables quick = [] {
    QuickTables t;
    t.rows = cp932::kRows;
    t.entries = cp932::kEntries;
    t.singles = cp932::kEntries + (cp932::kLeads + 1) * 256;
    t.pair_entries = cp932::kPairEntries;
    t.codes = cp932::kCodes;
    t.sjis_tokens = cp932::kSjisTokens;
    t.short_half_width = convert::ShortHalfWidthTokens(t.sjis_tokens);
    return t;
  }();
  return quick;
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

// Code page 932 to UTF-8 into `out`, which has room for 3 * in.size() + 8 bytes; returns the end,
// or null with the first code that is no character: a lead byte with the byte after it, or one
// byte. One look-up per character, without branches (the mix of single and double bytes in a
// text cannot be foreseen): the byte `b` and the byte after it `next` (0 at the end) give the
// entry kEntries[Start(kRows[b]) + (next & Mask(kRows[b]))].
char* ReadCp932(std::string_view in, char* out, TextFailure& failure) {
  const char* const data = in.data();
  const std::size_t n = in.size();
  for (std::size_t i = 0; i < n;) {
    CopyAsciiWords(data, n, i, out);
    if (i == n) break;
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
  // of ASCII and the characters written several bytes at a time.
  utf8.resize(3 * in.size() + 8);
  char* const end = ReadCp932(in, utf8.data(), failure);
  utf8.resize(end ? static_cast<std::size_t>(end - utf8.data()) : 0);
  return end != nullptr;
}

class Utf8Codec final : public TextCodec {
 public:
  bool IsCp932() const override { return false; }
  bool ReadsUtf8() const override { return true; }
  std::string Name() const override { return "UTF-8"; }

  bool ToCp932(std::string_view in, std::string& out, TextFailure& failure) override {
    // Never more bytes than the UTF-8: one for one byte, two for two, three or four.
    out.resize(in.size());
    char* p = out.data();
    for (std::size_t i = 0; i < in.size();) {
      std::size_t length = 1;
      const long cp = static_cast<unsigned char>(in[i]) < 0x80 ? in[i] : vcl::Utf8CodePointAt(in, i, length);
      const std::int32_t code = CodeOf(cp);
      if (code < 0) {
        failure = TextFailure{i, length, cp};
        out.clear();
        return false;
      }
      if (code > 0xFF) *p++ = static_cast<char>(code >> 8);
      *p++ = static_cast<char>(code & 0xFF);
      i += length;
    }
    out.resize(static_cast<std::size_t>(p - out.data()));
    return true;
  }

  bool FromCp932(std::string_view in, std::string& out, TextFailure& failure) override {
    return ReadCp932(in, out, failure);
  }

  std::size_t CountChars(std::string_view in) const override { return vcl::CountUtf8Chars(in); }

  const QuickTables* Quick() override { return &codepage::Quick(); }
};

}  // namespace

std::unique_ptr<TextCodec> MakeUtf8Codec() { return std::make_unique<Utf8Codec>(); }
std::unique_ptr<TextCodec> MakeDefaultCodec() { return MakeUtf8Codec(); }

bool CheckCp932(std::string_view in, TextFailure& failure) {
  std::string scratch;
  return ReadCp932(in, scratch, failure);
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
