// Writes the code page 932 tables of the UTF-8 codec (quill's Linux build and the page's module)
// from the mapping file (cp932.txt), while they are built.
//
//   make_cp932_tables MAPPING OUTPUT
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "Cp932Bytes.h"
#include "Encode.h"
#include "JisForms.h"
#include "fast/FastTables.h"

namespace {

using convert::PackedRow;
using convert::PackedText;

constexpr unsigned kLeads = 60, kTrails = 188;
constexpr std::uint8_t kNoIndex = 0xFF;

// The packed UTF-8 form of a code point, 0 for none.
std::uint32_t PackedUtf8(std::int32_t cp) {
  if (cp < 0) return 0;
  if (cp < 0x80) return PackedText::Pack(1, static_cast<unsigned>(cp));
  if (cp < 0x800) return PackedText::Pack(2, 0xC0u | cp >> 6, 0x80u | (cp & 0x3F));
  return PackedText::Pack(3, 0xE0u | cp >> 12, 0x80u | (cp >> 6 & 0x3F), 0x80u | (cp & 0x3F));
}

// Code page 932 as the mapping file has it: the code point of every code, -1 for none, and the
// other way the code written for every code point up to U+FFFF, 0 for none.
class Mapping {
 public:
  explicit Mapping(const char* path) : double_(kLeads * kTrails, -1), code_(0x10000, 0) {
    for (unsigned b = 0, leads = 0, trails = 0; b < 256; ++b) {
      lead_index_[b] = vcl::IsCp932LeadByte(static_cast<char>(b)) ? static_cast<std::uint8_t>(leads++) : kNoIndex;
      trail_index_[b] =
          vcl::IsCp932TrailByte(static_cast<std::uint8_t>(b)) ? static_cast<std::uint8_t>(trails++) : kNoIndex;
      single_[b] = -1;
    }
    std::ifstream in(path);
    if (!in) throw std::runtime_error(std::string("cannot read ") + path);
    std::string line;
    for (unsigned number = 1; std::getline(in, line); ++number) {
      if (!line.empty() && line[0] != '#') Read(line, number);
    }
    Check();
  }

  std::int32_t Single(unsigned b) const { return single_[b]; }
  std::int32_t Double(unsigned lead, unsigned trail) const {
    const unsigned l = lead_index_[lead], t = trail_index_[trail];
    return l == kNoIndex || t == kNoIndex ? -1 : double_[l * kTrails + t];
  }
  std::uint16_t Code(unsigned cp) const { return code_[cp]; }

  const std::uint8_t* LeadIndex() const { return lead_index_; }
  const std::uint8_t* TrailIndex() const { return trail_index_; }
  const std::int32_t* Singles() const { return single_; }
  const std::vector<std::int32_t>& Doubles() const { return double_; }
  const std::vector<std::uint16_t>& Codes() const { return code_; }

 private:
  // One line: CODE U+XXXX both|decode|encode [CHARACTER].
  void Read(const std::string& line, unsigned number) {
    unsigned code = 0, cp = 0;
    char way[8] = {};
    if (std::sscanf(line.c_str(), "%x U+%x %7s", &code, &cp, way) != 3 || code > 0xFFFF || cp > 0xFFFF) {
      throw std::runtime_error("mapping line " + std::to_string(number) + " is not CODE U+XXXX WAY");
    }
    const std::string w = way;
    if (w != "both" && w != "decode" && w != "encode")
      throw std::runtime_error("mapping line " + std::to_string(number) + ": " + w);
    if (w != "encode") SetRead(code, static_cast<std::int32_t>(cp), number);
    if (w == "decode") return;
    if (code_[cp] != 0) throw std::runtime_error("mapping line " + std::to_string(number) + ": a second code written");
    code_[cp] = static_cast<std::uint16_t>(code);
  }

