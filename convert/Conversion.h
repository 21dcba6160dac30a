// The whole conversion of one code list, as the Convert command runs it: choose the code system,
// trim, rewrite a JIS or FANUC list into Shift-JIS codes, decode, keep the text decoded before a
// failing token, and report the error with the position of that token in the input.
#pragma once

#include <cstddef>
#include <string_view>

#include "CodeList.h"

namespace convert {

// The code system of a list: the three input boxes of the window.
enum class ListSystem {
  ShiftJis,  // decoded as it stands
  Jis,       // trimmed at both ends, rewritten into Shift-JIS codes, decoded
  Fanuc,     // trimmed at the start only, rewritten into Shift-JIS codes, decoded
};

// How far a conversion came.
enum class ConvertOutcome {
  NothingToRewrite,  // a JIS or FANUC text of fewer than 2 bytes after trimming: nothing decoded
  RewriteFailed,     // a token failed while rewriting: nothing decoded
  NothingToDecode,   // the Shift-JIS list has fewer than 2 bytes after trimming: the text is empty
  DecodeFailed,      // a token failed while decoding: the text holds every piece before it
  Decoded,           // every token decoded
};

struct ConvertError {
  AnsiString message;      // the message of the conversion error
  AnsiString text;         // the text it names that is no number ("0x" and the failing piece)
  std::size_t position{};  // 1-based byte position in the input where the failing token starts
};

class Conversion;
void ConvertCodeList(std::string_view input, ListSystem system, Conversion& out);
void ConvertCodeListInSteps(std::string_view input, ListSystem system, Conversion& out, std::size_t stretch);

class Conversion {
 public:
  ConvertOutcome outcome = ConvertOutcome::NothingToDecode;
  // JIS and FANUC: where the text as trimmed (which the box shows) lies in the input, `trimmed_size`
  // bytes from byte `trimmed_start`; no copy, so that a long list failing early costs little more
  // than the list itself. Shift-JIS: both 0.
  std::size_t trimmed_start = 0;
  std::size_t trimmed_size = 0;
  AnsiString text;     // the decoded text, complete or up to the failing token
  ConvertError error;  // set when the outcome is RewriteFailed or DecodeFailed

  // The trimmed text within `input`, the list this conversion was made of.
  std::string_view Trimmed(std::string_view input) const { return input.substr(trimmed_start, trimmed_size); }

  bool Failed() const { return outcome == ConvertOutcome::RewriteFailed || outcome == ConvertOutcome::DecodeFailed; }
  // True when the decoding ran (the result box is then rewritten with `text`).
  bool ReachedDecoding() const {
    return outcome == ConvertOutcome::NothingToDecode || outcome == ConvertOutcome::DecodeFailed ||
           outcome == ConvertOutcome::Decoded;
  }

 private:
  friend void ConvertCodeListInSteps(std::string_view input, ListSystem system, Conversion& out, std::size_t stretch);
  AnsiString list_;  // JIS and FANUC: the rewritten Shift-JIS list, or a stretch of it, the buffer of the steps
};

// Converts `input`, a list of the code system `system`. Raises nothing: a conversion error is
// reported in the result. The vector kernel in use (fast/Kernels.h), if any, takes a regular list
// (tokens of two or four digits, single blanks) in one pass; every other list, and every list
// with the scalar kernel, goes through the steps above. Both give the same result.
Conversion ConvertCodeList(std::string_view input, ListSystem system);

// The same into `out`, whose buffers are reused (for converting many lists in a row).
void ConvertCodeList(std::string_view input, ListSystem system, Conversion& out);

// ConvertCodeList by the steps alone, without a vector kernel. A JIS or FANUC list whose trimmed
// text is at least two stretches long and ends in a byte above the blank is rewritten and decoded
// at most `stretch` bytes of that text (whole tokens; a longer token is a stretch of its own) at a
// time, and a Shift-JIS list (or a rewritten list of the others) is decoded so; 0 or 1: the whole
// list at once. Every stretch gives the same result; ConvertCodeList takes 64 KB.
void ConvertCodeListInSteps(std::string_view input, ListSystem system, Conversion& out, std::size_t stretch);

// The 1-based byte position in `input` of the token whose piece holds byte `offset` (0-based) of
// the text that the conversion of `input` decoded, or 0 when no piece holds it. Where one holds
// it, `piece_start` (when given) is set to the offset in the text where that piece starts.
std::size_t TokenPositionOfTextByte(std::string_view input, ListSystem system, std::size_t offset,
                                    std::size_t* piece_start = nullptr);

// The code system that rewrites a list of `system` (ShiftJis is not rewritten).
constexpr CodeSystem RewriteSystemOf(ListSystem system) {
  return system == ListSystem::Fanuc ? CodeSystem::Fanuc : CodeSystem::Jis;
}

}  // namespace convert
