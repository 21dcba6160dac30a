// The text conversions of the Linux build. The mapping is glibc iconv's CP932, read into tables
// when quill is built: converting every line through iconv itself costs more than the whole of
// quill's other work (iconv alone needs some 40 ms for the 2.7 MB text of a 1,000,000-token
// list, the command-line benchmark's whole budget), and reading the tables from iconv at every
// start cost more than a millisecond of each run.
#include <cstdint>
#include <cstring>
#include <memory>

#include "AnsiString.h"
#include "Cp932Tables.h"
#include "Encode.h"
#include "QuickLine.h"
#include "TextCodec.h"

namespace quill {

namespace {

// Code page 932 as iconv reads it, from the tables written when quill was built (Cp932Tables.h,
// by make_cp932_tables): the code point of every code and, the other way, the code of every code
// point. Where several codes read as one character, the code Windows writes for it is kept.
class Cp932Table {
 public:
  static const Cp932Table& Get() {
    static const Cp932Table table;
    return table;
  }

  // The code point of a single byte, or -1.
  std::int32_t Single(unsigned char b) const { return cp932::kSingle[b]; }
  // The code point of a double-byte code, or -1.
  std::int32_t Double(unsigned char lead, unsigned char trail) const {
    const unsigned l = cp932::kLeadIndex[lead], t = cp932::kTrailIndex[trail];
    return l == kNoIndex || t == kNoIndex ? -1 : cp932::kDouble[l * cp932::kTrails + t];
  }
  // The UTF-8 form of every character, one look-up per character without branches (the mix of
  // single and double bytes in a text cannot be foreseen): the byte `b` and the byte after it
  // `next` (0 at the end) give the entry Utf8Entries()[Utf8Row(b) + (next & Utf8Mask(b))]. An
  // entry holds the character's UTF-8 bytes from the first up (bits 0-23), their number
  // (bits 24-27) and the number of bytes it takes in code page 932 (bits 28-29); 0 for no
  // character. A row of 256 entries for each lead byte, indexed by the trail byte, then one row
  // of the single bytes, indexed by the byte itself, then the single bytes once more for the
  // quick paths, less the zero byte and the line breaks.
  const std::uint32_t* Utf8Entries() const { return cp932::kEntries; }
  // The row and the mask of a byte, in one: the row's start in bits 0-23, the mask above.
  const std::uint32_t* Utf8Rows() const { return cp932::kRows; }
  // The same tables for the quick paths of the lines.
  const QuickTables& Quick() const { return quick_; }

  // The code of a code point: 0x00-0xFF a single byte, above a double-byte code; -1 for none.
  std::int32_t Code(std::int32_t code_point) const {
    if (code_point == 0) return 0;
    if (code_point < 0 || code_point > 0xFFFF) return -1;
    const std::uint16_t code = cp932::kCodes[static_cast<std::size_t>(code_point)];
    return code == 0 ? -1 : code;
  }

 private:
  static constexpr std::uint8_t kNoIndex = 0xFF;

  Cp932Table() {
    quick_.rows = cp932::kRows;
    quick_.entries = cp932::kEntries;
    quick_.singles = cp932::kEntries + (cp932::kLeads + 1) * 256;
    quick_.pair_entries = cp932::kPairEntries;
    quick_.codes = cp932::kCodes;
    quick_.sjis_tokens = cp932::kSjisTokens;
  }

