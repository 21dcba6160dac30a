// The text conversions of the Windows build: MultiByteToWideChar and WideCharToMultiByte through
// UTF-16, with the console's code pages as the default text encoding.
#include <windows.h>

#include <string>

#include "JisForms.h"
#include "TextCodec.h"
#include "Utf8.h"

namespace codepage {

namespace {

constexpr UINT kCp932 = 932;

bool ToWide(UINT cp, std::string_view in, std::wstring& out) {
  out.clear();
  if (in.empty()) return true;
  const int n = MultiByteToWideChar(cp, MB_ERR_INVALID_CHARS, in.data(), static_cast<int>(in.size()), nullptr, 0);
  if (n <= 0) return false;
  out.resize(static_cast<std::size_t>(n));
  return MultiByteToWideChar(cp, MB_ERR_INVALID_CHARS, in.data(), static_cast<int>(in.size()), out.data(), n) == n;
}

// UTF-16 into code page `cp`, refusing every character that has no exact form there: no default
// character, no best fit (checked by converting back).
bool FromWide(UINT cp, std::wstring_view in, std::string& out) {
  out.clear();
  if (in.empty()) return true;
  const bool utf8 = cp == CP_UTF8;
  BOOL used_default = FALSE;
  const DWORD flags = utf8 ? WC_ERR_INVALID_CHARS : WC_NO_BEST_FIT_CHARS;
  const int n = WideCharToMultiByte(cp, flags, in.data(), static_cast<int>(in.size()), nullptr, 0, nullptr,
                                    utf8 ? nullptr : &used_default);
  if (n <= 0 || used_default) return false;
  out.resize(static_cast<std::size_t>(n));
  if (WideCharToMultiByte(cp, flags, in.data(), static_cast<int>(in.size()), out.data(), n, nullptr,
                          utf8 ? nullptr : &used_default) != n ||
      used_default) {
    return false;
  }
  if (utf8) return true;
  std::wstring back;
  if (!ToWide(cp, out, back) || back != in) return false;
  // Windows gives U+0080 and U+F8F0-U+F8F3 the bytes 0x80, 0xA0 and 0xFD-0xFF, which are no
  // code page 932 characters on Linux: refused here as there.
  TextFailure shape;
  return cp != kCp932 || CheckCp932Shape(out, shape);
}

// Into code page 932, the JIS forms of seven characters become their Windows twins, as on Linux
// (Windows itself refuses them without best fit).
void ToWindowsForms(std::wstring& wide) {
  for (wchar_t& c : wide) c = static_cast<wchar_t>(WindowsFormOf(c));
}

bool Convert(UINT from, UINT to, std::string_view in, std::string& out) {
  std::wstring wide;
  if (!ToWide(from, in, wide)) return false;
  if (to == kCp932) ToWindowsForms(wide);
  return FromWide(to, wide, out);
}

// The length of the character at `offset` of a text in code page `cp`.
std::size_t CharLengthAt(UINT cp, std::string_view in, std::size_t offset) {
  if (cp == CP_UTF8) {
    std::size_t length = 1;
    vcl::Utf8CodePointAt(in, offset, length);
    return length;
  }
  if (IsDBCSLeadByteEx(cp, static_cast<BYTE>(in[offset])) && offset + 1 < in.size()) return 2;
  return 1;
}

long CodePointOf(UINT cp, std::string_view character) {
  std::wstring wide;
  if (!ToWide(cp, character, wide) || wide.empty()) return -1;
  if (wide.size() >= 2 && wide[0] >= 0xD800 && wide[0] <= 0xDBFF) {
    return 0x10000 + ((static_cast<long>(wide[0]) - 0xD800) << 10) + (wide[1] - 0xDC00);
  }
  return wide[0];
}

// The first character of `in` (code page `from`) that does not convert into code page `to`.
TextFailure FirstFailure(UINT from, UINT to, std::string_view in) {
  TextFailure failure;
  std::string scratch;
  for (std::size_t i = 0; i < in.size();) {
    const std::size_t length = CharLengthAt(from, in, i);
    const std::string_view character = in.substr(i, length);
    if (!Convert(from, to, character, scratch)) {
      failure.offset = i;
      failure.length = length;
      failure.code_point = CodePointOf(from, character);
      return failure;
    }
    i += length;
  }
  return failure;
}

std::string CodePageName(UINT cp) {
  if (cp == CP_UTF8) return "UTF-8";
  // "コードページ" and the number
  return "\x83\x52\x81\x5B\x83\x68\x83\x79\x81\x5B\x83\x57" + std::to_string(cp);
}

class WinCodec final : public TextCodec {
 public:
  WinCodec(UINT in_cp, UINT out_cp) : in_cp_(in_cp), out_cp_(out_cp) {}

