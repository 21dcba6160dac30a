#include "Conversion.h"

#include <algorithm>
#include <cstring>

#include "fast/Kernels.h"

namespace convert {

namespace {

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
    if (RewriteCodeListForDecoding(trimmed, rewrite, list, &failing)) return true;
    out.outcome = ConvertOutcome::NothingToRewrite;
  } catch (const vcl::EConvertError& e) {
    out.outcome = ConvertOutcome::RewriteFailed;
    out.error.message = e.Message();
    out.error.position = leading + failing + 1;
  }
  return false;
}

// Decodes the Shift-JIS `list` of `input` into out.text, with the outcome.
void Decode(std::string_view input, ListSystem system, std::string_view list, std::size_t leading, Conversion& out) {
  std::size_t tokens = 0;  // tokens decoded so far: the index of a failing one
  // Every token of at least one byte and its blank give at most two bytes: the text fits in the
  // list's size, written straight into place. That room is reserved at once and taken a step at
  // a time as the pieces come, so that a long list failing early costs little memory.
  constexpr std::size_t kStep = std::size_t{1} << 16;
  AnsiString& text = out.text;
  text.clear();
  text.reserve(list.size() + 1);
  const std::size_t capacity = list.size() + 1;
  char* const base = text.data();  // stays: the text never grows beyond what is reserved
  std::size_t size = 0;
  std::size_t room = 0;
  try {
    const bool decoded = DecodeCodeList(list, [&text, capacity, base, &size, &room, &tokens](std::string_view piece) {
      if (size + 2 > room) {
        room = std::min(capacity, room + kStep);
        text.resize(room);
      }
      if (!piece.empty()) base[size] = piece[0];
      if (piece.size() > 1) base[size + 1] = piece[1];
      size += piece.size();
      ++tokens;
    });
    text.resize(size);
    out.outcome = decoded ? ConvertOutcome::Decoded : ConvertOutcome::NothingToDecode;
  } catch (const vcl::EConvertError& e) {
    text.resize(size);
    out.outcome = ConvertOutcome::DecodeFailed;
    out.error.message = e.Message();
    // The k-th token of the trimmed Shift-JIS list is the k-th token of the trimmed input, the
    // rewritten list having one entry per token.
    const std::string_view tokens_of = system == ListSystem::ShiftJis ? vcl::TrimView(input) : out.Trimmed(input);
    out.error.position = leading + TokenStart(tokens_of, tokens) + 1;
  }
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
  constexpr std::size_t kStretch = std::size_t{1} << 16;
  out.text.clear();
  out.text.reserve(2 * (list.size() + 1) / 5 + 1 + kKernelSpill);
  const char* p = list.data();
  const char* const list_end = p + list.size();
  std::size_t size = 0;
  while (p != list_end) {
    const char* stop = list_end;
    if (static_cast<std::size_t>(list_end - p) > kStretch) {
      const void* blank = std::memchr(p + kStretch, ' ', static_cast<std::size_t>(list_end - p) - kStretch);
      if (blank) stop = static_cast<const char*>(blank);
    }
    out.text.resize(size + 2 * (static_cast<std::size_t>(stop - p) + 1) / 5 + 1 + kKernelSpill);
    char* const start = out.text.data() + size;
    char* const end = decode(system, p, stop, limit, start);
    if (!end) return false;
    size += static_cast<std::size_t>(end - start);
    // A trimmed list ends in a token: a blank is never its last byte.
    p = stop == list_end ? stop : stop + 1;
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
  out.list_.clear();
  out.text.clear();
  out.error = ConvertError{};
  if (const auto decode = ConversionKernelInUse().decode_list_bytes) {
    if (ConvertInOnePass(input, system, out, decode)) return;
    // The room the kernel took goes back before the steps build their list.
    AnsiString().swap(out.text);
  }
  const std::size_t leading = LeadingTrimmed(input);
  if (system != ListSystem::ShiftJis && !Rewrite(input, system, leading, out.list_, out)) return;
  Decode(input, system, system == ListSystem::ShiftJis ? input : std::string_view(out.list_), leading, out);
}

Conversion ConvertCodeList(std::string_view input, ListSystem system) {
  Conversion out;
  ConvertCodeList(input, system, out);
  return out;
}

std::size_t TokenPositionOfTextByte(std::string_view input, ListSystem system, std::size_t offset) {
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
      decoded += piece.size();
      if (decoded > offset) {
        found = true;
      } else {
        ++tokens;
      }
    });
  } catch (const vcl::EConvertError&) {
  }
  if (!found) return 0;
  return LeadingTrimmed(input) + TokenStart(tokens_of, tokens) + 1;
}

}  // namespace convert
