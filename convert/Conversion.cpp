#include "Conversion.h"

#include <algorithm>

#include "fast/Kernels.h"

namespace convert {

namespace {

// The most bytes of a list decoded at a time, and of a JIS or FANUC list's text rewritten and
// decoded at a time (StretchEnd's `most`).
constexpr std::size_t kStretch = std::size_t{1} << 16;

// The 0-based offset of token `index` in a text whose tokens are separated by single blanks: it
// starts after the index-th blank (a token can be empty). The end of the text when there are
// fewer blanks.
std::size_t TokenStart(std::string_view text, std::size_t index) {
  std::size_t pos = 0;
  for (; index > 0; --index) {
    const std::size_t blank = text.find(' ', pos);
    if (blank == std::string_view::npos) return text.size();
    pos = blank + 1;
  }
  return pos;
}

// The end of the stretch of `text` that starts at `start`, the start of a token: the offset of the
// blank after its last token, where the next stretch starts a byte later, or the text's size for
// the last stretch. `text` holds tokens separated by single blanks and ends in a token's last
// byte; `most` is at least 2. A stretch ends at the last blank within `most` bytes that leaves at
// least two bytes on either side and follows no blank; where none lies within `most` bytes (a
// token longer than that), at the first one after them; where none lies anywhere, the rest is the
// last stretch. So every stretch holds whole tokens and the stretches hold the text's tokens, each
// is at least two bytes (or the whole text) and ends in a token's last byte, never in a blank, as
// the text does, and it is at most `most` bytes unless one of its tokens is longer.
std::size_t StretchEnd(std::string_view text, std::size_t start, std::size_t most) {
  const std::size_t n = text.size();
  if (n - start <= most || n - start < 5) return n;
  const std::size_t first = start + 2, last = n - 3;
  const auto ends = [text](std::size_t blank) { return text[blank] == ' ' && text[blank - 1] != ' '; };
  for (std::size_t blank = std::min(start + most, last); blank >= first; --blank) {
    if (ends(blank)) return blank;
  }
  for (std::size_t blank = text.find(' ', start + most + 1); blank <= last; blank = text.find(' ', blank + 1)) {
    if (ends(blank)) return blank;
  }
  return n;
}

// Bytes trimmed from the front of `input` (the same for every code system).
std::size_t LeadingTrimmed(std::string_view input) { return input.size() - vcl::TrimLeftView(input).size(); }

// Trims a JIS or FANUC input (noting where its trimmed text lies) and rewrites it into `list`. False, with the
// outcome, when the conversion ends there.
bool Rewrite(std::string_view input, ListSystem system, std::size_t leading, AnsiString& list, Conversion& out) {
  const CodeSystem rewrite = RewriteSystemOf(system);
  const std::string_view trimmed = TrimCodeList(input, rewrite);
  out.trimmed_start = static_cast<std::size_t>(trimmed.data() - input.data());
  out.trimmed_size = trimmed.size();
  std::size_t failing = 0;
  try {
    if (RewriteCodeList(trimmed, rewrite, list, &failing)) return true;
    out.outcome = ConvertOutcome::NothingToRewrite;
  } catch (const vcl::EConvertError& e) {
    out.outcome = ConvertOutcome::RewriteFailed;
    out.error.message = e.Message();
    out.error.text = e.Text();
    out.error.position = leading + failing + 1;
  }
  return false;
}

// Decodes tokens into `text` in place, a stretch of them at a time. Room for `capacity` bytes,
// which the pieces never exceed, is reserved at once, and each stretch takes room for its own
// pieces before it is decoded (at most its size and one byte: a token of at least one byte and its
// blank give at most two), so that a long list failing early costs little memory and no piece is
// checked for room.
class Pieces {
 public:
  Pieces(AnsiString& text, std::size_t capacity) : text_(text) {
    text_.clear();
    text_.reserve(capacity);
  }
  // Decodes `tokens` as DecodeTokens does, their pieces after those taken so far. Where a token
  // fails, Tokens() counts those before it.
  void Decode(std::string_view tokens) {
    text_.resize(size_ + tokens.size() + 1);
    // The decoding's state is kept in locals and stored back when it ends: this object is not
    // written through the text's `char*`, which may point anywhere as far as the compiler knows.
    char* const base = text_.data();
    std::size_t size = size_;
    std::size_t count = tokens_;
    try {
      DecodeTokens(tokens, [base, &size, &count](std::string_view piece) {
        if (!piece.empty()) base[size] = piece[0];
        if (piece.size() > 1) base[size + 1] = piece[1];
        size += piece.size();
        ++count;
      });
    } catch (...) {
      size_ = size;
      tokens_ = count;
      throw;
    }
    size_ = size;
    tokens_ = count;
  }
  // Cuts the text to the pieces taken.
  void Finish() { text_.resize(size_); }
  // The tokens decoded so far: the index of a failing one.
  std::size_t Tokens() const { return tokens_; }

