#include "Dump.h"

#include <algorithm>
#include <cstring>

#include "Cp932Bytes.h"
#include "DumpMessages.h"
#include "Messages.h"
#include "HexDigits.h"
#include "SysUtils.h"

namespace lines {

namespace {

// The value of each hexadecimal digit, 0x10 for every other byte.
struct DigitValues {
  unsigned char value[256];
  constexpr DigitValues() : value() {
    for (unsigned c = 0; c < 256; ++c) value[c] = 0x10;
    for (unsigned c = '0'; c <= '9'; ++c) value[c] = static_cast<unsigned char>(c - '0');
    for (unsigned c = 'a'; c <= 'f'; ++c) value[c] = static_cast<unsigned char>(c - 'a' + 10);
    for (unsigned c = 'A'; c <= 'F'; ++c) value[c] = static_cast<unsigned char>(c - 'A' + 10);
  }
};
constexpr DigitValues kDigits{};

bool IsDigit(char c) { return kDigits.value[static_cast<unsigned char>(c)] < 0x10; }
bool IsSeparator(char c) { return c == ' ' || c == '\t' || c == ',' || c == ';' || c == ':'; }
bool IsBlank(char c) { return c == ' ' || c == '\t'; }

// The number of hexadecimal digits at the start of `text`.
std::size_t DigitRun(std::string_view text) {
  std::size_t n = 0;
  while (n < text.size() && IsDigit(text[n])) ++n;
  return n;
}

// The two upper-case digits of `byte`.
std::string Hex2(unsigned byte) {
  char digits[2];
  convert::PutHex2(digits, byte);
  return std::string(digits, 2);
}

// Whether `region` holds a % or \x escape of two digits.
bool HasEscape(std::string_view region) {
  for (std::size_t p = 0; p + 2 < region.size(); ++p) {
    if (region[p] == '%' && IsDigit(region[p + 1]) && IsDigit(region[p + 2])) return true;
    if (region[p] == '\\' && region[p + 1] == 'x' && p + 3 < region.size() && IsDigit(region[p + 2]) &&
        IsDigit(region[p + 3]))
      return true;
  }
  return false;
}

std::string_view WithoutCr(std::string_view line) {
  if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
  return line;
}

// The length of the prefix (0x, 0X, \x, %, $) at the start of `text`, or 0.
std::size_t PrefixLength(std::string_view text) {
  if (text.size() >= 2 &&
      ((text[0] == '0' && (text[1] == 'x' || text[1] == 'X')) || (text[0] == '\\' && text[1] == 'x')))
    return 2;
  if (!text.empty() && (text[0] == '%' || text[0] == '$')) return 1;
  return 0;
}

// Whether `region` is xxd -i's length line: NAME = DIGITS; after words of a type.
bool IsLengthLine(std::string_view region) {
  const std::size_t equals = region.find('=');
  if (equals == std::string_view::npos) return false;
  const std::string_view left = vcl::TrimView(region.substr(0, equals));
  std::string_view right = vcl::TrimView(region.substr(equals + 1));
  if (left.empty() || right.size() < 2 || right.back() != ';') return false;
  for (const char c : left) {
    if (!(c == '_' || c == ' ' || (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z')))
      return false;
  }
  right.remove_suffix(1);
  right = vcl::TrimView(right);
  return !right.empty() && std::all_of(right.begin(), right.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// Whether `text` starts a quoted literal: ', ", b' or b" (B too).
bool StartsLiteral(std::string_view text) {
  if (text.empty()) return false;
  if (text[0] == '\'' || text[0] == '"') return true;
  return text.size() >= 2 && (text[0] == 'b' || text[0] == 'B') && (text[1] == '\'' || text[1] == '"');
}

// The window's message for a token that is no code: the message the Convert command gives for
// it as a token of a list, else that of its first piece of two characters that is no number.
Message WindowMessage(std::string_view token) {
  try {
    convert::DecodeToken(token);
  } catch (const vcl::EConvertError& e) {
    return NotAnInteger(e.Text());
  }
  std::size_t at = 0;
  while (at + 1 < token.size() && IsDigit(token[at]) && IsDigit(token[at + 1])) at += 2;
  return NotAnInteger("0x" + std::string(token.substr(at, 2)));
}

// A token of a dump line that failed: where it is in the line, how long, and why.
struct TokenError {
  std::size_t at = 0, length = 0;
  Message what;
};

// Where the bytes of a line go: `out` gets each byte; with `want` set, the place of the byte
// of that index among the line's bytes is kept (its token's start and length).
struct ByteSink {
  char* out = nullptr;
  std::size_t count = 0;
  std::size_t want = static_cast<std::size_t>(-1);
  std::size_t place_at = 0, place_length = 0;
  void Put(unsigned char byte, std::size_t at, std::size_t length) {
    if (count == want) {
      place_at = at;
      place_length = length;
    }
    out[count++] = static_cast<char>(byte);
  }
};

// The end of the token at `at` of `region`: the next separator, or the region's end.
std::size_t TokenEnd(std::string_view region, std::size_t at) {
  while (at < region.size() && !IsSeparator(region[at])) ++at;
  return at;
}

// Reads the escaped text `region` from `p` on into `sink`: \x with two digits, \n \r \t \0 \a
// \b \f \v \\ \' \", % with two digits where `percent` (else a plain %), and every printable
// ASCII character as itself, up to `quote` (0: the region's end). `base` is the region's
// offset in the line. Returns the offset after the closing quote (or the end), or sets `error`.
std::size_t ReadText(std::string_view region, std::size_t p, char quote, bool percent, std::size_t base, ByteSink& sink,
                     TokenError& error) {
  while (p < region.size()) {
    const char c = region[p];
    if (quote != 0 && c == quote) return p + 1;
    if (c == '\\' && p + 1 < region.size()) {
      const char e = region[p + 1];
      if (e == 'x' || e == 'X') {
        if (p + 3 < region.size() + 0 && IsDigit(region[p + 2]) && IsDigit(region[p + 3])) {
          sink.Put(static_cast<unsigned char>(kDigits.value[static_cast<unsigned char>(region[p + 2])] << 4 |
                                              kDigits.value[static_cast<unsigned char>(region[p + 3])]),
                   base + p, 4);
          p += 4;
          continue;
        }
        const std::size_t end = std::min(region.size(), p + 4);
        error = {base + p, end - p, WindowMessage(region.substr(p + 2, end - p - 2))};
        return std::string_view::npos;
      }
      static constexpr char kFrom[] = "nrt0abfv\\'\"";
      static constexpr char kTo[] = "\n\r\t\0\a\b\f\v\\'\"";
      const char* known = std::strchr(kFrom, e);
      if (known == nullptr || e == '\0') {
        error = {base + p, 2, Plain(UnknownEscapeMessage(region.substr(p, 2)))};
        return std::string_view::npos;
      }
      sink.Put(static_cast<unsigned char>(kTo[known - kFrom]), base + p, 2);
      p += 2;
      continue;
    }
    if (percent && c == '%') {
      if (p + 2 < region.size() + 0 && IsDigit(region[p + 1]) && IsDigit(region[p + 2])) {
        sink.Put(static_cast<unsigned char>(kDigits.value[static_cast<unsigned char>(region[p + 1])] << 4 |
                                            kDigits.value[static_cast<unsigned char>(region[p + 2])]),
                 base + p, 3);
        p += 3;
        continue;
      }
      const std::size_t end = std::min(region.size(), p + 3);
      error = {base + p, end - p, WindowMessage(region.substr(p + 1, end - p - 1))};
      return std::string_view::npos;
    }
    const auto b = static_cast<unsigned char>(c);
    if (b < 0x20 || b > 0x7E) {
      std::size_t length = 1;
      while (p + length < region.size() && (static_cast<unsigned char>(region[p + length]) & 0xC0) == 0x80) ++length;
      error = {base + p, length, Plain(NotAsciiMessage())};
      return std::string_view::npos;
    }
    sink.Put(b, base + p, 1);
    ++p;
  }
  if (quote != 0) {
    error = {base, region.size(), Plain(UnclosedQuoteMessage())};
    return std::string_view::npos;
  }
  return p;
}

// Reads quoted literals (b'...', '...', "...") from `p` on, one after another, with blanks,
// commas, semicolons, + and ) between and after them.
bool ReadLiterals(std::string_view region, std::size_t p, std::size_t base, ByteSink& sink, TokenError& error) {
  for (;;) {
    while (p < region.size() && (IsSeparator(region[p]) || region[p] == '+' || region[p] == ')')) ++p;
    if (p == region.size()) return true;
    if (!StartsLiteral(region.substr(p))) {
      const std::size_t end = TokenEnd(region, p);
      error = {base + p, end - p, WindowMessage(region.substr(p, end - p))};
      return false;
    }
    if (region[p] == 'b' || region[p] == 'B') ++p;
    const char quote = region[p];
    p = ReadText(region, p + 1, quote, false, base, sink, error);
    if (p == std::string_view::npos) return false;
  }
}

// Reads the tokens of `region` (offset `base` in the line) into `sink`: runs of digit pairs
// with or without a prefix, separated by separators or by nothing before a \x or %. A \x or %
// token followed by another character makes the region escaped text.
bool ReadTokens(std::string_view region, std::size_t base, ByteSink& sink, TokenError& error) {
  const char* const data = region.data();
  const std::size_t n = region.size();
  std::size_t p = 0;
  while (p < n) {
    while (p < n && IsSeparator(data[p])) ++p;
    if (p == n) break;
    const std::size_t token = p;
    const std::size_t prefix = PrefixLength(region.substr(p));
    p += prefix;
    const std::size_t digits = p;
    // An escape (% or \x) has one pair; the bulk: digit pairs, a table look-up each.
    const bool escape = prefix == 1 ? data[token] == '%' : prefix == 2 && data[token] == '\\';
    const std::size_t stop = escape ? std::min(n, p + 2) : n;
    while (p + 1 < stop) {
      const unsigned high = kDigits.value[static_cast<unsigned char>(data[p])];
      const unsigned low = kDigits.value[static_cast<unsigned char>(data[p + 1])];
      if ((high | low) >= 0x10) break;
      sink.out[sink.count] = static_cast<char>(high << 4 | low);
      if (sink.count == sink.want) {
        sink.place_at = base + (prefix == 0 ? p : token);
        sink.place_length = prefix == 0 ? 2 : p + 2 - token;
      }
      ++sink.count;
      p += 2;
    }
    const char next = p < n ? data[p] : ' ';
    const bool chained = p > digits && (next == '\\' || next == '%');
    if (p > digits && (IsSeparator(next) || chained)) continue;
    if (escape || HasEscape(region)) {
      // Escapes with plain text between them: every character is a byte.
      sink.count = 0;
      const std::size_t end = ReadText(region, 0, 0, true, base, sink, error);
      return end != std::string_view::npos;
    }
    const std::size_t end = TokenEnd(region, token);
    const std::string_view typed = region.substr(token, end - token);
    if (p < n && IsDigit(next) && (p + 1 == n || IsSeparator(data[p + 1]))) {
      error = {base + token, end - token, Plain(OddDigitsMessage(typed))};
    } else {
      error = {base + token, end - token, WindowMessage(typed.substr(prefix))};
    }
    return false;
  }
  return true;
}

// The bytes of one dump line, as ReadTokens and ReadLiterals read its data, after its offset
// column, its character column and the parts of a C array or assignment that carry none.
// `layout` and `in_array` are those at the line's start; both are updated for the next line.
template <class Layout>
bool ReadLine(std::string_view line, Layout& layout, bool& in_array, ByteSink& sink, TokenError& error) {
  line = WithoutCr(line);
  std::size_t begin = 0, end = line.size();
  while (begin < end && IsBlank(line[begin])) ++begin;
  if (begin == end) return true;
  const std::string_view rest = line.substr(begin);
  const std::size_t run = DigitRun(rest);
  if (layout == Layout::Unknown) {
    if (run > 0 && run < rest.size() && rest[run] == ':') {
      layout = Layout::OffsetColon;
    } else if (run >= 6 && run < rest.size() && rest[run] == ' ' &&
               rest.substr(0, run).find_first_not_of('0') == std::string_view::npos) {
      layout = rest.find('|') != std::string_view::npos ? Layout::OffsetPipe : Layout::OffsetPlain;
    } else {
      layout = Layout::Plain;
    }
  }
  if (layout != Layout::Plain) {
    const bool colon = layout == Layout::OffsetColon;
    if (run == 0 || (run < rest.size() && rest[run] != (colon ? ':' : ' '))) {
      const std::size_t token_end = TokenEnd(line, begin);
      error = {begin, token_end - begin, WindowMessage(line.substr(begin, token_end - begin))};
      return false;
    }
    begin += run + (colon && run < rest.size() ? 1 : 0);
    if (colon) {
      if (begin < end && line[begin] == ' ') ++begin;
      const std::size_t column = line.find("  ", begin);
      if (column != std::string_view::npos) end = column;
    } else if (layout == Layout::OffsetPipe) {
      const std::size_t bar = line.find('|', begin);
      if (bar != std::string_view::npos) end = bar;
    }
  }
  std::string_view region = line.substr(begin, end - begin);
  // What comes first of a brace, an equals sign and a quote tells what the line is: a C array's
  // start, an assignment of a string or an array, a string.
  std::size_t first = in_array ? std::string_view::npos : region.find_first_of("{='\"");
  if (first != std::string_view::npos && region[first] == '=') {
    if (IsLengthLine(region)) return true;
    std::size_t value = first + 1;
    while (value < region.size() && IsBlank(region[value])) ++value;
    if (StartsLiteral(region.substr(value))) {
      begin += value;
      region = region.substr(value);
      first = std::string_view::npos;
    } else {
      first = region.find('{', value);
    }
  }
  if (in_array || (first != std::string_view::npos && region[first] == '{')) {
    if (!in_array) {
      begin += first + 1;
      region = region.substr(first + 1);
      in_array = true;
    }
    const std::size_t close = region.find('}');
    if (close != std::string_view::npos) {
      region = region.substr(0, close);
      in_array = false;
    }
  }
  std::size_t lead = 0;
  while (lead < region.size() && IsBlank(region[lead])) ++lead;
  if (StartsLiteral(region.substr(lead))) return ReadLiterals(region, lead, begin, sink, error);
  return ReadTokens(region, begin, sink, error);
}

}  // namespace

bool IsPlainlyDump(std::string_view line) {
  line = WithoutCr(line);
  const std::string_view text = vcl::TrimView(line);
  if (text.empty()) return false;
  if (text.find_first_of("\t,:;\\%$|{}='\"") != std::string_view::npos) return true;
  bool two_digits_only = true;
  std::size_t tokens = 0;
  for (std::size_t p = 0; p < text.size();) {
    while (p < text.size() && text[p] == ' ') ++p;
    const std::size_t start = p;
    while (p < text.size() && text[p] != ' ') ++p;
    const std::string_view token = text.substr(start, p - start);
    if (token.empty()) continue;
    ++tokens;
    if (PrefixLength(token) == 2 && token[0] == '0') return true;
    const std::size_t run = DigitRun(token);
    if (run == token.size() && run > 4) return true;
    if (run != 2 || token.size() != 2) two_digits_only = false;
  }
  // od -An: a blank first, then tokens of two digits alone.
  return two_digits_only && tokens >= 2 && line[0] == ' ';
}

bool StartsAsDump(std::string_view text) {
  while (!text.empty()) {
    const std::size_t feed = text.find('\n');
    const std::string_view line = text.substr(0, feed);
    if (!vcl::TrimView(WithoutCr(line)).empty()) return IsPlainlyDump(line);
    if (feed == std::string_view::npos) break;
    text.remove_prefix(feed + 1);
  }
  return false;
}

bool HasCutToken(std::string_view line) {
  for (std::size_t p = 0; p <= line.size();) {
    const std::size_t blank = std::min(line.find(' ', p), line.size());
    const std::string_view token = line.substr(p, blank - p);
    // Three digits read as a byte and a half; a fifth character on is never read.
    if ((token.size() == 3 && DigitRun(token) == 3) || (token.size() > 4 && DigitRun(token) >= 4)) return true;
    p = blank + 1;
  }
  return false;
}

// DumpDecoder ---------------------------------------------------------------------------------

void DumpDecoder::Begin() {
  layout_ = Layout::Unknown;
  in_array_ = false;
  records_.clear();
  texts_.clear();
  raw_.clear();
  raw_base_ = 0;
  words_.clear();
  words_base_ = 0;
  cp932_.clear();
  origin_.clear();
  cp932_base_ = 0;
  pairs_ = true;
  last_bytes_.clear();
  last_texts_.clear();
  last_end_ = 0;
  repeat_ = false;
}

bool DumpDecoder::Line(std::string_view line, std::size_t number, std::uint64_t start, LineError& error) {
  last_number_ = number;
  last_start_ = start;
  const Layout layout = layout_;
  const bool in_array = in_array_;
  const std::size_t before = raw_.size();
  const std::string_view digits = WithoutCr(line);
  if ((layout == Layout::Plain || layout == Layout::Unknown) && !in_array && !digits.empty() &&
      digits.size() % 2 == 0) {
    // A line of digit pairs alone (xxd -p): each pair a look-up, the check after the line.
    const std::size_t pairs = digits.size() / 2;
    raw_.resize(before + pairs);
    char* const o = raw_.data() + before;
    const char* const p = digits.data();
    int bad = 0;
    for (std::size_t k = 0; k < pairs; ++k) {
      const int value = vcl::HexPairValue(p + 2 * k);
      bad |= value;
      o[k] = static_cast<char>(value);
    }
    if (bad >= 0) {
      layout_ = Layout::Plain;
      records_.push_back(Record{raw_base_ + before, number, start, texts_.size(), line.size(), Layout::Plain, false});
      texts_.append(line);
      return true;
    }
    raw_.resize(before);
  }
  const std::string_view trimmed = vcl::TrimView(digits);
  const bool offsets = layout == Layout::OffsetColon || layout == Layout::OffsetPipe || layout == Layout::OffsetPlain;
  if (trimmed == "*") {
    // od and hexdump: the line before, repeated up to the next offset.
    if (!offsets || last_bytes_.empty()) {
      error.line = number;
      error.line_start = start;
      error.byte = static_cast<std::size_t>(trimmed.data() - line.data());
      error.length = 1;
      error.column = error.byte + 1;
      error.token.assign(1, '*');
      Say(Plain(RepeatWithoutOffsetsMessage()), error);
      return false;
    }
    repeat_ = true;
    return true;
  }
  if (offsets && repeat_) {
    repeat_ = false;
    std::uint64_t offset = 0;
    const std::size_t run = DigitRun(trimmed);
    for (std::size_t k = 0; k < run && k < 16; ++k)
      offset = offset << 4 | kDigits.value[static_cast<unsigned char>(trimmed[k])];
    if (offset > last_end_ && (offset - last_end_) % last_bytes_.size() == 0 &&
        offset - last_end_ < (std::uint64_t{1} << 32)) {
      Record record = last_record_;
      record.raw = raw_base_ + raw_.size();
      record.period = last_bytes_.size();
      record.text = texts_.size();
      texts_.append(std::string_view(last_texts_));
      records_.push_back(record);
      for (std::uint64_t k = (offset - last_end_) / last_bytes_.size(); k > 0; --k) raw_ += last_bytes_;
    }
  }
  const std::size_t with_repeats = raw_.size();
  raw_.resize(with_repeats + line.size());
  ByteSink sink;
  sink.out = raw_.data() + with_repeats;
  TokenError token;
  const bool read = ReadLine(line, layout_, in_array_, sink, token);
  raw_.resize(read ? with_repeats + sink.count : before);
  if (!read) {
    error.line = number;
    error.line_start = start;
    error.byte = token.at;
    error.length = token.length;
    error.column = codec_.CountChars(line.substr(0, token.at)) + 1;
    error.token = std::string(line.substr(token.at, token.length));
    Say(std::move(token.what), error);
    return false;
  }
  if (sink.count == 0) return true;
  Record record;
  record.raw = raw_base_ + with_repeats;
  record.number = number;
  record.start = start;
  record.text = texts_.size();
  record.size = line.size();
  record.layout = layout == Layout::Unknown ? layout_ : layout;
  record.in_array = in_array;
  texts_.append(line);
  records_.push_back(record);
  if (layout_ == Layout::OffsetColon || layout_ == Layout::OffsetPipe || layout_ == Layout::OffsetPlain) {
    last_bytes_.assign(raw_, with_repeats, sink.count);
    last_record_ = record;
    last_texts_.assign(line);
    std::uint64_t offset = 0;
    const std::size_t run = DigitRun(trimmed);
    for (std::size_t k = 0; k < run && k < 16; ++k)
      offset = offset << 4 | kDigits.value[static_cast<unsigned char>(trimmed[k])];
    last_end_ = offset + sink.count;
  }
  return true;
}

void DumpDecoder::PlaceByte(std::uint64_t raw, LineError& error) const {
  auto it = std::upper_bound(records_.begin(), records_.end(), raw,
                             [](std::uint64_t r, const Record& record) { return r < record.raw; });
  if (it == records_.begin()) {
    // A byte whose line is no longer kept: the line being read is named.
    error.line = last_number_;
    error.line_start = last_start_;
    error.column = 1;
    return;
  }
  const Record& record = *(it - 1);
  const std::string_view line(texts_.data() + record.text, record.size);
  std::string scratch(line.size(), '\0');
  ByteSink sink;
  sink.out = scratch.data();
  sink.want = static_cast<std::size_t>(raw - record.raw);
  if (record.period != 0) sink.want %= record.period;
  Layout layout = record.layout;
  bool in_array = record.in_array;
  TokenError ignored;
  ReadLine(line, layout, in_array, sink, ignored);
  error.line = record.number;
  error.line_start = record.start;
  error.byte = sink.place_at;
  error.length = sink.place_length;
  error.column = codec_.CountChars(line.substr(0, sink.place_at)) + 1;
  error.token = std::string(line.substr(sink.place_at, sink.place_length));
}

void DumpDecoder::Say(Message what, LineError& error) const {
  error.message = Render(what, language_, codec_);
  error.what = std::move(what);
}

bool DumpDecoder::FailAt(std::uint64_t raw, Message what, const DumpFailed& failed) {
  LineError error;
  PlaceByte(raw, error);
  Say(std::move(what), error);
  return failed(error) && keep_going_;
}

void DumpDecoder::Swap(bool end, bool& odd) {
  odd = false;
  if (!swap_) {
    if (words_.empty()) {
      words_.swap(raw_);
    } else {
      words_ += raw_;
    }
    raw_.clear();
    raw_base_ = words_base_ + words_.size();
    return;
  }
  const std::size_t even = raw_.size() & ~std::size_t{1};
  const std::size_t at = words_.size();
  words_.resize(at + even);
  for (std::size_t i = 0; i < even; i += 2) {
    words_[at + i] = raw_[i + 1];
    words_[at + i + 1] = raw_[i];
  }
  raw_.erase(0, even);
  raw_base_ += even;
  odd = end && !raw_.empty();
}

bool DumpDecoder::ToCp932(OutputBuffer& out, bool end, const DumpFailed& failed) {
  if (system_ == convert::ListSystem::ShiftJis) {
    const std::size_t moved = words_.size();
    if (cp932_.empty()) {
      cp932_.swap(words_);
      cp932_base_ = words_base_;
    } else {
      cp932_ += words_;
    }
    words_base_ += moved;
    words_.clear();
    return true;
  }
  const auto* w = reinterpret_cast<const unsigned char*>(words_.data());
  const std::size_t n = words_.size();
  // The dump offset of the swapped byte i.
  const auto dump_offset = [&](std::size_t i) { return swap_ ? (words_base_ + i) ^ 1 : words_base_ + i; };
  const auto emit = [&](unsigned char byte, std::size_t i) {
    cp932_.push_back(static_cast<char>(byte));
    origin_.push_back(dump_offset(i));
  };
  // The text of the pairs before a failing one is written before its error.
  const auto fail = [&](std::size_t i, Message what) {
    return Write(out, false, failed) && FailAt(dump_offset(i), std::move(what), failed);
  };
  std::size_t i = 0;
  bool go_on = true;
  while (i < n && go_on) {
    const unsigned char b = w[i];
    if (b == 0x1B) {
      if (i + 2 >= n && !end) break;
      const int e1 = i + 1 < n ? w[i + 1] : -1, e2 = i + 2 < n ? w[i + 2] : -1;
      if (e1 == 0x24 && (e2 == 0x42 || e2 == 0x40)) {
        pairs_ = true;
      } else if (e1 == 0x28 && (e2 == 0x42 || e2 == 0x4A)) {
        pairs_ = false;
      } else {
        std::string shown;
        for (std::size_t k = i; k < std::min(n, i + 3); ++k) shown += Hex2(w[k]);
        go_on = fail(i, Plain(UnknownSequenceMessage(shown)));
        ++i;
        continue;
      }
      i += 3;
      continue;
    }
    if (!pairs_) {
      if (b != 0) emit(b, i);
      ++i;
      continue;
    }
    if (i + 1 >= n) {
      if (!end) break;
      go_on = fail(i, Plain(LonePairByteMessage()));
      ++i;
      continue;
    }
    const unsigned char first = b, second = w[i + 1];
    if (first == 0 && second == 0) {
      i += 2;
      continue;
    }
    const unsigned char jis_first = system_ == convert::ListSystem::Fanuc ? convert::FanucToJisFirst(first) : first;
    if (jis_first < 0x21 || jis_first > 0x7E || second < 0x21 || second > 0x7E) {
      go_on = fail(i, NotACode(Hex2(first) + Hex2(second), system_));
      i += 2;
      continue;
    }
    const auto [lead, trail] = convert::JisToSjis(jis_first, second);
    emit(lead, i);
    emit(trail, i);
    i += 2;
  }
  words_.erase(0, i);
  words_base_ += i;
  return go_on;
}

bool DumpDecoder::Write(OutputBuffer& out, bool end, const DumpFailed& failed) {
  // A lead byte at the end waits for its trail byte: the last bytes in the lead bytes' range,
  // taken in pairs from the byte after the last one outside it, leave one over where they are odd.
  std::size_t cut = cp932_.size();
  if (!end) {
    std::size_t leads = 0;
    while (leads < cut && vcl::IsCp932LeadByte(cp932_[cut - 1 - leads])) ++leads;
    if (leads % 2 == 1) --cut;
  }
  const bool jis = system_ != convert::ListSystem::ShiftJis;
  const auto dump_offset = [&](std::size_t i) {
    if (jis) return origin_[i];
    return swap_ ? (cp932_base_ + i) ^ 1 : cp932_base_ + i;
  };
  std::size_t done = 0;
  bool go_on = true;
  while (done < cut) {
    codepage::TextFailure failure;
    const std::string_view part(cp932_.data() + done, cut - done);
    const bool whole = codec_.FromCp932(part, text_, failure);
    std::size_t good = whole ? part.size() : failure.offset;
    if (!whole) {
      // The text before the failure, converted once more alone.
      codepage::TextFailure ignored;
      if (!codec_.FromCp932(part.substr(0, good), text_, ignored)) text_.clear();
    }
    // A zero byte writes nothing.
    if (std::memchr(text_.data(), 0, text_.size()) != nullptr) std::erase(text_, '\0');
    out.Append(text_);
    done += good;
    if (whole) break;
    const std::string_view bytes = part.substr(failure.offset, failure.length);
    Message what = failure.code_point < 0 ? NotText(bytes, Where::InCodePage(932))
                                          : NoCode(bytes, failure.code_point, Where::InCodePage(codec_.CodePage()));
    go_on = FailAt(dump_offset(done), std::move(what), failed);
    done += std::max<std::size_t>(failure.length, 1);
    if (!go_on) break;
  }
  if (!go_on) done = cp932_.size();
  cp932_.erase(0, done);
  if (jis) {
    origin_.erase(origin_.begin(), origin_.begin() + static_cast<std::ptrdiff_t>(done));
  } else {
    cp932_base_ += done;
  }
  return go_on;
}

void DumpDecoder::Forget() {
  // The earliest dump offset still waiting.
  std::uint64_t wait = raw_base_;
  if (!words_.empty()) wait = std::min(wait, swap_ ? words_base_ & ~std::uint64_t{1} : words_base_);
  if (!cp932_.empty()) {
    if (system_ == convert::ListSystem::ShiftJis) {
      wait = std::min(wait, swap_ ? cp932_base_ & ~std::uint64_t{1} : cp932_base_);
    } else {
      for (const std::uint64_t o : origin_) wait = std::min(wait, o & ~std::uint64_t{1});
    }
  }
  std::size_t keep = records_.size();
  while (keep > 0 && records_[keep - 1].raw > wait) --keep;
  // records_[keep - 1] holds `wait` (or it is before every record): from there on they stay.
  const std::size_t first = keep == 0 ? 0 : keep - 1;
  if (first == 0) return;
  const std::size_t text_from = records_[first].text;
  texts_.erase(0, text_from);
  records_.erase(records_.begin(), records_.begin() + static_cast<std::ptrdiff_t>(first));
  for (Record& record : records_) record.text -= text_from;
}

bool DumpDecoder::Decode(OutputBuffer& out, bool end, const DumpFailed& failed) {
  bool odd = false;
  Swap(end, odd);
  bool go_on = ToCp932(out, end, failed) && Write(out, end, failed);
  if (go_on && odd) {
    // The byte alone is a word's first (raw_base_ is even): its word takes both offsets, so that
    // every word after it starts at an even offset, where the swapped stages' offset ^ 1 and
    // Forget's offset & ~1 find its two bytes.
    go_on = FailAt(raw_base_, Plain(OddWordMessage()), failed);
    raw_.clear();
    raw_base_ += 2;
    words_base_ = raw_base_;
  }
  if (!go_on || end) {
    records_.clear();
    texts_.clear();
    return go_on;
  }
  Forget();
  return true;
}

// DumpWriter ----------------------------------------------------------------------------------

void DumpWriter::Begin() {
  pairs_ = true;
  held_ = -1;
  column_ = 0;
  any_ = false;
}

void DumpWriter::Put(unsigned char byte, OutputBuffer& out) {
  static constexpr std::size_t kPerLine[] = {0, 30, 12, 16, 0};
  const std::size_t per_line = kPerLine[static_cast<int>(form_)];
  char* p = out.Room(8);
  char* const start = p;
  if (per_line != 0 && column_ == per_line) {
    if (form_ == WriteForm::C) *p++ = ',';
    *p++ = '\n';
    column_ = 0;
  }
  switch (form_) {
    case WriteForm::Hex: {
      static constexpr char kLower[] = "0123456789abcdef";
      *p++ = kLower[byte >> 4];
      *p++ = kLower[byte & 0x0F];
      break;
    }
    case WriteForm::C:
      if (column_ > 0) {
        *p++ = ',';
        *p++ = ' ';
      }
      *p++ = '0';
      *p++ = 'x';
      p = convert::PutHex2(p, byte);
      break;
    case WriteForm::Escape:
      *p++ = '\\';
      *p++ = 'x';
      p = convert::PutHex2(p, byte);
      break;
    case WriteForm::Url:
      if ((byte >= 'A' && byte <= 'Z') || (byte >= 'a' && byte <= 'z') || (byte >= '0' && byte <= '9') || byte == '-' ||
          byte == '.' || byte == '_' || byte == '~') {
        *p++ = static_cast<char>(byte);
      } else {
        *p++ = '%';
        p = convert::PutHex2(p, byte);
      }
      break;
    case WriteForm::List: break;
  }
  out.Grow(static_cast<std::size_t>(p - start));
  ++column_;
  any_ = true;
}

void DumpWriter::Byte(unsigned char byte, OutputBuffer& out) {
  if (!swap_) {
    Put(byte, out);
  } else if (held_ < 0) {
    held_ = byte;
  } else {
    Put(byte, out);
    Put(static_cast<unsigned char>(held_), out);
    held_ = -1;
  }
}

void DumpWriter::Add(std::string_view list, std::string_view line_end, OutputBuffer& out) {
  const bool jis = system_ != convert::ListSystem::ShiftJis;
  const auto shift = [&](bool pairs) {
    if (!jis || pairs_ == pairs) return;
    Byte(0x1B, out);
    Byte(pairs ? 0x24 : 0x28, out);
    Byte(0x42, out);
    pairs_ = pairs;
  };
  for (std::size_t p = 0; p < list.size();) {
    std::size_t end = list.find(' ', p);
    if (end == std::string_view::npos) end = list.size();
    const std::size_t digits = end - p;
    shift(digits == 4);
    for (std::size_t k = p; k + 1 < end; k += 2)
      Byte(static_cast<unsigned char>(vcl::HexPairValue(list.data() + k)), out);
    p = end + 1;
  }
  for (const char c : line_end) {
    shift(false);
    Byte(static_cast<unsigned char>(c), out);
  }
}

void DumpWriter::End(OutputBuffer& out, bool line_end) {
  if (held_ >= 0) Byte(0, out);
  if (any_ && line_end) out.Append("\n");
}

}  // namespace lines
