/*
 * Counts characters in UTF-8 and code page 932 text, decodes one UTF-8 code point with full
 * checks, and checks that code page 932 text holds only whole characters. It also gives a code
 * page 932 codec that passes text through as it stands. That codec's quick-path tables are built
 * once, on first use, from the lead-byte test.
 */
#include "TextCodec.h"

#include "AnsiString.h"
#include "Encode.h"
#include "QuickLine.h"

namespace quill {

std::size_t CountUtf8Chars(std::string_view in) {
  std::size_t count = 0;
  for (std::size_t i = 0; i < in.size();) {
    std::size_t length = 1;
    Utf8CodePointAt(in, i, length);
    i += length;
    ++count;
  }
  return count;
}

std::size_t CountCp932Chars(std::string_view in) {
  std::size_t count = 0;
  for (std::size_t i = 0; i < in.size(); ++count) {
    const std::size_t length = convert::Cp932CharLength(in.substr(i));
    // A byte that starts no character counts as one character and the count moves on one byte, so
    // a lone lead byte at the end still counts as one.
    i += length == 0 ? 1 : length;
  }
  return count;
}

// On any failure it returns -1 with length left at 1, so a caller steps past one byte. Example: E3
// 81 82 gives n=3 and cp=3, then 0xC1, then 0x3042.
long Utf8CodePointAtSlow(std::string_view in, std::size_t offset, std::size_t& length) {
  length = 1;
  const auto b = static_cast<unsigned char>(in[offset]);
  if (b < 0x80) return b;
  std::size_t n;
  long cp;
  long min;
  if (b >= 0xC2 && b <= 0xDF) {
    n = 2, cp = b & 0x1F, min = 0x80;
  } else if (b >= 0xE0 && b <= 0xEF) {
    n = 3, cp = b & 0x0F, min = 0x800;
  } else if (b >= 0xF0 && b <= 0xF4) {
    n = 4, cp = b & 0x07, min = 0x10000;
  } else {
    return -1;
  }
  if (offset + n > in.size()) return -1;
  for (std::size_t k = 1; k < n; ++k) {
    const auto c = static_cast<unsigned char>(in[offset + k]);
    if ((c & 0xC0) != 0x80) return -1;
    cp = (cp << 6) | (c & 0x3F);
  }
  // Rejects overlong forms (below `min`), values past U+10FFFF and the surrogates.
  if (cp < min || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return -1;
  length = n;
  return cp;
}

bool CheckCp932Shape(std::string_view in, TextFailure& failure) {
  for (std::size_t i = 0; i < in.size();) {
    std::size_t length = convert::Cp932CharLength(in.substr(i));
    // The zero byte is taken as one byte, though Cp932CharLength gives 0 for it.
    if (length == 0 && in[i] == '\0') length = 1;
    if (length == 0) {
      failure.offset = i;
      failure.length = vcl::IsCp932LeadByte(in[i]) && i + 1 < in.size() ? 2 : 1;
      failure.code_point = -1;
      return false;
    }
    i += length;
  }
  return true;
}

namespace {

// The quick path's tables for code page 932 written as it stands: a lead byte with any byte
// after it, any other byte alone; none for the zero byte and the line breaks.
class RawTables {
 public:
  static const QuickTables& Get() {
    static const RawTables tables;
    return tables.quick_;
  }

 private:
  // For the k-th lead byte `b`, the row starts at 256*k with mask 0xFF in bits 24 and up. The
  // entry for `next` is the two bytes themselves, with a length of 2 bytes written and 2 read.
  RawTables() {
    unsigned leads = 0;
    for (unsigned b = 0; b < 256; ++b) {
      const bool breaks = b == 0 || b == '\n' || b == '\r';
      singles_[b] = 0;
      if (vcl::IsCp932LeadByte(static_cast<char>(b))) {
        std::uint32_t* row = entries_ + 256 * leads;
        rows_[b] = 256 * leads++ | 0xFFu << 24;
        for (unsigned next = 0; next < 256; ++next) {
          const bool next_breaks = next == 0 || next == '\n' || next == '\r';
          // A zero byte or line break after a lead byte gives 0, so the quick path stops there.
          row[next] = next_breaks ? 0 : (b | next << 8 | 2u << 24 | 2u << 28);
        }
      } else {
        rows_[b] = 0;
        if (!breaks) singles_[b] = b | 1u << 24 | 1u << 28;
      }
    }
    quick_.rows = rows_;
    quick_.entries = entries_;
    quick_.singles = singles_;
  }

  // The static_assert fails the build if the lead-byte test counts differently, keeping every row
  // start 256*k inside `entries_`.
  static constexpr unsigned kLeads = 60;
  static_assert([] {
    unsigned leads = 0;
    for (unsigned b = 0; b < 256; ++b) leads += vcl::IsCp932LeadByte(static_cast<char>(b));
    return leads;
  }() == kLeads);
  std::uint32_t rows_[256];
  std::uint32_t entries_[kLeads * 256];
  std::uint32_t singles_[256];
  QuickTables quick_;
};

class Cp932Codec final : public TextCodec {
 public:
  bool IsCp932() const override { return true; }
  bool ReadsUtf8() const override { return false; }
  std::string Name() const override { return kCp932Name; }
  // Input and output are both code page 932, so the text is copied unchecked and `failure` is
  // never set.
  bool ToCp932(std::string_view in, std::string& out, TextFailure&) override {
    out.assign(in);
    return true;
  }
  bool FromCp932(std::string_view in, std::string& out, TextFailure&) override {
    out.assign(in);
    return true;
  }
  std::size_t CountChars(std::string_view in) const override { return CountCp932Chars(in); }
  const QuickTables* Quick() override { return &RawTables::Get(); }
};

}  // namespace

std::unique_ptr<TextCodec> MakeCp932Codec() { return std::make_unique<Cp932Codec>(); }

}  // namespace quill
