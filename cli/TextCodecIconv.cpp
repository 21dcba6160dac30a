// The text conversions of the Linux build. The mapping is glibc iconv's CP932, read once into a
// table the first time a text holds anything beyond ASCII: converting every line through iconv
// itself costs more than the whole of quill's other work (iconv alone needs some 40 ms for the
// 2.7 MB text of a 1,000,000-token list, the command-line benchmark's whole budget).
#include <errno.h>
#include <iconv.h>

#include <cstdint>
#include <cstdlib>
#include <memory>
#include <new>
#include <cstring>
#include <stdexcept>
#include <vector>

#include "AnsiString.h"
#include "Encode.h"
#include "TextCodec.h"

namespace quill {

namespace {

// Code page 932 as iconv reads it: the code point of every code and, the other way, the code of
// every code point. Where several codes read as one character, the code Windows writes for it is
// kept: the JIS X 0208 one, else the NEC row 13, else the IBM extension at 0xFA-0xFC, last the
// NEC-selected IBM extension at 0xED-0xEE. Characters that iconv writes one way only (U+00A5 as
// 0x5C) have no code here: they would come back as another character.
class Cp932Table {
 public:
  static const Cp932Table& Get() {
    static const Cp932Table table;
    return table;
  }

  // The code point of a single byte, or -1.
  std::int32_t Single(unsigned char b) const { return single_[b]; }
  // The code point of a double-byte code, or -1.
  std::int32_t Double(unsigned char lead, unsigned char trail) const {
    const unsigned k = Index(lead, trail);
    return k == kNone ? -1 : double_[k];
  }
  // The UTF-8 form of every character, one look-up per character without branches (the mix of
  // single and double bytes in a text cannot be foreseen): the byte `b` and the byte after it
  // `next` (0 at the end) give the entry Utf8Entries()[Utf8Row(b) + (next & Utf8Mask(b))]. An
  // entry holds the character's UTF-8 bytes from the first up (bits 0-23), their number
  // (bits 24-27) and the number of bytes it takes in code page 932 (bits 28-29); 0 for no
  // character. A row of 256 entries for each lead byte, indexed by the trail byte, then one row
  // of the single bytes, indexed by the byte itself.
  const std::uint32_t* Utf8Entries() const { return entries_.data(); }
  // The row and the mask of a byte, in one: the row's start in bits 0-23, the mask above.
  const std::uint32_t* Utf8Rows() const { return rows_; }

  // The code of a code point: 0x00-0xFF a single byte, above a double-byte code; -1 for none.
  std::int32_t Code(std::int32_t code_point) const {
    if (code_point == 0) return 0;
    if (code_point < 0 || code_point > 0xFFFF) return -1;
    const std::uint16_t code = code_[static_cast<std::size_t>(code_point)];
    return code == 0 ? -1 : code;
  }

 private:
  static constexpr unsigned kLeads = 60, kTrails = 188;
  static constexpr std::uint8_t kNoIndex = 0xFF;
  static constexpr unsigned kNone = ~0u;

  // The place of a double-byte code in the tables: lead bytes and trail bytes are numbered.
  unsigned Index(unsigned char lead, unsigned char trail) const {
    const unsigned l = lead_index_[lead], t = trail_index_[trail];
    return l == kNoIndex || t == kNoIndex ? kNone : l * kTrails + t;
  }