  bool IsCp932() const override { return in_cp_ == kCp932 && out_cp_ == kCp932; }
  bool AsciiCompatible() const override {
    // The code pages of consoles that keep ASCII as it is; any other is converted.
    for (UINT cp : {in_cp_, out_cp_}) {
      if (cp != kCp932 && cp != CP_UTF8 && cp != 437 && cp != 850 && cp != 1252) return false;
    }
    return true;
  }
  std::string Name() const override { return CodePageName(out_cp_); }
  unsigned CodePage() const override { return out_cp_; }
  bool FromUtf8(std::string_view in, std::string& out) override {
    if (out_cp_ == CP_UTF8 || vcl::IsAscii(in)) {
      out.assign(in);
      return true;
    }
    return Convert(CP_UTF8, out_cp_, in, out);
  }
  bool ReadsUtf8() const override { return in_cp_ == CP_UTF8; }
  bool WritesUtf8() const override { return out_cp_ == CP_UTF8; }

  bool ToCp932(std::string_view in, std::string& out, TextFailure& failure) override {
    if (in_cp_ == kCp932 || vcl::IsAscii(in)) {
      out.assign(in);
      return true;
    }
    if (Convert(in_cp_, kCp932, in, out)) return true;
    failure = FirstFailure(in_cp_, kCp932, in);
    // The characters before the failure: they convert.
    if (!Convert(in_cp_, kCp932, in.substr(0, failure.offset), out)) out.clear();
    return false;
  }

  bool FromCp932(std::string_view in, std::string& out, TextFailure& failure) override {
    if (out_cp_ == kCp932 || vcl::IsAscii(in)) {
      out.assign(in);
      return true;
    }
    // Windows reads some bytes that are no character (0x80, 0xA0, 0xFD-0xFF) as code points of
    // their own; they are refused here as the Linux build refuses them.
    if (!CheckCp932Shape(in, failure)) return false;
    if (Convert(kCp932, out_cp_, in, out)) return true;
    // Bytes that are no code page 932 text, or a character the output encoding lacks.
    failure = FirstFailure(kCp932, out_cp_, in);
    TextFailure bytes;
    if (!CheckCp932(in.substr(failure.offset, failure.length), bytes)) failure.code_point = -1;
    return false;
  }

  std::size_t CountChars(std::string_view in) const override {
    if (in_cp_ == CP_UTF8) return vcl::CountUtf8Chars(in);
    std::size_t count = 0;
    for (std::size_t i = 0; i < in.size(); ++count) i += CharLengthAt(in_cp_, in, i);
    return count;
  }
  std::size_t OffsetOfChar(std::string_view in, std::size_t chars) const override {
    if (in_cp_ == CP_UTF8) return vcl::Utf8OffsetOfChar(in, chars);
    std::size_t i = 0;
    for (; i < in.size() && chars > 0; --chars) i += CharLengthAt(in_cp_, in, i);
    return i;
  }

 private:
  UINT in_cp_, out_cp_;
};

UINT OrAnsi(UINT cp) { return cp != 0 ? cp : GetACP(); }

}  // namespace

std::unique_ptr<TextCodec> MakeUtf8Codec() { return std::make_unique<WinCodec>(CP_UTF8, CP_UTF8); }

std::unique_ptr<TextCodec> MakeDefaultCodec() {
  return std::make_unique<WinCodec>(OrAnsi(GetConsoleCP()), OrAnsi(GetConsoleOutputCP()));
}

bool CheckCp932(std::string_view in, TextFailure& failure) {
  if (vcl::IsAscii(in)) return true;
  if (!CheckCp932Shape(in, failure)) return false;
  std::wstring wide;
  if (ToWide(kCp932, in, wide)) return true;
  for (std::size_t i = 0; i < in.size();) {
    const std::size_t length = CharLengthAt(kCp932, in, i);
    if (!ToWide(kCp932, in.substr(i, length), wide)) {
      failure.offset = i;
      failure.length = length;
      failure.code_point = -1;
      return false;
    }
    i += length;
  }
  return true;
}

long Cp932CodePoint(std::string_view character) { return CodePointOf(kCp932, character); }

}  // namespace codepage
