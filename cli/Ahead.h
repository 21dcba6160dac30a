// Several threads for a large regular file. The file is cut into pieces, which the stream's
// thread and one to three more read and convert, each the next piece that no thread has taken,
// the whole lines in it the quick way; the line stream then takes the pieces in order, their
// lines as they were converted. A line that crosses into the next piece, and every line that the
// quick path leaves, the stream converts itself as ever, so that the output is the same byte for
// byte. The stream's thread reads and converts a piece itself whenever the piece it comes to is
// not ready yet; and where another thread holds that piece too long (its processor taken from it
// for a while), the stream's thread makes the piece again itself and goes on, so that it never
// waits for long.
#pragma once

#ifndef _WIN32

#include <pthread.h>
#include <sys/types.h>

#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <memory>
#include <mutex>
#include <string_view>
#include <vector>

#include "LineConverter.h"

namespace quill {

class Ahead {
 public:
  // A piece read and converted.
  struct Piece {
    std::size_t size = 0;   // bytes of it read; fewer than a piece only where the file ends
    std::size_t start = 0;  // where the lines converted start: after its first line feed, else `size`
    std::size_t read = 0;   // the bytes from `start` on that the quick path converted, whole lines
    std::size_t lines = 0;  // the lines in them
    int error_number = 0;   // not 0: reading the piece failed for this reason
    char* bytes = nullptr;      // the piece as read
    char* converted = nullptr;  // its lines as converted, `written` bytes
    std::size_t written = 0;
    // One more than the index of the piece that is ready here; 0 for none yet.
    std::atomic<std::size_t> ready{0};
    // While a piece is being made here: no other is begun here until it is done.
    std::atomic<bool> busy{false};

    std::string_view Bytes() const { return {bytes, size}; }
    std::string_view Converted() const { return {converted, written}; }
  };

  // Starts `threads` threads (at least one) on the pieces of `piece_size` bytes of the file from
  // `offset` on. `converter` is only read, by ConvertLinesQuickly, while the threads run. Throws
  // std::system_error when no thread can be started; where only some can, the run goes on with
  // those.
  // Each thread is a POSIX one with a small stack of its own: std::thread would free its state on
  // the new thread as it ends, and glibc gives a thread's first free a heap of its own (a mapping
  // of 128 MB, some of it touched), which the end of every run would wait for.
  // A piece that a thread holds for `rescue_after` nanoseconds while the stream waits for it,
  // the stream makes again itself. The threads stop for `hold` nanoseconds after they take each
  // piece (0 but in tests).
  Ahead(int fd, off_t offset, std::size_t piece_size, unsigned threads, long long rescue_after, long long hold,
        const LineConverter& converter);
  // Stops the threads, also in the middle of the file.
  ~Ahead();
  Ahead(const Ahead&) = delete;
  Ahead& operator=(const Ahead&) = delete;

  // Piece `index` once it is ready, every piece before it released; it stays valid until Release.
  // Converts pieces itself while it waits. Called by the stream's thread alone.
  const Piece& Await(std::size_t index);
  void Release(std::size_t index);

 private:
  void Work();
  // Takes the next piece that no thread has taken, if there is room for it, and makes it;
  // false when there was none to take. The stream's thread passes the piece it waits for as
  // `awaited`: that piece it makes in its own room when its place is still busy.
  bool MakeNext(std::size_t awaited);
  // Reads and converts piece `index` of the file into `piece`.
  void Make(Piece& piece, std::size_t index);
  // Whether piece `index` may be begun: there is room for it, and it is in the file.
  bool Room(std::size_t index) const;
  // Whether a thread may take the next piece now.
  bool Takeable() const;
  // A thread waits until `ready` gives true: for up to `awake` nanoseconds on this processor
  // first, since waking a thread that sleeps costs more than the wait itself as a rule; then
  // asleep until a Notify.
  template <typename Ready>
  void Wait(Ready ready, long long& awake);
  void Notify();

  // The pieces' bytes and their converted lines, in one mapping.
  void* memory_ = nullptr;
  std::size_t memory_size_ = 0;
  const int fd_;
  const off_t offset_;
  const std::size_t piece_size_;
  const LineConverter& converter_;
  const long long rescue_after_;
  const long long hold_;
  // The pieces read ahead of the stream at most, the one it takes included: two for each thread
  // that makes them, the stream's own thread counted.
  const std::size_t count_;
  const std::unique_ptr<Piece[]> pieces_;  // piece i in pieces_[i % count_]
  // The stream's own room, for a piece that it made itself since its place was busy, and which.
  Piece own_;
  std::size_t own_index_ = static_cast<std::size_t>(-1);
  std::atomic<std::size_t> next_{0};      // the first piece that no thread has taken
  std::atomic<std::size_t> released_{0};  // the pieces the stream is done with
  // The first piece that the file ends in (short, or failing to read): none after it is taken.
  std::atomic<std::size_t> last_{static_cast<std::size_t>(-1)};
  std::atomic<bool> stop_{false};
  std::mutex mutex_;
  std::condition_variable changed_;
  std::vector<pthread_t> threads_;
};

}  // namespace quill

#endif