  Cp932Table()
      : double_(kLeads * kTrails, -1),
        // Zero pages from the system: only the pages of code points in use are ever touched.
        code_(static_cast<std::uint16_t*>(std::calloc(0x10000, sizeof(std::uint16_t)))) {
    if (!code_) throw std::bad_alloc();
    std::memset(lead_index_, kNoIndex, sizeof lead_index_);
    std::memset(trail_index_, kNoIndex, sizeof trail_index_);
    unsigned leads = 0, trails = 0;
    for (unsigned b = 0; b < 256; ++b) {
      if (vcl::IsCp932LeadByte(static_cast<char>(b))) lead_index_[b] = static_cast<std::uint8_t>(leads++);
      if (convert::IsCp932TrailByte(static_cast<std::uint8_t>(b))) trail_index_[b] = static_cast<std::uint8_t>(trails++);
    }
    // Every single byte and every lead byte with every trail byte.
    std::vector<unsigned> codes;
    codes.reserve(256 + kLeads * kTrails);
    for (unsigned b = 1; b < 256; ++b) {
      if (lead_index_[b] == kNoIndex) codes.push_back(b);
    }
    for (unsigned lead = 0; lead < 256; ++lead) {
      if (lead_index_[lead] == kNoIndex) continue;
      for (unsigned trail = 0; trail < 256; ++trail) {
        if (trail_index_[trail] != kNoIndex) codes.push_back(lead << 8 | trail);
      }
    }
    std::vector<std::int32_t> points;
    if (!ReadAllAtOnce(codes, points)) points = ReadAll(codes);
    single_[0] = 0;
    for (unsigned b = 1; b < 256; ++b) single_[b] = -1;
    for (std::size_t k = 0; k < codes.size(); ++k) {
      const unsigned code = codes[k];
      if (code <= 0xFF) {
        single_[code] = points[k];
      } else {
        double_[Index(static_cast<unsigned char>(code >> 8), static_cast<unsigned char>(code))] = points[k];
      }
      if (points[k] > 0) Keep(points[k], code);
    }
    // Only these 61 rows, not a table of every pair of bytes: every fresh page of memory costs
    // a fault, a good part of quill's time at start.
    entries_.assign((kLeads + 1) * 256, 0);
    for (unsigned b = 0; b < 256; ++b) {
      const unsigned l = lead_index_[b];
      if (l == kNoIndex) {
        rows_[b] = kLeads * 256 + b;
        const std::uint32_t packed = Packed(single_[b]);
        entries_[kLeads * 256 + b] = packed == 0 ? 0 : packed | 1u << 28;
        continue;
      }
      rows_[b] = l * 256 | 0xFFu << 24;
      for (unsigned next = 0; next < 256; ++next) {
        const unsigned t = trail_index_[next];
        const std::uint32_t packed = t == kNoIndex ? 0 : Packed(double_[l * kTrails + t]);
        entries_[l * 256 + next] = packed == 0 ? 0 : packed | 2u << 28;
      }
    }
  }

  static std::uint32_t Packed(std::int32_t cp) {
    if (cp < 0) return 0;
    if (cp < 0x80) return 1u << 24 | static_cast<std::uint32_t>(cp);
    if (cp < 0x800) return 2u << 24 | (0x80u | (cp & 0x3F)) << 8 | (0xC0u | (cp >> 6));
    return 3u << 24 | (0x80u | (cp & 0x3F)) << 16 | (0x80u | ((cp >> 6) & 0x3F)) << 8 |
           (0xE0u | (cp >> 12));
  }

  // The code point of every code, read by one iconv call that steps over what it refuses: the
  // codes one to a line, each line then holding one character or none. A double-byte code
  // never stands for ASCII or a half-width katakana; a line that reads as one is a refused lead
  // byte followed by its trail byte read on its own. False when iconv cannot read it this way.
  static bool ReadAllAtOnce(const std::vector<unsigned>& codes, std::vector<std::int32_t>& points) {
    // The line break itself is the one code not in the text; it is read as it is.
    std::string text;
    text.reserve(3 * codes.size());
    for (unsigned code : codes) {
      if (code == '\n') continue;
      if (code > 0xFF) text += static_cast<char>(code >> 8);
      text += static_cast<char>(code & 0xFF);
      text += '\n';
    }
    iconv_t cd = iconv_open("UTF-32LE//IGNORE", "CP932");
    if (cd == reinterpret_cast<iconv_t>(-1)) return false;
    points.assign(codes.size(), -1);
    std::size_t k = 0, in_line = 0;
    std::int32_t cp = -1;
    bool in_step = true;
    // Reads the code points iconv has written: a line break closes the line of code k.
    const auto take = [&](const unsigned char* p, std::size_t count) {
      for (std::size_t j = 0; j < count && in_step; ++j, p += 4) {
        const auto c = static_cast<std::int32_t>(p[0] | p[1] << 8 | p[2] << 16 | static_cast<unsigned>(p[3]) << 24);
        if (c != '\n') {
          cp = c;
          ++in_line;
          continue;
        }
        if (k < codes.size() && codes[k] == '\n') points[k++] = '\n';
        if (k == codes.size()) {
          in_step = false;
          break;
        }
        const bool double_byte = codes[k] > 0xFF;
        if (in_line == 1 && !(double_byte && (cp < 0x80 || (cp >= 0xFF61 && cp <= 0xFF9F)))) points[k] = cp;
        ++k;
        in_line = 0;
      }
    };
    unsigned char out[16384];
    char* src = text.data();
    std::size_t src_left = text.size();
    while (src_left > 0 && in_step) {
      char* dst = reinterpret_cast<char*>(out);
      std::size_t dst_left = sizeof out;
      const std::size_t before = src_left;
      const bool stopped = iconv(cd, &src, &src_left, &dst, &dst_left) == static_cast<std::size_t>(-1);
      const int error = errno;
      take(out, (sizeof out - dst_left) / 4);
      if (!stopped) break;
      // //IGNORE goes on after EILSEQ; E2BIG: the buffer is full.
      if ((error != EILSEQ && error != E2BIG) || (src_left == before && dst_left == sizeof out)) break;
    }
    iconv_close(cd);
    return in_step && src_left == 0 && k == codes.size();
  }

