#include <cerrno>
#include <memory>

#ifndef _WIN32
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <system_error>

#include "Ahead.h"
#endif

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

#ifndef _WIN32

// Where reading `file` from its position on, `offset`, is worth more threads.
bool WorthAhead(std::FILE* file, const LineStream& stream, const Reading& reading, off_t& offset) {
  if (!reading.ahead || reading.piece == 0 || !stream.Converter().Quick()) return false;
  struct stat status;
  const int fd = fileno(file);
  if (fd < 0 || fstat(fd, &status) != 0 || !S_ISREG(status.st_mode)) return false;
  offset = lseek(fd, 0, SEEK_CUR);
  return offset >= 0 && status.st_size - offset >= static_cast<off_t>(std::max(2 * reading.piece, reading.least));
}

// Streams a regular file from `offset` on, a piece at a time, as the threads read and converted
// them. Leaves the file's position where reading ended.
Outcome StreamAhead(Ahead& ahead, std::FILE* file, off_t offset, LineStream& stream, std::size_t piece_size,
                    int& error_number) {
  Outcome outcome = Outcome::Read;
  off_t at = offset;
  for (std::size_t index = 0;; ++index) {
    const Ahead::Piece& piece = ahead.Await(index);
    if (piece.error_number != 0) {
      error_number = piece.error_number;
      outcome = Outcome::ReadFailed;
      break;
    }
    at += static_cast<off_t>(piece.size);
    const bool ends = piece.size < piece_size;
    if (!stream.FeedConverted(piece.Bytes(), piece.start, piece.read, piece.lines, piece.Converted())) {
      outcome = Outcome::Stopped;
      break;
    }
    ahead.Release(index);
    if (ends) break;
  }
  lseek(fileno(file), at, SEEK_SET);
  if (outcome != Outcome::Read) return outcome;
  return stream.End() ? Outcome::Read : Outcome::Stopped;
}

#endif

}  // namespace

int Run(const Options& options, codepage::TextCodec& codec, std::FILE* in, Output& out, Output& err,
        const Reading& reading) {
#ifdef _WIN32
  static_cast<void>(reading);  // one stream for every input
#endif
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
    Outcome outcome;
#ifndef _WIN32
    off_t offset = 0;
    std::unique_ptr<Ahead> ahead;
    if (WorthAhead(file, stream, reading, offset)) {
      try {
        ahead = std::make_unique<Ahead>(fileno(file), offset, reading.piece, reading.threads,
                                        reading.rescue_after, reading.hold, stream.Converter());
      } catch (const std::system_error&) {
        // No other thread to be had: the file is read in one stream.
      }
    }
    if (ahead) {
      outcome = StreamAhead(*ahead, file, offset, stream, reading.piece, error_number);
      ahead.reset();  // the threads read no more of the file before it is closed
    } else
#endif
    {
      outcome = Stream(file, stream, chunk.get(), error_number);
    }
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