  void SetRead(unsigned code, std::int32_t cp, unsigned number) {
    std::int32_t* slot = nullptr;
    if (code <= 0xFF && lead_index_[code] == kNoIndex) {
      slot = &single_[code];
    } else if (code > 0xFF && lead_index_[code >> 8] != kNoIndex && trail_index_[code & 0xFF] != kNoIndex) {
      slot = &double_[lead_index_[code >> 8] * kTrails + trail_index_[code & 0xFF]];
    }
    if (!slot || *slot != -1)
      throw std::runtime_error("mapping line " + std::to_string(number) + ": no such code, or twice");
    *slot = cp;
  }

  // quill copies ASCII as it stands, and its fast encoding looks every character up in the
  // table of codes: both need ASCII to be its own code. The characters written as another's code
  // are those that quill.exe maps itself (JisForms.h), so that both builds write the same.
  void Check() const {
    for (unsigned b = 0; b < 0x80; ++b) {
      if (single_[b] != static_cast<std::int32_t>(b) || code_[b] != b) throw std::runtime_error("ASCII is not ASCII");
    }
    unsigned encode_only = 0;
    for (unsigned cp = 0; cp < 0x10000; ++cp) {
      const unsigned code = code_[cp];
      if (code == 0 || (code <= 0xFF ? Single(code) : Double(code >> 8, code & 0xFF)) == static_cast<std::int32_t>(cp))
        continue;
      if (codepage::WindowsFormOf(cp) == cp || code_[codepage::WindowsFormOf(cp)] != code) {
        throw std::runtime_error("U+" + std::to_string(cp) + " is written as another character's code");
      }
      ++encode_only;
    }
    if (encode_only != std::size(codepage::kJisForms)) throw std::runtime_error("the JIS forms are not all written");
  }

