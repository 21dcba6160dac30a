#include "Ahead.h"

#ifndef _WIN32

#include <time.h>
#include <unistd.h>
#include <sys/mman.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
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

// No piece: a thread that is not the stream's waits for none.
constexpr std::size_t kNone = static_cast<std::size_t>(-1);

// How long a wait stays awake: a piece takes well under this.
constexpr long long kAwake = 1000000;

void Pause() {
#if defined(__x86_64__) || defined(__i386__)
  __builtin_ia32_pause();
#endif
}

// The size of a huge page on x86-64 and on most other 64-bit processors, and a multiple of the
// normal page everywhere.
constexpr std::size_t kHugePage = std::size_t{2} << 20;

// A thread's stack: the conversion needs a few KB of it.
constexpr std::size_t kStack = std::size_t{256} << 10;

// Memory of `size` bytes, `size` rounded up to whole huge pages, with every page in place: a page
// first touched costs a fault, and on a virtual machine each page's entry in the page tables
// costs more than filling the page. Where the system gives huge pages on request, the pieces'
// memory of a few megabytes is a few huge pages, an entry each; elsewhere its pages are put in
// place at once.
void* MapPieces(std::size_t& size) {
  size = (size + kHugePage - 1) / kHugePage * kHugePage;
  // A huge page must start at a multiple of its size: a huge page more is mapped, and what lies
  // before and after the aligned part is given back.
  void* const raw = mmap(nullptr, size + kHugePage, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  if (raw == MAP_FAILED) throw std::system_error(errno, std::generic_category(), "mmap");
  const auto from = reinterpret_cast<std::uintptr_t>(raw);
  const std::uintptr_t aligned = (from + kHugePage - 1) / kHugePage * kHugePage;
  if (aligned > from) munmap(raw, aligned - from);
  munmap(reinterpret_cast<void*>(aligned + size), from + kHugePage - aligned);  // never empty
  char* const memory = reinterpret_cast<char*>(aligned);
#ifdef MADV_HUGEPAGE
  madvise(memory, size, MADV_HUGEPAGE);  // a hint: without huge pages the memory is as good
#endif
#ifdef MADV_POPULATE_WRITE
  if (madvise(memory, size, MADV_POPULATE_WRITE) == 0) return memory;
#endif
  // A system older than MADV_POPULATE_WRITE: each page touched once.
  const auto page = static_cast<std::size_t>(sysconf(_SC_PAGESIZE));
  for (std::size_t at = 0; at < size; at += page) memory[at] = 0;
  return memory;
}

}  // namespace

Ahead::Ahead(int fd, off_t offset, std::size_t piece_size, unsigned threads, long long rescue_after, long long hold,
             const LineConverter& converter)
    : fd_(fd),
      offset_(offset),
      piece_size_(piece_size),
      converter_(converter),
      rescue_after_(rescue_after),
      hold_(hold),
      count_(2 * (std::max(threads, 1u) + std::size_t{1})),
      pieces_(new Piece[count_]) {
  // Each piece's room: the bytes read, then the room their conversion may take, each in whole
  // pages, all in one mapping.
  const std::size_t page = static_cast<std::size_t>(sysconf(_SC_PAGESIZE));
  const auto pages = [page](std::size_t n) { return (n + page - 1) / page * page; };
  const std::size_t input = pages(piece_size);
  const std::size_t output = pages(convert::QuickRoom(converter.direction(), piece_size));
  memory_size_ = (count_ + 1) * (input + output);
  memory_ = MapPieces(memory_size_);
  for (std::size_t i = 0; i <= count_; ++i) {
    Piece& piece = i < count_ ? pieces_[i] : own_;
    piece.bytes = static_cast<char*>(memory_) + i * (input + output);
    piece.converted = piece.bytes + input;
  }
  pthread_attr_t attributes;
  pthread_attr_init(&attributes);
  pthread_attr_setstacksize(&attributes, kStack);
  int error = 0;
  for (unsigned i = 0; i < std::max(threads, 1u); ++i) {
    pthread_t thread;
    error = pthread_create(
        &thread, &attributes,
        [](void* ahead) -> void* {
          static_cast<Ahead*>(ahead)->Work();
          return nullptr;
        },
        this);
    if (error != 0) break;
    threads_.push_back(thread);
  }
  pthread_attr_destroy(&attributes);
  if (threads_.empty()) {
    munmap(memory_, memory_size_);
    throw std::system_error(error, std::generic_category(), "pthread_create");
  }
}

Ahead::~Ahead() {
  stop_ = true;
  Notify();
  for (const pthread_t thread : threads_) pthread_join(thread, nullptr);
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
      // to take what it is given, the thread sleeps rather than spins.
      awake /= 2;
      std::unique_lock<std::mutex> lock(mutex_);
      changed_.wait(lock, ready);
      return;
    }
    Pause();
  }
  awake = kAwake;
}

const Ahead::Piece& Ahead::Await(std::size_t index) {
  const Piece& piece = pieces_[index % count_];
  const long long since = Now();
  for (;;) {
    if (own_index_ == index) return own_;
    if (piece.ready == index + 1) return piece;
    if (MakeNext(index)) continue;
    if (Now() - since > rescue_after_) {
      // A thread has held the piece too long: made again here, and its own copy left unread.
      Make(own_, index);
      own_index_ = index;
      continue;
    }
    Pause();
  }
}

void Ahead::Release(std::size_t index) {
  released_ = index + 1;
  Notify();
}

bool Ahead::Room(std::size_t index) const {
  // The piece before it in its place has been taken by the stream, and the file goes on so far.
  return index < released_ + count_ && index <= last_;
}

bool Ahead::Takeable() const {
  const std::size_t index = next_;
  return Room(index) && !pieces_[index % count_].busy;
}

bool Ahead::MakeNext(std::size_t awaited) {
  std::size_t index = next_;
  for (;;) {
    if (!Room(index)) return false;
    Piece& piece = pieces_[index % count_];
    bool busy = false;
    if (piece.busy.compare_exchange_strong(busy, true)) {
      if (!next_.compare_exchange_strong(index, index + 1)) {
        piece.busy = false;  // taken by another thread: the next one, then
        continue;
      }
      if (awaited == kNone && hold_ > 0) {
        // As if the thread's processor were taken from it right here.
        const timespec hold{static_cast<time_t>(hold_ / 1000000000), static_cast<long>(hold_ % 1000000000)};
        nanosleep(&hold, nullptr);
      }
      Make(piece, index);
      piece.ready = index + 1;
      piece.busy = false;
      Notify();
      return true;
    }
    // Its place is still busy: another thread is making the piece before it in that place, which
    // the stream has made again itself, or is about to take this one. The piece the stream waits
    // for it makes in its own room.
    if (index != awaited) return false;
    if (!next_.compare_exchange_strong(index, index + 1)) continue;
    Make(own_, index);
    own_index_ = index;
    return true;
  }
}

void Ahead::Work() {
  long long awake = kAwake;
  for (;;) {
    Wait([this] { return stop_ || Takeable(); }, awake);
    if (stop_) return;
    MakeNext(kNone);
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
      break;
    }
    if (n == 0) break;
    piece.size += static_cast<std::size_t>(n);
  }
  if (piece.error_number != 0 || piece.size < piece_size_) {
    // The file ends in this piece (short, or failing to read): none after it is taken.
    std::size_t last = last_;
    while (index < last && !last_.compare_exchange_weak(last, index)) {
    }
    if (piece.error_number != 0) return;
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