 private:
  AnsiString& text_;
  std::size_t size_ = 0;
  std::size_t tokens_ = 0;
};

// The 1-based position in `input` of the token after the first `tokens` of it, for a decoding
// failure: the k-th token of the trimmed Shift-JIS list is the k-th token of the trimmed input,
// the rewritten list having one entry per token.
std::size_t FailingPosition(std::string_view input, ListSystem system, std::size_t leading, const Conversion& out,
                            std::size_t tokens) {
  const std::string_view tokens_of = system == ListSystem::ShiftJis ? vcl::TrimView(input) : out.Trimmed(input);
  return leading + TokenStart(tokens_of, tokens) + 1;
}

// Decodes the Shift-JIS `list` of `input` into out.text, with the outcome, `stretch` bytes of the
// trimmed list (whole tokens) at a time; 0 or 1: all of it at once.
void Decode(std::string_view input, ListSystem system, std::string_view list, std::size_t leading, std::size_t stretch,
            Conversion& out) {
  // Every token of at least one byte and its blank give at most two bytes: the text fits in the
  // list's size.
  Pieces pieces(out.text, list.size() + 1);
  // A list trimmed to fewer than 2 bytes is none (DecodeCodeList). It ends in a token.
  const std::string_view text = vcl::TrimView(list);
  if (text.size() < 2) {
    out.outcome = ConvertOutcome::NothingToDecode;
    return;
  }
  if (stretch < 2) stretch = text.size();
  try {
    // The tokens are what the blanks separate, so the stretches give the whole list's.
    for (std::size_t start = 0;;) {
      const std::size_t end = StretchEnd(text, start, stretch);
      pieces.Decode(text.substr(start, end - start));
      if (end == text.size()) break;
      start = end + 1;
    }
    pieces.Finish();
    out.outcome = ConvertOutcome::Decoded;
  } catch (const vcl::EConvertError& e) {
    pieces.Finish();
    out.outcome = ConvertOutcome::DecodeFailed;
    out.error.message = e.Message();
    out.error.text = e.Text();
    out.error.position = FailingPosition(input, system, leading, out, pieces.Tokens());
  }
}

// A JIS or FANUC input rewritten and decoded `stretch` bytes (at least 2) of its trimmed text at
// a time, each stretch whole tokens, into `list` and out.text: the result of Rewrite and Decode,
// holding a stretch of the rewritten list instead of all of it. After a decoding failure the
// stretches are still rewritten, undecoded, since a rewrite failure anywhere comes first and
// leaves nothing decoded. Taken for a trimmed text of at least two stretches whose last byte is
// above the blank: its rewritten list then loses only its closing blank to the trimming, and its
// entries hold no blank. False, touching nothing but `list`, for any other input.
bool ConvertInStretches(std::string_view input, ListSystem system, std::size_t leading, std::size_t stretch,
                        AnsiString& list, Conversion& out) {
  const CodeSystem rewrite = RewriteSystemOf(system);
  const std::string_view trimmed = TrimCodeList(input, rewrite);
  const std::size_t n = trimmed.size();
  if (n < 2 * stretch || vcl::IsTrimmable(trimmed.back())) return false;
  out.trimmed_start = static_cast<std::size_t>(trimmed.data() - input.data());
  out.trimmed_size = n;
  // A rewritten token of three bytes or more gives two, a copied token of two bytes one: the
  // text fits in the trimmed text's size.
  Pieces pieces(out.text, n + 1);
  bool decoding = true;
  std::size_t start = 0;
  while (start < n) {
    // Every stretch is at least 2 bytes, as the rewriting needs, and never ends in a blank, which
    // the rewriting would take into its last token.
    const std::size_t end = StretchEnd(trimmed, start, stretch);
    std::size_t failing = 0;
    try {
      RewriteCodeList(trimmed.substr(start, end - start), rewrite, list, &failing);
    } catch (const vcl::EConvertError& e) {
      out.text.clear();
      out.outcome = ConvertOutcome::RewriteFailed;
      out.error.message = e.Message();
      out.error.text = e.Text();
      out.error.position = leading + start + failing + 1;
      return true;
    }
    if (decoding) {
      try {
        // The entries of the stretch, without the blank after the last.
        pieces.Decode(std::string_view(list).substr(0, list.size() - 1));
      } catch (const vcl::EConvertError& e) {
        decoding = false;
        out.error.message = e.Message();
        out.error.text = e.Text();
      }
    }
    start = end + 1;
  }
  pieces.Finish();
  if (decoding) {
    out.outcome = ConvertOutcome::Decoded;
  } else {
    out.outcome = ConvertOutcome::DecodeFailed;
    out.error.position = FailingPosition(input, system, leading, out, pieces.Tokens());
  }
  return true;
}

// A regular list (tokens of two or four digits, single blanks, no zero byte) in one pass of the
// vector kernel `decode`: the same text as the steps give it. False, touching nothing but the
// buffers, for any other list, which the steps then take.
bool ConvertInOnePass(std::string_view input, ListSystem system, Conversion& out,
                      decltype(ConversionKernel::decode_list_bytes) decode) {
  std::string_view list = vcl::TrimLeftView(input);
  if (system == ListSystem::Fanuc) {
    // A FANUC list keeps its trailing bytes, which then belong to its last token.
    if (!list.empty() && vcl::IsTrimmable(list.back())) return false;
  } else {
    list = vcl::TrimView(list);
  }
  if (list.size() < 2) return false;
  const char* const limit = input.data() + input.size();
  // A token of four digits and its blank give two bytes for five of the list, one of two digits
  // one byte for three: the text takes at most two fifths of the list and its closing blank.
  // That room is reserved at once and taken a stretch of the list at a time, each stretch whole
  // tokens (it ends before a blank), so that a long list that the kernel leaves costs little.
  out.text.clear();
  out.text.reserve(2 * (list.size() + 1) / 5 + 1 + kKernelSpill);
  std::size_t size = 0;
  for (std::size_t from = 0;;) {
    const std::size_t stop = StretchEnd(list, from, kStretch);
    out.text.resize(size + 2 * (stop - from + 1) / 5 + 1 + kKernelSpill);
    char* const start = out.text.data() + size;
    char* const end = decode(system, list.data() + from, list.data() + stop, limit, start);
    if (!end) return false;
    size += static_cast<std::size_t>(end - start);
    if (stop == list.size()) break;
    from = stop + 1;
  }
  out.text.resize(size);
  if (system != ListSystem::ShiftJis) {
    out.trimmed_start = static_cast<std::size_t>(list.data() - input.data());
    out.trimmed_size = list.size();
  }
  out.outcome = ConvertOutcome::Decoded;
  return true;
}

}  // namespace

void ConvertCodeList(std::string_view input, ListSystem system, Conversion& out) {
  out.trimmed_start = out.trimmed_size = 0;
  out.text.clear();
  out.error = ConvertError{};
  if (const auto decode = ConversionKernelInUse().decode_list_bytes) {
    if (ConvertInOnePass(input, system, out, decode)) return;
    // The room the kernel took goes back before the steps build their list.
    AnsiString().swap(out.text);
  }
  ConvertCodeListInSteps(input, system, out, kStretch);
}

void ConvertCodeListInSteps(std::string_view input, ListSystem system, Conversion& out, std::size_t stretch) {
  out.trimmed_start = out.trimmed_size = 0;
  out.list_.clear();
  out.text.clear();
  out.error = ConvertError{};
  const std::size_t leading = LeadingTrimmed(input);
  if (system != ListSystem::ShiftJis) {
    if (stretch >= 2 && ConvertInStretches(input, system, leading, stretch, out.list_, out)) return;
    if (!Rewrite(input, system, leading, out.list_, out)) return;
  }
  Decode(input, system, system == ListSystem::ShiftJis ? input : std::string_view(out.list_), leading, stretch, out);
}

Conversion ConvertCodeList(std::string_view input, ListSystem system) {
  Conversion out;
  ConvertCodeList(input, system, out);
  return out;
}

std::size_t TokenPositionOfTextByte(std::string_view input, ListSystem system, std::size_t offset,
                                    std::size_t* piece_start) {
  AnsiString rewritten;
  std::string_view list = input;
  std::string_view tokens_of = vcl::TrimView(input);
  std::string_view trimmed;
  if (system != ListSystem::ShiftJis) {
    const CodeSystem rewrite = RewriteSystemOf(system);
    trimmed = TrimCodeList(input, rewrite);
    try {
      if (!RewriteCodeList(trimmed, rewrite, rewritten)) return 0;
    } catch (const vcl::EConvertError&) {
      return 0;
    }
    list = rewritten;
    tokens_of = trimmed;
  }
  std::size_t tokens = 0, decoded = 0;
  bool found = false;
  try {
    DecodeCodeList(list, [&](std::string_view piece) {
      if (found) return;
      if (decoded + piece.size() > offset) {
        found = true;
        if (piece_start) *piece_start = decoded;
      } else {
        decoded += piece.size();
        ++tokens;
      }
    });
  } catch (const vcl::EConvertError&) {
  }
  if (!found) return 0;
  return LeadingTrimmed(input) + TokenStart(tokens_of, tokens) + 1;
}

}  // namespace convert