  QuickTables quick_;
};

// Code page 932 to UTF-8, or, with `utf8` null, only the check. False with the first code that
// is no character: a lead byte with the byte after it, or one byte.
bool ReadCp932(std::string_view in, std::string* utf8, TextFailure& failure) {
  std::string scratch;
  std::string& out_text = utf8 ? *utf8 : scratch;
  // At most three bytes of UTF-8 per byte (a half-width katakana), and eight more for the runs
  // of ASCII and the characters written several bytes at a time.
  out_text.resize(3 * in.size() + 8);
  char* const start = out_text.data();
  char* out = start;
  const char* const data = in.data();
  const std::size_t n = in.size();
  const std::uint32_t* entries = nullptr;
  const std::uint32_t* rows = nullptr;
  for (std::size_t i = 0; i < n;) {
    if (n - i >= 8) {
      std::uint64_t word;
      std::memcpy(&word, data + i, 8);
      if ((word & 0x8080808080808080u) == 0) {
        std::memcpy(out, &word, 8);
        out += 8;
        i += 8;
        continue;
      }
    }
    if (!entries) {
      const Cp932Table& table = Cp932Table::Get();
      entries = table.Utf8Entries();
      rows = table.Utf8Rows();
    }
    const auto b = static_cast<unsigned char>(data[i]);
    const auto next = static_cast<unsigned char>(i + 1 < n ? data[i + 1] : 0);
    // One look-up gives the character's UTF-8 bytes, their number and the step to the next one.
    const std::uint32_t row = rows[b];
    const std::uint32_t utf8_char = entries[(row & 0xFFFFFFu) + (next & row >> 24)];
    if (utf8_char == 0) {
      failure.offset = i;
      failure.length = vcl::IsCp932LeadByte(static_cast<char>(b)) && i + 1 < n ? 2 : 1;
      failure.code_point = -1;
      out_text.clear();
      return false;
    }
    std::memcpy(out, &utf8_char, 4);  // little-endian: the first byte first; the rest is overwritten
    out += utf8_char >> 24 & 0x0F;
    // The step from the byte alone (a character found is two bytes exactly when it starts with a
    // lead byte): the next character's look-ups need not wait for this one's.
    i += 1 + static_cast<std::size_t>(vcl::IsCp932LeadByte(static_cast<char>(b)));
  }
  out_text.resize(static_cast<std::size_t>(out - start));
  return true;
}

class Utf8Codec final : public TextCodec {
 public:
  bool IsCp932() const override { return false; }
  bool ReadsUtf8() const override { return true; }
  std::string Name() const override { return "UTF-8"; }

  bool ToCp932(std::string_view in, std::string& out, TextFailure& failure) override {
    // Never more bytes than the UTF-8: one for one byte, two for two, three or four.
    out.resize(in.size());
    char* const start = out.data();
    char* p = start;
    const Cp932Table* table = nullptr;
    for (std::size_t i = 0; i < in.size();) {
      const auto b = static_cast<unsigned char>(in[i]);
      if (b < 0x80) {
        *p++ = static_cast<char>(b);
        ++i;
        continue;
      }
      if (!table) table = &Cp932Table::Get();
      std::size_t length = 1;
      const long cp = Utf8CodePointAt(in, i, length);
      const std::int32_t code = cp < 0 ? -1 : table->Code(static_cast<std::int32_t>(cp));
      if (code < 0) {
        failure.offset = i;
        failure.length = length;
        failure.code_point = cp;
        out.clear();
        return false;
      }
      if (code > 0xFF) *p++ = static_cast<char>(code >> 8);
      *p++ = static_cast<char>(code & 0xFF);
      i += length;
    }
    out.resize(static_cast<std::size_t>(p - start));
    return true;
  }

  bool FromCp932(std::string_view in, std::string& out, TextFailure& failure) override {
    return ReadCp932(in, &out, failure);
  }

  std::size_t CountChars(std::string_view in) const override { return CountUtf8Chars(in); }

  const QuickTables* Quick() override { return &Cp932Table::Get().Quick(); }
};

}  // namespace

std::unique_ptr<TextCodec> MakeUtf8Codec() { return std::make_unique<Utf8Codec>(); }
std::unique_ptr<TextCodec> MakeDefaultCodec() { return MakeUtf8Codec(); }

bool CheckCp932(std::string_view in, TextFailure& failure) { return ReadCp932(in, nullptr, failure); }

long Cp932CodePoint(std::string_view character) {
  if (character.empty()) return -1;
  const auto b = static_cast<unsigned char>(character[0]);
  if (b < 0x80) return b;
  const Cp932Table& table = Cp932Table::Get();
  if (character.size() >= 2) return table.Double(b, static_cast<unsigned char>(character[1]));
  return table.Single(b);
}

}  // namespace quill
