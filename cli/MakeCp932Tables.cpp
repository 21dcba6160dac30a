// Writes the code page 932 tables of quill's Linux build, read from glibc iconv's CP932 while
// quill is built: reading them at every start took more than a millisecond of each run.
//
//   make_cp932_tables OUTPUT
#include <errno.h>
#include <iconv.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <new>
#include <stdexcept>
#include <string>
#include <vector>

#include "AnsiString.h"
#include "Encode.h"
#include "JisForms.h"

namespace {

// Code page 932 as iconv reads it: the code point of every code and, the other way, the code of
// every code point. Where several codes read as one character, the code Windows writes for it is
// kept: the JIS X 0208 one, else the NEC row 13, else the IBM extension at 0xFA-0xFC, last the
// NEC-selected IBM extension at 0xED-0xEE. Characters that iconv writes one way only have no code
// here (U+00A5 as 0x5C would come back as another character), but for the JIS forms of seven
// characters, which take the code of their Windows twins (JisForms.h).
class Cp932Table {
 public:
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
    // The JIS forms of seven characters are written as their Windows twins (JisForms.h).
    for (const quill::JisForm& form : quill::kJisForms) {
      if (code_[form.jis] == 0) code_[form.jis] = code_[form.windows];
    }
    // A row for each lead byte and one for the single bytes, for the full conversion.
    entries_.assign((kLeads + 2) * 256, 0);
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
    // The single bytes once more for the quick paths, less the zero byte and the line breaks.
    std::uint32_t* const quick_singles = entries_.data() + (kLeads + 1) * 256;
    std::memcpy(quick_singles, entries_.data() + kLeads * 256, 256 * sizeof(std::uint32_t));
    quick_singles[0] = quick_singles[0x0A] = quick_singles[0x0D] = 0;
    // For the quick paths, one look-up less per character: the entry of every pair of bytes that
    // starts with a lead byte, indexed by the pair itself, and the Shift-JIS token of every code
    // point from U+0800 on (three bytes of UTF-8). Only the pages a run touches are read in.
    pair_entries_.assign(0x10000, 0);
    sjis_tokens_.assign(0x10000, 0);
    for (unsigned pair = 0; pair < 0x10000; ++pair) {
      const unsigned l = lead_index_[pair >> 8];
      if (l != kNoIndex) pair_entries_[pair] = entries_[l * 256 + (pair & 0xFF)];
      const unsigned code = pair < 0x800 ? 0 : code_[pair];  // here the code point's code
      // The token's characters as they lie in memory, the first lowest.
      char token[4] = {};
      if (code > 0xFF) {
        std::memcpy(token, convert::kHexDigitPairs.digits[code >> 8], 2);
        std::memcpy(token + 2, convert::kHexDigitPairs.digits[code & 0xFF], 2);
      } else if (convert::IsCp932SingleByte(static_cast<std::uint8_t>(code))) {
        std::memcpy(token, convert::kHexDigitPairs.digits[code], 2);
        token[2] = ' ';
      }
      std::memcpy(&sjis_tokens_[pair], token, 4);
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
  std::vector<std::uint32_t> pair_entries_;
  std::vector<std::uint32_t> sjis_tokens_;

  // quill copies ASCII as it stands, and its quick encoding looks every character up in the
  // table of codes: both need ASCII to be its own code.
  void CheckAscii() const {
    for (unsigned b = 1; b < 0x80; ++b) {
      if (single_[b] != static_cast<std::int32_t>(b) || code_[b] != b) {
        throw std::runtime_error("iconv's CP932 does not read ASCII as ASCII");
      }
    }
  }

  // The tables as C++ arrays.
  void Write(std::FILE* out) const {
    std::fprintf(out,
                 "// Code page 932 as glibc iconv's CP932 reads it, written by make_cp932_tables when\n"
                 "// quill was built. Do not edit.\n"
                 "#pragma once\n\n#include <cstdint>\n\nnamespace quill::cp932 {\n\n"
                 "inline constexpr unsigned kLeads = %u, kTrails = %u;\n\n",
                 kLeads, kTrails);
    WriteArray(out, "std::uint8_t", "kLeadIndex", lead_index_, 256, false);
    WriteArray(out, "std::uint8_t", "kTrailIndex", trail_index_, 256, false);
    WriteArray(out, "std::int32_t", "kSingle", single_, 256, false);
    WriteArray(out, "std::int32_t", "kDouble", double_.data(), double_.size(), false);
    WriteArray(out, "std::uint32_t", "kRows", rows_, 256, true);
    WriteArray(out, "std::uint32_t", "kEntries", entries_.data(), entries_.size(), true);
    WriteArray(out, "std::uint16_t", "kCodes", code_.get(), 0x10000, true);
    WriteArray(out, "std::uint32_t", "kPairEntries", pair_entries_.data(), pair_entries_.size(), true);
    WriteArray(out, "std::uint32_t", "kSjisTokens", sjis_tokens_.data(), sjis_tokens_.size(), true);
    std::fprintf(out, "}  // namespace quill::cp932\n");
  }

 private:
  template <class T>
  static void WriteArray(std::FILE* out, const char* type, const char* name, const T* values,
                         std::size_t count, bool hex) {
    std::fprintf(out, "alignas(64) inline constexpr %s %s[%zu] = {", type, name, count);
    for (std::size_t k = 0; k < count; ++k) {
      if (k % 16 == 0) std::fprintf(out, "\n   ");
      const long long v = static_cast<long long>(values[k]);
      if (hex && v != 0) {
        std::fprintf(out, " 0x%llX,", v);
      } else {
        std::fprintf(out, " %lld,", v);
      }
    }
    std::fprintf(out, "\n};\n\n");
  }
};


}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: make_cp932_tables OUTPUT\n");
    return 2;
  }
  try {
    const Cp932Table table;
    table.CheckAscii();
    const std::string temporary = std::string(argv[1]) + ".new";
    std::FILE* out = std::fopen(temporary.c_str(), "w");
    if (!out) throw std::runtime_error("cannot write " + temporary);
    table.Write(out);
    if (std::fclose(out) != 0 || std::rename(temporary.c_str(), argv[1]) != 0) {
      throw std::runtime_error(std::string("cannot write ") + argv[1]);
    }
  } catch (const std::exception& e) {
    std::fprintf(stderr, "make_cp932_tables: %s\n", e.what());
    return 1;
  }
  return 0;
}
