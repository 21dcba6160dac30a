#include <sys/stat.h>

#include <cerrno>
#include <cstring>
#include <memory>
#include <new>

#ifdef _WIN32
#include <io.h>
#include <windows.h>
#else
#include <pthread.h>
#include <unistd.h>

#include <algorithm>
#include <system_error>

#include "Ahead.h"
#endif

#include "Quill.h"

namespace quill {

lines::LineOptions LineOptionsOf(const Options& options) {
  lines::LineOptions line_options;
  line_options.direction = options.direction;
  line_options.system = options.system;
  line_options.keep_going = options.keep_going;
  line_options.failed_text = lines::FailedText::Dropped;
  line_options.language = options.language;
  line_options.japanese_forms = options.japanese_forms;
  line_options.form = options.form;
  line_options.write_form = options.write_form;
  line_options.swap = options.swap;
  return line_options;
}

void ErrorLines::Failed(const lines::LineError& error) {
  std::string token;
  if (!error.token.empty()) token = lines::Printable(error.token, message_form_) + ": ";
  err_.Write(PrintableName(name_) + ":" + std::to_string(error.line) + ":" + std::to_string(error.column) + ": " +
             token + lines::Printable(error.message, message_form_) + "\n");
}

void ErrorLines::FormRead(bool dump, bool chosen) {
  if (verbose_ || (chosen && dump)) err_.Write(FormReadNote(name_, dump));
}

void ErrorLines::Replaced(std::size_t line, const lines::Replacement& replacement) {
  err_.Write(PrintableName(name_) + ":" + std::to_string(line) + ":" + std::to_string(replacement.column) + ": " +
             lines::Printable(replacement.text, message_form_) + "\n");
}

long ReadSome(int fd, char* bytes, std::size_t size) {
  for (;;) {
#ifdef _WIN32
    const long n = _read(fd, bytes, static_cast<unsigned>(size));
#else
    const long n = static_cast<long>(read(fd, bytes, size));
#endif
    if (n >= 0 || errno != EINTR) return n;
  }
}

namespace {

// Reads the input in pieces of 64 KB at most, into memory that is not cleared first.
constexpr std::size_t kChunk = 1 << 16;

enum class Outcome { Read, Stopped, ReadFailed };

// Whether the file `fd` is a regular file (read in large pieces as fast as it can be).
bool IsRegular(int fd) {
  struct stat status;
  return fstat(fd, &status) == 0 && S_ISREG(status.st_mode);
}

// Streams one opened input from the position of its file number on; with ReadFailed,
// `error_number` holds the reason. An input that is no regular file (a pipe, a terminal, a
// socket) gives its bytes as they come: the whole lines among them are written before the next
// read waits for more.
Outcome Stream(std::FILE* file, LineStream& stream, char* chunk, int& error_number) {
  const int fd = fileno(file);
  const bool live = !IsRegular(fd);
  for (;;) {
    const long n = ReadSome(fd, chunk, kChunk);
    if (n < 0) {
      error_number = errno;
      return Outcome::ReadFailed;
    }
    if (n == 0) break;
    if (!stream.Feed(std::string_view(chunk, static_cast<std::size_t>(n)))) return Outcome::Stopped;
    if (live && !stream.Flush()) return Outcome::Stopped;
  }
  return stream.End() ? Outcome::Read : Outcome::Stopped;
}

#ifdef _WIN32

// Whether the handles `a` and `b` reach one disk file. By volume and file index where Windows
// gives both handles' (GetFileInformationByHandle). Where it gives one of them only a file ID
// (FileIdInfo) and no volume (under Wine, a standard handle that a Linux shell opened), by that
// ID together with the file's size and times: one file shows the same in both, two files with
// one ID on two volumes all but never. Handles that give neither are taken for two files.
bool SameDiskFile(HANDLE a, HANDLE b) {
  if (GetFileType(a) != FILE_TYPE_DISK || GetFileType(b) != FILE_TYPE_DISK) return false;
  BY_HANDLE_FILE_INFORMATION a_info, b_info;
  if (GetFileInformationByHandle(a, &a_info) && GetFileInformationByHandle(b, &b_info)) {
    return a_info.dwVolumeSerialNumber == b_info.dwVolumeSerialNumber &&
           a_info.nFileIndexHigh == b_info.nFileIndexHigh && a_info.nFileIndexLow == b_info.nFileIndexLow;
  }
  FILE_ID_INFO a_id, b_id;
  if (!GetFileInformationByHandleEx(a, FileIdInfo, &a_id, sizeof a_id) ||
      !GetFileInformationByHandleEx(b, FileIdInfo, &b_id, sizeof b_id) ||
      std::memcmp(&a_id.FileId, &b_id.FileId, sizeof a_id.FileId) != 0) {
    return false;
  }
  if (a_id.VolumeSerialNumber != 0 && b_id.VolumeSerialNumber != 0) {
    return a_id.VolumeSerialNumber == b_id.VolumeSerialNumber;
  }
  FILE_STANDARD_INFO a_size, b_size;
  FILE_BASIC_INFO a_times, b_times;
  return GetFileInformationByHandleEx(a, FileStandardInfo, &a_size, sizeof a_size) &&
         GetFileInformationByHandleEx(b, FileStandardInfo, &b_size, sizeof b_size) &&
         GetFileInformationByHandleEx(a, FileBasicInfo, &a_times, sizeof a_times) &&
         GetFileInformationByHandleEx(b, FileBasicInfo, &b_times, sizeof b_times) &&
         a_size.EndOfFile.QuadPart == b_size.EndOfFile.QuadPart &&
         a_times.LastWriteTime.QuadPart == b_times.LastWriteTime.QuadPart &&
         a_times.ChangeTime.QuadPart == b_times.ChangeTime.QuadPart &&
         a_times.CreationTime.QuadPart == b_times.CreationTime.QuadPart;
}

#endif

// Whether `file` is the very regular file that `out` writes to (a standard output or error).
bool IsOutputFile(std::FILE* file, const Output& out) {
  const int out_fd = out.FileNumber();
  if (out_fd < 0) return false;
#ifdef _WIN32
  return SameDiskFile(reinterpret_cast<HANDLE>(_get_osfhandle(_fileno(file))),
                      reinterpret_cast<HANDLE>(_get_osfhandle(out_fd)));
#else
  struct stat in_status, out_status;
  return fstat(fileno(file), &in_status) == 0 && fstat(out_fd, &out_status) == 0 && S_ISREG(in_status.st_mode) &&
         in_status.st_dev == out_status.st_dev && in_status.st_ino == out_status.st_ino;
#endif
}

#ifndef _WIN32

// Where reading `file` from its position on, `offset`, is worth more threads.
bool WorthAhead(std::FILE* file, const LineStream& stream, const Reading& reading, off_t& offset) {
  if (!reading.ahead || reading.piece == 0 || !stream.ReadsAhead()) return false;
  struct stat status;
  const int fd = fileno(file);
  if (fd < 0 || fstat(fd, &status) != 0 || !S_ISREG(status.st_mode)) return false;
  offset = lseek(fd, 0, SEEK_CUR);
  return offset >= 0 && status.st_size - offset >= static_cast<off_t>(std::max(2 * reading.piece, reading.least));
}

// While it lives, memory that runs out in the stream's thread is first taken from the reader
// `ahead`: the new handler (which operator new, and LineBuffer, call before they give up) has it
// give back its threads and pieces, and the allocation is tried again; only where that was done
// already does it throw std::bad_alloc. A line then gets all but one piece of the memory it
// would get in one stream, and the run goes on in one stream.
class GiveBackOnShortage {
 public:
  explicit GiveBackOnShortage(Ahead& ahead) : before_(std::set_new_handler(Handler)) {
    reader_ = &ahead;
    stream_thread_ = pthread_self();
  }
  ~GiveBackOnShortage() {
    std::set_new_handler(before_);
    reader_ = nullptr;
  }
  GiveBackOnShortage(const GiveBackOnShortage&) = delete;
  GiveBackOnShortage& operator=(const GiveBackOnShortage&) = delete;