  // The code point of every code, -1 where iconv refuses the code. One iconv call runs up to
  // the next refused code, which is then stepped over.
  static std::vector<std::int32_t> ReadAll(const std::vector<unsigned>& codes) {
    std::string text;
    std::vector<std::size_t> starts;
    for (unsigned code : codes) {
      starts.push_back(text.size());
      if (code > 0xFF) text += static_cast<char>(code >> 8);
      text += static_cast<char>(code & 0xFF);
    }
    starts.push_back(text.size());
    const std::size_t count = codes.size();
    std::vector<std::int32_t> points(count, -1);
    iconv_t cd = iconv_open("UTF-32LE", "CP932");
    if (cd == reinterpret_cast<iconv_t>(-1)) throw std::runtime_error("iconv_open CP932 failed");
    std::vector<unsigned char> out(count * 4 + 16);
    std::size_t k = 0;  // the next code to read
    while (k < count) {
      char* src = const_cast<char*>(text.data()) + starts[k];
      std::size_t src_left = text.size() - starts[k];
      char* dst = reinterpret_cast<char*>(out.data());
      std::size_t dst_left = out.size();
      const bool stopped = iconv(cd, &src, &src_left, &dst, &dst_left) == static_cast<std::size_t>(-1);
      const std::size_t read = (out.size() - dst_left) / 4;
      for (std::size_t j = 0; j < read; ++j) {
        const unsigned char* p = out.data() + 4 * j;
        points[k + j] = static_cast<std::int32_t>(p[0] | p[1] << 8 | p[2] << 16 | static_cast<unsigned>(p[3]) << 24);
      }
      if (!stopped) break;
      // One code point per code: iconv stopped at the start of the code after the last one read.
      if (static_cast<std::size_t>(src - text.data()) != starts[k + read]) {
        throw std::runtime_error("iconv CP932 out of step");
      }
      k += read + 1;  // the refused code keeps -1
      iconv(cd, nullptr, nullptr, nullptr, nullptr);
    }
    iconv_close(cd);
    return points;
  }

  static int Rank(unsigned code) {
    const unsigned lead = code >> 8;
    if (lead == 0x87) return 1;
    if (lead >= 0xFA) return 2;
    if (lead == 0xED || lead == 0xEE) return 3;
    return 0;
  }

  void Keep(std::int32_t cp, unsigned code) {
    if (cp > 0xFFFF) return;  // code page 932 has no character beyond the BMP
    std::uint16_t& kept = code_[static_cast<std::size_t>(cp)];
    if (kept == 0 || Rank(code) < Rank(kept)) kept = static_cast<std::uint16_t>(code);
  }

  std::uint8_t lead_index_[256];
  std::uint8_t trail_index_[256];
  std::int32_t single_[256];
  std::vector<std::int32_t> double_;
  std::uint32_t rows_[256];
  std::vector<std::uint32_t> entries_;
  struct Free {
    void operator()(std::uint16_t* p) const { std::free(p); }
  };
  std::unique_ptr<std::uint16_t[], Free> code_;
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
