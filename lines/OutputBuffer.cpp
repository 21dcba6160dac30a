/*
 * Grows two byte buffers and writes bytes to a C stream. LineBuffer grows in place through realloc
 * and retries after the new handler; OutputBuffer grows into a new array and copies its bytes
 * over. Room hands out space at the end that Grow then counts, so a writer can fill the buffer
 * without an extra copy.
 */
#include "OutputBuffer.h"

#include <algorithm>
#include <cstring>
#include <new>

#ifdef _WIN32
#include <stdio.h>  // fileno
#endif

namespace lines {

void LineBuffer::Append(std::string_view bytes) {
  if (bytes.empty()) return;
  if (capacity_ - size_ < bytes.size()) {
    // Doubling keeps repeated appends cheap, and the max covers a large append: capacity 16, size
    // 10 and 20 bytes give max(32, 30) = 32; an empty buffer takes exactly the bytes' size.
    const std::size_t capacity = std::max(2 * capacity_, size_ + bytes.size());
    void* data;
    // A failed realloc leaves data_ as it was, so the bytes already held survive a thrown
    // bad_alloc.
    while (!(data = std::realloc(data_, capacity))) {
      // As operator new does: the new handler may find memory, else there is none.
      const std::new_handler handler = std::get_new_handler();
      if (!handler) throw std::bad_alloc();
      handler();
    }
    data_ = static_cast<char*>(data);
    capacity_ = capacity;
  }
  std::memcpy(data_ + size_, bytes.data(), bytes.size());
  size_ += bytes.size();
}

void LineBuffer::Release() {
  std::free(data_);
  data_ = nullptr;
  size_ = capacity_ = 0;
}

char* OutputBuffer::Enlarge(std::size_t n) {
  // Only Room calls this, when the free space is short; the same growth rule as
  // LineBuffer::Append.
  const std::size_t capacity = std::max(2 * capacity_, size_ + n);
  std::unique_ptr<char[]> data(new char[capacity]);
  if (size_ > 0) std::memcpy(data.get(), data_.get(), size_);
  data_ = std::move(data);
  capacity_ = capacity;
  return data_.get() + size_;
}

void OutputBuffer::Shrink(std::size_t capacity) {
  // Does nothing when the buffer already holds no more than `capacity`, or when its bytes would
  // not fit.
  if (capacity_ <= capacity || size_ > capacity) return;
  std::unique_ptr<char[]> data(new char[capacity]);
  if (size_ > 0) std::memcpy(data.get(), data_.get(), size_);
  data_ = std::move(data);
  capacity_ = capacity;
}

void OutputBuffer::Append(std::string_view bytes) {
  if (bytes.empty()) return;
  std::memcpy(Room(bytes.size()), bytes.data(), bytes.size());
  size_ += bytes.size();
}

bool FileOutput::Write(std::string_view bytes) {
  // False on a short write or a failed flush.
  return std::fwrite(bytes.data(), 1, bytes.size(), file_) == bytes.size() && std::fflush(file_) == 0;
}

int FileOutput::FileNumber() const { return fileno(file_); }

}  // namespace lines
