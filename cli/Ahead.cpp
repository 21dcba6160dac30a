#include "Ahead.h"

#ifndef _WIN32

#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <system_error>
#include <utility>

#include "LineStream.h"

namespace quill {

namespace {

// The size of a huge page on x86-64 and on most other 64-bit processors, and a multiple of the
// normal page everywhere.
constexpr std::size_t kHugePage = std::size_t{2} << 20;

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

Ahead::Ahead(int fd, off_t offset, std::size_t piece_size, unsigned threads, const lines::LineConverter& converter,
             Taken taken)
    : fd_(fd),
      offset_(offset),
      piece_size_(piece_size),
      converter_(converter),
      taken_(std::move(taken)),
      slots_(2 * (std::max(threads, 1u) + std::size_t{1})) {
  threads_.reserve(std::max(threads, 1u));
  // Each slot's room: the bytes read, then the room their conversion may take, each in whole
  // pages, all in one mapping.
  const std::size_t page = static_cast<std::size_t>(sysconf(_SC_PAGESIZE));
  const auto pages = [page](std::size_t n) { return (n + page - 1) / page * page; };
  const std::size_t input = pages(piece_size);
  const std::size_t output = pages(convert::FastRoom(converter.direction(), piece_size));
  slot_size_ = input + output;
  memory_size_ = slots_.size() * slot_size_;
  memory_ = MapPieces(memory_size_);
  for (std::size_t i = 0; i < slots_.size(); ++i) {
    Piece& piece = slots_[i].piece;
    piece.bytes = static_cast<char*>(memory_) + i * slot_size_;
    piece.converted = piece.bytes + input;
  }
  pthread_attr_t attributes;
  int error = pthread_attr_init(&attributes);
  if (error == 0) error = pthread_attr_setstacksize(&attributes, kStack);
  for (unsigned i = 0; error == 0 && i < std::max(threads, 1u); ++i) {
    pthread_t thread;
    const auto work = [](void* self) -> void* {
      static_cast<Ahead*>(self)->Work();
      return nullptr;
    };
    if (pthread_create(&thread, &attributes, work, this) != 0) break;
    threads_.push_back(thread);
  }
  pthread_attr_destroy(&attributes);
  if (threads_.empty()) {
    munmap(memory_, memory_size_);
    throw std::system_error(error != 0 ? error : EAGAIN, std::generic_category(), "pthread_create");
  }
}

Ahead::~Ahead() {
  Stop();
  if (memory_) munmap(memory_, memory_size_);
}

void Ahead::Stop() {
  {
    const std::lock_guard<std::mutex> lock(mutex_);
    stop_ = true;
  }
  changed_.notify_all();
  for (const pthread_t thread : threads_) pthread_join(thread, nullptr);
  threads_.clear();
}

bool Ahead::GiveBack() {
  if (given_back_) return false;
  given_back_ = true;
  Stop();
  // Every slot but the awaited piece's, in up to two stretches of the mapping.
  char* const memory = static_cast<char*>(memory_);
  const std::size_t kept = awaited_ % slots_.size() * slot_size_;
  if (kept > 0) munmap(memory, kept);
  if (kept + slot_size_ < memory_size_) munmap(memory + kept + slot_size_, memory_size_ - kept - slot_size_);
  memory_ = memory + kept;
  memory_size_ = slot_size_;
  return true;
}

bool Ahead::Takeable() const { return next_ <= last_ && slots_[next_ % slots_.size()].state == State::Free; }

void Ahead::TakeAndMake(std::unique_lock<std::mutex>& lock) {
  const std::size_t index = next_++;
  Slot& slot = slots_[index % slots_.size()];
  slot.state = State::Making;
  slot.index = index;
  lock.unlock();
  if (taken_) taken_(index);
  Make(slot.piece, index);
  lock.lock();
  slot.state = State::Ready;
  // None after the piece in which the file ends is taken.
  if (slot.piece.Ends(piece_size_) && index < last_) last_ = index;
  changed_.notify_all();
}

void Ahead::Work() {
  std::unique_lock<std::mutex> lock(mutex_);
  for (;;) {
    changed_.wait(lock, [this] { return stop_ || Takeable(); });
    if (stop_) return;
    TakeAndMake(lock);
  }
}

const Ahead::Piece& Ahead::Await(std::size_t index) {
  awaited_ = index;
  std::unique_lock<std::mutex> lock(mutex_);
  const Slot& slot = slots_[index % slots_.size()];
  for (;;) {
    if (slot.state == State::Ready && slot.index == index) return slot.piece;
    // Rather than wait, the stream's thread makes the next piece itself: the one it waits for,
    // or one after it.
    if (Takeable()) {
      TakeAndMake(lock);
    } else {
      changed_.wait(lock);
    }
  }
}

void Ahead::Release(std::size_t index) {
  {
    const std::lock_guard<std::mutex> lock(mutex_);
    slots_[index % slots_.size()].state = State::Free;
  }
  changed_.notify_all();
}

void Ahead::Make(Piece& piece, std::size_t index) const {
  piece.size = piece.start = piece.read = piece.lines = 0;
  piece.error_number = 0;
  piece.written = 0;
  const off_t at = offset_ + static_cast<off_t>(index * piece_size_);
  while (piece.size < piece_size_) {
    const ssize_t n =
        pread(fd_, piece.bytes + piece.size, piece_size_ - piece.size, at + static_cast<off_t>(piece.size));
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      piece.error_number = errno;
      break;
    }
    if (n == 0) break;
    piece.size += static_cast<std::size_t>(n);
  }
  if (piece.error_number != 0) return;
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
    // Room enough: a run writes at most FastRoom of what it reads.
    const convert::FastRun run =
        converter_.ConvertLinesFast(bytes.substr(0, lines::kFastRun), piece.converted + piece.written);
    piece.written += run.written;
    if (run.lines == 0) break;
    piece.lines += run.lines;
    piece.read += run.read;
    bytes.remove_prefix(run.read);
  }
}

}  // namespace quill

#endif