  std::uint8_t lead_index_[256];
  std::uint8_t trail_index_[256];
  std::int32_t single_[256];
  std::vector<std::int32_t> double_;
  std::vector<std::uint16_t> code_;
};

// The tables of the text codec and of the fast paths (convert/fast/FastTables.h).
struct Tables {
  std::uint32_t rows[256];
  // A row of 256 entries for each lead byte, indexed by the trail byte, then one row of the single
  // bytes, indexed by the byte itself, then the single bytes once more for the fast paths, less
  // the zero byte and the line breaks.
  std::vector<std::uint32_t> entries = std::vector<std::uint32_t>((kLeads + 2) * 256, 0);
  // For the fast paths, one look-up less per character: the entry of every token by its key
  // (convert/fast/FastTables.h: a pair of bytes that starts with a lead byte, or in the row of 0x00 a
  // single byte), and the Shift-JIS, JIS and FANUC tokens of every code point from U+0080 on (two
  // and three bytes of UTF-8). Only the pages a run touches are read in.
  std::vector<std::uint32_t> pair_entries = std::vector<std::uint32_t>(0x10000, 0);
  std::vector<std::uint32_t> sjis_tokens = std::vector<std::uint32_t>(0x10000, 0);
  // The same in JIS and in FANUC codes: 0 for a code outside the rows of JIS X 0208.
  std::vector<std::uint32_t> jis_tokens = std::vector<std::uint32_t>(0x10000, 0);
  std::vector<std::uint32_t> fanuc_tokens = std::vector<std::uint32_t>(0x10000, 0);
};

void BuildRows(const Mapping& m, Tables& t) {
  for (unsigned b = 0; b < 256; ++b) {
    const unsigned l = m.LeadIndex()[b];
    if (l == kNoIndex) {
      t.rows[b] = PackedRow::Pack(kLeads * 256 + b, 0);
      t.entries[kLeads * 256 + b] = PackedUtf8(m.Single(b));
      continue;
    }
    t.rows[b] = PackedRow::Pack(l * 256, 0xFF);
    for (unsigned next = 0; next < 256; ++next) t.entries[l * 256 + next] = PackedUtf8(m.Double(b, next));
  }
  std::uint32_t* const fast_singles = t.entries.data() + (kLeads + 1) * 256;
  std::copy_n(t.entries.data() + kLeads * 256, 256, fast_singles);
  fast_singles[0] = fast_singles[0x0A] = fast_singles[0x0D] = 0;
}

void BuildFastTables(const Mapping& m, Tables& t) {
  // 0x00 is no lead byte (the mapping reads ASCII as ASCII): its row holds the single bytes.
  std::copy_n(t.entries.data() + (kLeads + 1) * 256, 256, t.pair_entries.data());
  for (unsigned pair = 0; pair < 0x10000; ++pair) {
    const unsigned l = m.LeadIndex()[pair >> 8];
    if (l != kNoIndex) t.pair_entries[pair] = t.entries[l * 256 + (pair & 0xFF)];
  }
  // The tokens' characters as they lie in memory, the first lowest; none for ASCII.
  convert::FillTokenTable(convert::ListSystem::ShiftJis, m.Codes().data(), t.sjis_tokens.data());
  convert::FillTokenTable(convert::ListSystem::Jis, m.Codes().data(), t.jis_tokens.data());
  convert::FillTokenTable(convert::ListSystem::Fanuc, m.Codes().data(), t.fanuc_tokens.data());
}

template <class T>
void WriteArray(std::FILE* out, const char* type, const char* name, const T* values, std::size_t count, bool hex) {
  std::fprintf(out, "alignas(64) inline constexpr %s %s[%zu] = {", type, name, count);
  for (std::size_t k = 0; k < count; ++k) {
    if (k % 16 == 0) std::fprintf(out, "\n   ");
    const long long v = static_cast<long long>(values[k]);
    std::fprintf(out, hex && v != 0 ? " 0x%llX," : " %lld,", v);
  }
  std::fprintf(out, "\n};\n\n");
}

void Write(std::FILE* out, const Mapping& m, const Tables& t) {
  std::fprintf(out,
               "// Code page 932 from codepage/cp932.txt, written by make_cp932_tables when quill was\n"
               "// built. Do not edit.\n"
               "#pragma once\n\n#include <cstdint>\n\nnamespace codepage::cp932 {\n\n"
               "inline constexpr unsigned kLeads = %u, kTrails = %u;\n\n",
               kLeads, kTrails);
  WriteArray(out, "std::uint8_t", "kLeadIndex", m.LeadIndex(), 256, false);
  WriteArray(out, "std::uint8_t", "kTrailIndex", m.TrailIndex(), 256, false);
  WriteArray(out, "std::int32_t", "kSingle", m.Singles(), 256, false);
  WriteArray(out, "std::int32_t", "kDouble", m.Doubles().data(), m.Doubles().size(), false);
  WriteArray(out, "std::uint32_t", "kRows", t.rows, 256, true);
  WriteArray(out, "std::uint32_t", "kEntries", t.entries.data(), t.entries.size(), true);
  WriteArray(out, "std::uint16_t", "kCodes", m.Codes().data(), m.Codes().size(), true);
  WriteArray(out, "std::uint32_t", "kPairEntries", t.pair_entries.data(), t.pair_entries.size(), true);
  WriteArray(out, "std::uint32_t", "kSjisTokens", t.sjis_tokens.data(), t.sjis_tokens.size(), true);
  WriteArray(out, "std::uint32_t", "kJisTokens", t.jis_tokens.data(), t.jis_tokens.size(), true);
  WriteArray(out, "std::uint32_t", "kFanucTokens", t.fanuc_tokens.data(), t.fanuc_tokens.size(), true);
  std::fprintf(out, "}  // namespace codepage::cp932\n");
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: make_cp932_tables MAPPING OUTPUT\n");
    return 2;
  }
  try {
    const Mapping mapping(argv[1]);
    const auto tables = std::make_unique<Tables>();
    BuildRows(mapping, *tables);
    BuildFastTables(mapping, *tables);
    const std::string temporary = std::string(argv[2]) + ".new";
    std::FILE* out = std::fopen(temporary.c_str(), "w");
    if (!out) throw std::runtime_error("cannot write " + temporary);
    Write(out, mapping, *tables);
    if (std::fclose(out) != 0 || std::rename(temporary.c_str(), argv[2]) != 0) {
      throw std::runtime_error(std::string("cannot write ") + argv[2]);
    }
  } catch (const std::exception& e) {
    std::fprintf(stderr, "make_cp932_tables: %s\n", e.what());
    return 1;
  }
  return 0;
}
