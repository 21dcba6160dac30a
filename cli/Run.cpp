#include <cerrno>
#include <memory>

#include "Quill.h"

namespace quill {

namespace {

// Reads the input in pieces of 64 KB, into memory that is not cleared first.
constexpr std::size_t kChunk = 1 << 16;

enum class Outcome { Read, Stopped, ReadFailed };

// Streams one opened input; with ReadFailed, `error_number` holds the reason.
Outcome Stream(std::FILE* file, LineStream& stream, char* chunk, int& error_number) {
  for (;;) {
    const std::size_t n = std::fread(chunk, 1, kChunk, file);
    if (n > 0 && !stream.Feed(std::string_view(chunk, n))) return Outcome::Stopped;
    if (n < kChunk) break;
  }
  if (std::ferror(file)) {
    error_number = errno;
    return Outcome::ReadFailed;
  }
  return stream.End() ? Outcome::Read : Outcome::Stopped;
}

}  // namespace

int Run(const Options& options, codepage::TextCodec& codec, std::FILE* in, Output& out, Output& err) {
  LineStream stream(options, codec, out, err);
  std::vector<std::string> files = options.files;
  if (files.empty()) files.emplace_back("-");
  const std::unique_ptr<char[]> chunk(new char[kChunk]);
  for (const std::string& name : files) {
    const bool is_in = name == "-";
    std::FILE* file = is_in ? in : std::fopen(name.c_str(), "rb");
    int error_number = errno;
    if (!file) {
      stream.Flush();
      err.Write(FileError(name, error_number));
      return kExitUsage;
    }
    stream.Begin(name);
    const Outcome outcome = Stream(file, stream, chunk.get(), error_number);
    if (!is_in) std::fclose(file);
    if (outcome == Outcome::ReadFailed) {
      stream.Flush();
      err.Write(FileError(name, error_number));
      return kExitUsage;
    }
    if (outcome == Outcome::Stopped) break;
  }
  if (!stream.Flush() || stream.OutputFailed()) {
    err.Write(OutputError());
    return kExitUsage;
  }
  return stream.AnyFailed() ? kExitConversionFailed : kExitOk;
}

}  // namespace quill
