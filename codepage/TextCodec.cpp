/*
 * Holds the code page 932 helpers that both builds share, and the codec that passes code page 932
 * through unchanged. CheckCp932Shape walks a text by character length alone. Cp932StepEnd cuts a
 * text at character boundaries, so that CheckFromCp932 can run a codec's FromCp932 one step at a
 * time into a reused buffer. Cp932Codec copies text as it is and hands the engine RawTables, which
 * are built once, at the first call.
 */
#include "TextCodec.h"

#include <algorithm>

#include "Cp932Bytes.h"
#include "Utf8.h"

namespace codepage {

using convert::FastTables;
using convert::PackedRow;
using convert::PackedText;

bool CheckCp932Shape(std::string_view in, TextFailure& failure) {
  for (std::size_t i = 0; i < in.size();) {
    std::size_t length = vcl::Cp932CharLength(in.substr(i));
    // Cp932CharLength gives a zero byte length 0, but the zero byte is let through as one byte, as
    // the header promises.
    if (length == 0 && in[i] == '\0') length = 1;
    if (length == 0) {
      failure.offset = i;
      // A lead byte with a byte after it is reported as two bytes; a lead byte at the very end, or
      // any other bad byte, as one.
      failure.length = vcl::IsCp932LeadByte(in[i]) && i + 1 < in.size() ? 2 : 1;
      failure.code_point = -1;
      return false;
    }
    i += length;
  }
  return true;
}

std::size_t Cp932StepEnd(std::string_view in, std::size_t start, std::size_t step) {
  std::size_t end = start;
  while (end < in.size() && end - start < step) end += vcl::IsCp932LeadByte(in[end]) ? 2 : 1;
  // A lead byte as the last byte steps one past the text, and min brings it back: size 5 with a
  // lead byte at 4 gives end 6, returned as 5.
  return std::min(end, in.size());
}

bool CheckFromCp932(TextCodec& codec, std::string_view in, TextFailure& failure, std::size_t step) {
  std::string scratch;
  for (std::size_t start = 0; start < in.size();) {
    const std::size_t end = Cp932StepEnd(in, start, step);
    if (!codec.FromCp932(in.substr(start, end - start), scratch, failure)) {
      // The codec reports offsets within the step, so start turns them into offsets in the whole
      // text.
      failure.offset += start;
      return false;
    }
    start = end;
  }
  return true;
}

namespace {

// The fast path's tables for code page 932 written as it stands: a lead byte with any byte
// after it, any other byte alone; none for the zero byte and the line breaks.
class RawTables {
 public:
  static const FastTables& Get() {
    static const RawTables tables;
    return tables.fast_;
  }

 private:
  static constexpr bool Breaks(unsigned b) { return b == 0 || b == '\n' || b == '\r'; }

  RawTables() {
    unsigned leads = 0;
    for (unsigned b = 0; b < 256; ++b) {
      singles_[b] = 0;
      if (vcl::IsCp932LeadByte(static_cast<char>(b))) {
        std::uint32_t* row = entries_ + 256 * leads;
        // The nth lead byte's row starts at entry 256 * n, and mask 0xFF lets every trail byte
        // index it.
        rows_[b] = PackedRow::Pack(256 * leads++, 0xFF);
        // A zero byte or line break after a lead byte gets entry 0, so the fast path does not take
        // that pair.
        for (unsigned next = 0; next < 256; ++next) row[next] = Breaks(next) ? 0 : PackedText::Pack(2, b, next);
      } else {
        rows_[b] = 0;
        if (!Breaks(b)) singles_[b] = PackedText::Pack(1, b);
      }
    }
    fast_.rows = rows_;
    fast_.entries = entries_;
    fast_.singles = singles_;
  }

  static constexpr unsigned kLeads = 60;
  // This keeps entries_ exactly large enough for one 256-entry row per lead byte.
  static_assert([] {
    unsigned leads = 0;
    for (unsigned b = 0; b < 256; ++b) leads += vcl::IsCp932LeadByte(static_cast<char>(b));
    return leads;
  }() == kLeads);
  std::uint32_t rows_[256];
  std::uint32_t entries_[kLeads * 256];
  std::uint32_t singles_[256];
  FastTables fast_;
};

class Cp932Codec final : public TextCodec {
 public:
  bool IsCp932() const override { return true; }
  bool ReadsUtf8() const override { return false; }
  bool WritesUtf8() const override { return false; }
  std::string Name() const override { return kCp932Name; }
  unsigned CodePage() const override { return 932; }
  bool ToCp932(std::string_view in, std::string& out, TextFailure&) override {
    out.assign(in);
    return true;
  }
  bool FromCp932(std::string_view in, std::string& out, TextFailure&) override {
    out.assign(in);
    return true;
  }
  std::size_t CountChars(std::string_view in) const override { return vcl::CountCp932Chars(in); }
  std::size_t OffsetOfChar(std::string_view in, std::size_t chars) const override {
    std::size_t i = 0;
    for (; i < in.size() && chars > 0; --chars) {
      const std::size_t length = vcl::Cp932CharLength(in.substr(i));
      // A byte that starts no character moves on by one, so offsets agree with CountChars counting
      // a broken byte as one.
      i += length == 0 ? 1 : length;
    }
    return i;
  }
  const FastTables* FastPathTables() override { return &RawTables::Get(); }
};

}  // namespace

bool TextCodec::FromUtf8(std::string_view in, std::string& out) {
  // A plain copy is right when the output is UTF-8, or when the text is ASCII and this encoding
  // keeps ASCII's bytes.
  if (WritesUtf8() || (AsciiCompatible() && vcl::IsAscii(in))) {
    out.assign(in);
    return true;
  }
  // Made once and used by the thread that writes the messages.
  static const std::unique_ptr<TextCodec> utf8 = MakeUtf8Codec();
  std::string cp932;
  TextFailure failure;
  // The conversion fails if either step fails, and the failure's details are dropped.
  return utf8->ToCp932(in, cp932, failure) && FromCp932(cp932, out, failure);
}

std::unique_ptr<TextCodec> MakeCp932Codec() { return std::make_unique<Cp932Codec>(); }

}  // namespace codepage