 private:
  static void Handler() {
    // Another thread cannot stop the threads (it may be one of them).
    if (reader_ && pthread_equal(pthread_self(), stream_thread_) && reader_->GiveBack()) return;
    throw std::bad_alloc();
  }

  std::new_handler before_;
  static inline Ahead* reader_ = nullptr;
  static inline pthread_t stream_thread_{};
};

// Streams a regular file from `offset` on, a piece at a time, as the threads read and converted
// them; where the reader gives back its memory, from the end of that piece on in one stream
// through `chunk`. Leaves the file's position where reading ended.
Outcome StreamAhead(Ahead& ahead, std::FILE* file, off_t offset, LineStream& stream, std::size_t piece_size,
                    char* chunk, int& error_number) {
  Outcome outcome = Outcome::Read;
  off_t at = offset;
  {
    const GiveBackOnShortage give_back(ahead);
    for (std::size_t index = 0;; ++index) {
      const Ahead::Piece& piece = ahead.Await(index);
      if (piece.error_number != 0) {
        error_number = piece.error_number;
        outcome = Outcome::ReadFailed;
        break;
      }
      at += static_cast<off_t>(piece.size);
      const bool ends = piece.Ends(piece_size);
      if (!stream.FeedConverted(piece.Bytes(), piece.start, piece.read, piece.lines, piece.Converted())) {
        outcome = Outcome::Stopped;
        break;
      }
      ahead.Release(index);
      if (ends) break;
      if (ahead.GivenBack()) {
        lseek(fileno(file), at, SEEK_SET);
        return Stream(file, stream, chunk, error_number);
      }
    }
  }
  lseek(fileno(file), at, SEEK_SET);
  if (outcome != Outcome::Read) return outcome;
  return stream.End() ? Outcome::Read : Outcome::Stopped;
}

#endif

// Streams one opened input, in pieces by several threads where that is worth it.
Outcome StreamFile(std::FILE* file, LineStream& stream, const Reading& reading, char* chunk, int& error_number) {
#ifndef _WIN32
  off_t offset = 0;
  std::unique_ptr<Ahead> ahead;
  if (WorthAhead(file, stream, reading, offset)) {
    try {
      ahead = std::make_unique<Ahead>(fileno(file), offset, reading.piece, reading.threads, stream.Converter());
    } catch (const std::system_error&) {
      // No other thread to be had: the file is read in one stream.
    } catch (const std::bad_alloc&) {
    }
  }
  if (ahead) return StreamAhead(*ahead, file, offset, stream, reading.piece, chunk, error_number);
#else
  static_cast<void>(reading);  // one stream for every input
#endif
  return Stream(file, stream, chunk, error_number);
}

// Closes a file that Run opened, also where memory runs out.
struct Closer {
  void operator()(std::FILE* file) const { std::fclose(file); }
};

}  // namespace

int Run(const Options& options, codepage::TextCodec& codec, std::FILE* in, Output& out, Output& err,
        const Reading& reading) {
  ErrorLines errors(err, codec.WritesUtf8() ? lines::TextForm::Utf8 : lines::TextForm::Bytes, options.verbose);
  LineStream stream(LineOptionsOf(options), codec, out, errors);
  std::vector<std::string> files = options.files;
  if (files.empty()) files.emplace_back("-");
  const std::unique_ptr<char[]> chunk(new char[kChunk]);
  for (const std::string& name : files) {
    const bool is_in = name == "-";
    std::unique_ptr<std::FILE, Closer> opened(is_in ? nullptr : std::fopen(name.c_str(), "rb"));
    std::FILE* const file = is_in ? in : opened.get();
    int error_number = errno;
    if (!file) {
      stream.Flush();
      err.Write(FileError(name, error_number));
      return kExitUsage;
    }
    // Standard error counts as much as the output: each message that a line of the input gives
    // would be read back as a line of its own, without end.
    if (IsOutputFile(file, out) || IsOutputFile(file, err)) {
      stream.Flush();
      err.Write(InputIsOutputError(name));
      return kExitUsage;
    }
    Outcome outcome;
    try {
      errors.Name(name);
      stream.Begin();
      outcome = StreamFile(file, stream, reading, chunk.get(), error_number);
    } catch (const std::bad_alloc&) {
      // The lines before are whole in the buffer: out with them, then the message.
      stream.Abandon();
      stream.Flush();
      err.Write(OutOfMemoryError(name, stream.LineInProgress()));
      return kExitUsage;
    }
    opened.reset();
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
