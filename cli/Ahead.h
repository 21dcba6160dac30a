// Several threads for a large regular file. The file is cut into pieces of one size, from a
// given offset on; one to three threads besides the stream's read and convert them, each the
// next piece that no thread has taken, the whole lines in it the fast way, into a ring of slots.
// The line stream takes the pieces in order, their lines as they were converted; a line that
// crosses into the next piece, and every line that the fast path leaves, the stream converts
// itself as ever, so that the output is the same byte for byte. While the piece the stream comes
// to is not ready, the stream's thread takes and makes the next piece itself where it may,
// else it waits.
//
// One mutex guards the slots' states and the counters; a thread holds it only to look at them
// or change them, never while it reads or converts. Under the mutex these hold:
//   1. Piece i is made in slot i % count and nowhere else, by the one thread that took it;
//      taking it moves `next_` from i to i + 1, so no piece is taken twice.
//   2. A slot is Free, then Making piece i from its taking until it is made, then Ready with
//      piece i until the stream releases it, then Free again. Only the thread that took piece i
//      touches the slot's piece while it is Making; no thread writes it while it is Ready.
//   3. A piece is taken only while its slot is Free and it lies in the file as far as known
//      (its index at most `last_`, the first piece found to end the file).
//   4. The stream awaits and releases the pieces in order, each once, so the pieces taken and not
//      yet released are those from the one it awaits to `next_` - 1: never more than the slots.
//   5. Every change of a slot's state, of `last_` or of `stop_` is followed by a notify_all of
//      `changed_`, and every wait rechecks what it waits for under the mutex.
#pragma once

#ifndef _WIN32

#include <sys/types.h>

#include <pthread.h>

#include <condition_variable>
#include <cstddef>
#include <functional>
#include <mutex>
#include <string_view>
#include <vector>

#include "LineConverter.h"

namespace quill {

class Ahead {
 public:
  // The stack of each thread: Make needs a few kilobytes of it; the system's default (often
  // 8 MB) would be address space that lines under a limit of it could not have.
  static constexpr std::size_t kStack = std::size_t{256} << 10;

  // A piece read and converted.
  struct Piece {
    std::size_t size = 0;       // bytes of it read; fewer than a piece only where the file ends
    std::size_t start = 0;      // where the lines converted start: after its first line feed, else `size`
    std::size_t read = 0;       // the bytes from `start` on that the fast path converted, whole lines
    std::size_t lines = 0;      // the lines in them
    int error_number = 0;       // not 0: reading the piece failed for this reason
    char* bytes = nullptr;      // the piece as read
    char* converted = nullptr;  // its lines as converted, `written` bytes
    std::size_t written = 0;

    std::string_view Bytes() const { return {bytes, size}; }
    std::string_view Converted() const { return {converted, written}; }
    // Whether the file ends in this piece (short, or failing to read).
    bool Ends(std::size_t piece_size) const { return error_number != 0 || size < piece_size; }
  };

  // Called by the thread that took piece `index`, before it makes it, outside the mutex; for
  // tests, which hold a thread up there as a busy machine would.
  using Taken = std::function<void(std::size_t index)>;

  // Starts `threads` threads (at least one) on the pieces of `piece_size` bytes of the file `fd`
  // from `offset` on. `converter` is only read, by ConvertLinesFast, while the threads run.
  // Throws std::system_error when no thread can be started, or the memory of the slots cannot be
  // had; where only some threads can be started, the run goes on with those. Each thread has a
  // stack of kStack bytes.
  Ahead(int fd, off_t offset, std::size_t piece_size, unsigned threads, const lines::LineConverter& converter,
        Taken taken = {});
  // Stops the threads, also in the middle of the file, and waits for them.
  ~Ahead();
  Ahead(const Ahead&) = delete;
  Ahead& operator=(const Ahead&) = delete;

  // Piece `index` once it is ready; it stays valid until Release(index). Called by the stream's
  // thread alone, for pieces 0, 1, 2, ... in order, each after the one before it was released,
  // and for none after a piece that Ends, nor once the memory is given back.
  const Piece& Await(std::size_t index);
  void Release(std::size_t index);

  // Gives back what the reader holds, for memory that ran out: stops the threads and waits for
  // them, and unmaps every slot but that of the last piece awaited, which stays valid until its
  // Release. Called by the stream's thread alone; the file is then read on in one stream from
  // the end of that piece. Returns false, doing nothing, where it was given back already.
  bool GiveBack();
  bool GivenBack() const { return given_back_; }

 private:
  enum class State { Free, Making, Ready };
  struct Slot {
    State state = State::Free;
    std::size_t index = 0;  // the piece being made or ready here
    Piece piece;
  };

  // The other threads' loop: take a piece whenever one may be taken, until stopped.
  void Work();
  // Tells the threads to stop and waits for them.
  void Stop();
  // Whether the next piece may be taken now (invariant 3). Under the mutex.
  bool Takeable() const;
  // Takes the next piece, makes it with the mutex let go, and marks it Ready. Called with the
  // mutex held through `lock`, and returns with it held.
  void TakeAndMake(std::unique_lock<std::mutex>& lock);
  // Reads and converts piece `index` of the file into `piece`.
  void Make(Piece& piece, std::size_t index) const;

  const int fd_;
  const off_t offset_;
  const std::size_t piece_size_;
  const lines::LineConverter& converter_;
  const Taken taken_;
  // The pieces' bytes and their converted lines, in one mapping.
  void* memory_ = nullptr;
  std::size_t memory_size_ = 0;

  // The slots' room in the mapping: each slot's piece and its converted lines.
  std::size_t slot_size_ = 0;
  std::size_t awaited_ = 0;  // the last piece awaited
  bool given_back_ = false;

  std::mutex mutex_;
  std::condition_variable changed_;
  // Two slots for each thread that makes pieces, the stream's own counted.
  std::vector<Slot> slots_;
  std::size_t next_ = 0;  // the first piece that no thread has taken
  std::size_t last_ = static_cast<std::size_t>(-1);
  bool stop_ = false;
  // POSIX threads rather than std::threads, for their small stacks: a thread's stack counts
  // against a limit of address space as the lines' memory does.
  std::vector<pthread_t> threads_;
};

}  // namespace quill

#endif
