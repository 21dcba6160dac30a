// Bytes on their way out, and where they go.
#pragma once

#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <string_view>

namespace lines {

// Bytes grown without filling, so that a line is converted straight into them.
class OutputBuffer {
 public:
  // Room for at least `n` more bytes at the end; Grow then takes the bytes written there.
  char* Room(std::size_t n) { return capacity_ - size_ >= n ? data_.get() + size_ : Enlarge(n); }
  void Grow(std::size_t n) { size_ += n; }
  void Append(std::string_view bytes);
  void Clear() { size_ = 0; }
  // Keeps the first `size` bytes (at most size()).
  void Truncate(std::size_t size) { size_ = size; }
  // Gives back the memory beyond `capacity` bytes where it holds more, keeping the bytes (at
  // most `capacity` of them).
  void Shrink(std::size_t capacity);
  std::size_t capacity() const { return capacity_; }
  std::size_t size() const { return size_; }
  bool empty() const { return size_ == 0; }
  std::string_view View() const { return {data_.get(), size_}; }

 private:
  char* Enlarge(std::size_t n);

  std::unique_ptr<char[]> data_;
  std::size_t size_ = 0;
  std::size_t capacity_ = 0;
};

// The start of a line whose end has not been read yet, grown by realloc: a large block then
// moves by remapping its pages where the system can, instead of being copied, so that a long
// line costs about its own size rather than that and a copy of its first part.
class LineBuffer {
 public:
  LineBuffer() = default;
  LineBuffer(const LineBuffer&) = delete;
  LineBuffer& operator=(const LineBuffer&) = delete;
  ~LineBuffer() { std::free(data_); }

  // Appends `bytes`. Where memory runs out it calls the new handler and tries again, as operator
  // new does, and without one throws std::bad_alloc, the bytes before kept.
  void Append(std::string_view bytes);
  // Empties the buffer, keeping its memory.
  void Clear() { size_ = 0; }
  // Empties the buffer and gives back its memory.
  void Release();
  bool empty() const { return size_ == 0; }
  std::string_view View() const { return {data_, size_}; }

 private:
  char* data_ = nullptr;
  std::size_t size_ = 0;
  std::size_t capacity_ = 0;
};

// Where the output goes: a file, or memory in tests.
class Output {
 public:
  virtual ~Output() = default;
  virtual bool Write(std::string_view bytes) = 0;
  // The C stream's file number where the output is a file, else -1.
  virtual int FileNumber() const { return -1; }
  // The buffer that holds what is written, where the output is memory that a writer may fill in
  // place (Room and Grow) instead of writing to; null for any other output.
  virtual OutputBuffer* Memory() { return nullptr; }
};

// An output into memory that a line stream converts straight into, without a copy: everything
// written, appended to `bytes`.
class BufferOutput final : public Output {
 public:
  bool Write(std::string_view text) override {
    bytes.Append(text);
    return true;
  }
  OutputBuffer* Memory() override { return &bytes; }
  OutputBuffer bytes;
};

// An output into memory: everything written, appended to `text`.
class StringOutput final : public Output {
 public:
  bool Write(std::string_view bytes) override {
    text.append(bytes);
    return true;
  }
  std::string text;
};

// An output into a C stream, flushed after every write.
class FileOutput final : public Output {
 public:
  explicit FileOutput(std::FILE* file) : file_(file) {}
  bool Write(std::string_view bytes) override;
  int FileNumber() const override;

 private:
  std::FILE* file_;
};

}  // namespace lines
