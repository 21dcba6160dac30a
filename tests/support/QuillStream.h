// quill's line stream fed from memory, in pieces of a given size, for the tests and the fuzz
// target: what it wrote to standard output and standard error, and whether a line failed.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "OutputBuffer.h"
#include "Quill.h"

namespace quill_test {

using MemoryOutput = quill::StringOutput;

struct Streamed {
  std::string out, err;
  bool failed = false;
};

// Feeds `input` in pieces of `piece` bytes, as an input named `name`.
inline Streamed StreamLines(const quill::Options& options, codepage::TextCodec& codec, std::string_view input,
                            std::size_t piece, const std::string& name = "in") {
  MemoryOutput out, err;
  quill::ErrorLines errors(err);
  errors.Name(name);
  quill::LineStream stream(quill::LineOptionsOf(options), codec, out, errors);
  stream.Begin();
  bool go_on = true;
  for (std::size_t i = 0; go_on && i < input.size(); i += piece) go_on = stream.Feed(input.substr(i, piece));
  if (go_on) stream.End();
  stream.Flush();
  return {out.text, err.text, stream.AnyFailed()};
}

}  // namespace quill_test
