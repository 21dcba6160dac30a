// The text conversions of the Linux build: glibc's iconv.
#include <errno.h>
#include <iconv.h>

#include <stdexcept>

#include "TextCodec.h"

namespace quill {

namespace {

// One direction of iconv, opened once and reset before each text.
class Iconv {
 public:
  Iconv(const char* to, const char* from) : cd_(iconv_open(to, from)) {
    if (cd_ == reinterpret_cast<iconv_t>(-1)) throw std::runtime_error("iconv_open failed");
  }
  ~Iconv() { iconv_close(cd_); }
  Iconv(const Iconv&) = delete;
  Iconv& operator=(const Iconv&) = delete;

  // Converts all of `in` into `out`; false with the 0-based offset of the first byte that could
  // not be converted (a malformed, unconvertible or incomplete character).
  bool Convert(std::string_view in, std::string& out, std::size_t& bad, std::size_t growth) {
    iconv(cd_, nullptr, nullptr, nullptr, nullptr);
    out.resize(in.size() * growth + 8);
    char* src = const_cast<char*>(in.data());
    std::size_t src_left = in.size();
    std::size_t done = 0;
    for (;;) {
      char* dst = out.data() + done;
      std::size_t dst_left = out.size() - done;
      const std::size_t r = iconv(cd_, &src, &src_left, &dst, &dst_left);
      done = out.size() - dst_left;
      if (r != static_cast<std::size_t>(-1)) break;
      if (errno == E2BIG) {
        out.resize(out.size() * 2);
        continue;
      }
      bad = in.size() - src_left;
      out.resize(done);
      return false;
    }
    out.resize(done);
    return true;
  }

 private:
  iconv_t cd_;
};

Iconv& ToCp932Converter() {
  static Iconv cd("CP932", "UTF-8");
  return cd;
}
Iconv& FromCp932Converter() {
  static Iconv cd("UTF-8", "CP932");
  return cd;
}

// The failing code page 932 character at `offset`: one byte, or two for a lead byte.
TextFailure Cp932FailureAt(std::string_view in, std::size_t offset) {
  TextFailure failure;
  failure.offset = offset;
  failure.length = offset + 1 < in.size() && static_cast<unsigned char>(in[offset]) >= 0x81 &&
                           !(static_cast<unsigned char>(in[offset]) >= 0xA0 &&
                             static_cast<unsigned char>(in[offset]) <= 0xDF)
                       ? 2
                       : 1;
  return failure;
}

class Utf8Codec final : public TextCodec {
 public:
  bool IsCp932() const override { return false; }
  std::string Name() const override { return "UTF-8"; }

  bool ToCp932(std::string_view in, std::string& out, TextFailure& failure) override {
    if (IsAscii(in)) {
      out.assign(in);
      return true;
    }
    std::size_t bad = 0;
    if (!ToCp932Converter().Convert(in, out, bad, 1)) {
      failure.offset = bad;
      failure.code_point = Utf8CodePointAt(in, bad, failure.length);
      return false;
    }
    // glibc also maps a few characters one way only (U+00A5 to 0x5C, U+203E to 0x7E, ...): a
    // substitute, which Windows refuses as well. The text must come back as it went in.
    if (FromCp932Converter().Convert(out, back_, bad, 3) && back_ == in) return true;
    std::string one;
    for (std::size_t i = 0; i < in.size();) {
      std::size_t length = 1;
      const long code_point = Utf8CodePointAt(in, i, length);
      const std::string_view character = in.substr(i, length);
      if (code_point >= 0x80 &&
          !(ToCp932Converter().Convert(character, one, bad, 1) &&
            FromCp932Converter().Convert(one, back_, bad, 3) && back_ == character)) {
        failure.offset = i;
        failure.length = length;
        failure.code_point = code_point;
        return false;
      }
      i += length;
    }
    return true;  // not reached: some character did not come back
  }

  bool FromCp932(std::string_view in, std::string& out, TextFailure& failure) override {
    if (IsAscii(in)) {
      out.assign(in);
      return true;
    }
    std::size_t bad = 0;
    if (FromCp932Converter().Convert(in, out, bad, 3)) return true;
    failure = Cp932FailureAt(in, bad);
    return false;
  }

  std::size_t CountChars(std::string_view in) const override { return CountUtf8Chars(in); }

 private:
  std::string back_;
};

}  // namespace

std::unique_ptr<TextCodec> MakeUtf8Codec() { return std::make_unique<Utf8Codec>(); }
std::unique_ptr<TextCodec> MakeDefaultCodec() { return MakeUtf8Codec(); }

bool CheckCp932(std::string_view in, TextFailure& failure) {
  if (IsAscii(in)) return true;
  std::string scratch;
  std::size_t bad = 0;
  if (FromCp932Converter().Convert(in, scratch, bad, 3)) return true;
  failure = Cp932FailureAt(in, bad);
  return false;
}

long Cp932CodePoint(std::string_view character) {
  std::string utf8;
  std::size_t bad = 0;
  if (!FromCp932Converter().Convert(character, utf8, bad, 3) || utf8.empty()) return -1;
  std::size_t length = 0;
  return Utf8CodePointAt(utf8, 0, length);
}

}  // namespace quill
