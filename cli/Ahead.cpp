#include "Ahead.h"

#ifndef _WIN32

#include <time.h>
#include <unistd.h>
#include <sys/mman.h>

#include <cerrno>
#include <cstring>
#include <system_error>

#include "LineStream.h"

namespace quill {

namespace {

// Nanoseconds on a clock that does not jump (<chrono> does not build with the code page 932
// execution character set).
long long Now() {
  timespec now;
  clock_gettime(CLOCK_MONOTONIC, &now);
  return now.tv_sec * 1000000000LL + now.tv_nsec;
}

// How long a wait stays awake: a piece takes well under this.
constexpr long long kAwake = 1000000;

// The thread's stack: the conversion needs a few KB of it.
constexpr std::size_t kStack = std::size_t{256} << 10;

}  // namespace

Ahead::Ahead(int fd, off_t offset, std::size_t piece_size, const LineConverter& converter)
    : fd_(fd),
      offset_(offset),
      piece_size_(piece_size),
      converter_(converter),
      awake_stream_(kAwake),
      awake_thread_(kAwake) {
  // Each piece's room: the bytes read, then the room their conversion may take, each in whole
  // pages. The memory is taken at once with every page in place: a page first touched costs a
  // fault, and on a virtual machine a fault costs more than filling the page.
  const std::size_t page = static_cast<std::size_t>(sysconf(_SC_PAGESIZE));
  const auto pages = [page](std::size_t n) { return (n + page - 1) / page * page; };
  const std::size_t input = pages(piece_size);
  const std::size_t output = pages(convert::QuickRoom(converter.direction(), piece_size));
  memory_size_ = kPieces * (input + output);
  memory_ = mmap(nullptr, memory_size_, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_POPULATE, -1, 0);
  if (memory_ == MAP_FAILED) throw std::system_error(errno, std::generic_category(), "mmap");
  for (std::size_t i = 0; i < kPieces; ++i) {
    pieces_[i].bytes = static_cast<char*>(memory_) + i * (input + output);
    pieces_[i].converted = pieces_[i].bytes + input;
  }
  pthread_attr_t attributes;
  pthread_attr_init(&attributes);
  pthread_attr_setstacksize(&attributes, kStack);
  const int error = pthread_create(
      &thread_, &attributes,
      [](void* ahead) -> void* {
        static_cast<Ahead*>(ahead)->Work();
        return nullptr;
      },
      this);
  pthread_attr_destroy(&attributes);
  if (error != 0) {
    munmap(memory_, memory_size_);
    throw std::system_error(error, std::generic_category(), "pthread_create");
  }
}

Ahead::~Ahead() {
  stop_ = true;
  Notify();
  pthread_join(thread_, nullptr);
  munmap(memory_, memory_size_);
}

void Ahead::Notify() {
  // Under the mutex, so that a wait that is about to sleep cannot miss it.
  { const std::lock_guard<std::mutex> lock(mutex_); }
  changed_.notify_all();
}

template <typename Ready>
void Ahead::Wait(Ready ready, long long& awake) {
  const long long until = Now() + awake;
  while (!ready()) {
    if (Now() > until) {
      // A wait that outlasts its time makes the next one sleep sooner: where the output is slow
      // to take what it is given, the threads sleep rather than spin.
      awake /= 2;
      std::unique_lock<std::mutex> lock(mutex_);
      changed_.wait(lock, ready);
      return;
    }
#if defined(__x86_64__) || defined(__i386__)
    __builtin_ia32_pause();
#endif
  }
  awake = kAwake;
}

const Ahead::Piece& Ahead::Await(std::size_t index) {
  Piece& piece = pieces_[index % kPieces];
  while (piece.ready != index + 1) {
    if (!MakeNext()) Wait([&] { return piece.ready == index + 1; }, awake_stream_);
  }
  return piece;
}

void Ahead::Release(std::size_t index) {
  released_ = index + 1;
  Notify();
}

bool Ahead::MakeNext() {
  std::size_t index = next_;
  do {
    if (index >= released_ + kPieces || index > last_) return false;
  } while (!next_.compare_exchange_weak(index, index + 1));
  Piece& piece = pieces_[index % kPieces];
  Make(piece, index);
  if (piece.error_number != 0 || piece.size < piece_size_) last_ = index;
  piece.ready = index + 1;
  Notify();
  return true;
}

void Ahead::Work() {
  for (;;) {
    Wait([this] { return stop_ || (next_ < released_ + kPieces && next_ <= last_); }, awake_thread_);
    if (stop_) return;
    MakeNext();
  }
}

void Ahead::Make(Piece& piece, std::size_t index) {
  piece.size = piece.start = piece.read = piece.lines = 0;
  piece.error_number = 0;
  piece.written = 0;
  const off_t at = offset_ + static_cast<off_t>(index * piece_size_);
  while (piece.size < piece_size_) {
    const ssize_t n = pread(fd_, piece.bytes + piece.size, piece_size_ - piece.size,
                            at + static_cast<off_t>(piece.size));
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      piece.error_number = errno;
      return;
    }
    if (n == 0) break;
    piece.size += static_cast<std::size_t>(n);
  }
  // The lines from the first that starts in the piece after its first line feed: whether a line
  // starts right at the beginning of the piece, the byte before would tell, and that line goes
  // to the stream with the end of the line before.
  std::string_view bytes = piece.Bytes();
  const void* line_feed = std::memchr(bytes.data(), '\n', bytes.size());
  piece.start =
      line_feed ? static_cast<std::size_t>(static_cast<const char*>(line_feed) - bytes.data()) + 1 : bytes.size();
  bytes.remove_prefix(piece.start);
  // In runs over parts of the piece, as the stream makes them.
  while (!bytes.empty()) {
    // Room enough: a run writes at most QuickRoom of what it reads.
    const convert::QuickRun run =
        converter_.ConvertLinesQuickly(bytes.substr(0, kQuickRun), piece.converted + piece.written);
    piece.written += run.written;
    if (run.lines == 0) break;
    piece.lines += run.lines;
    piece.read += run.read;
    bytes.remove_prefix(run.read);
  }
}

}  // namespace quill

#endif
