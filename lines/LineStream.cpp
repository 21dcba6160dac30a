#include "LineStream.h"

#include <algorithm>

namespace lines {

namespace {
// The output buffer is written out once it holds this much.
constexpr std::size_t kBufferLimit = 1 << 16;
// The output buffer's room: a full buffer and a fast run's output (in either direction).
constexpr std::size_t kBufferRoom = kBufferLimit + convert::FastRoom(convert::Direction::Encode, kFastRun);
constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";
}  // namespace

void LineStream::Begin() {
  // The output buffer at its full size at once: growing it step by step would fault in fresh
  // pages at every step.
  buffer_.Room(kBufferRoom);
  line_number_ = 0;
  line_start_ = 0;
  pending_.Clear();
  at_start_ = reads_byte_order_mark_;
  start_.clear();
}

bool LineStream::Flush() {
  if (!in_place_ && !buffer_.empty()) {
    if (!output_failed_ && !out_.Write(buffer_.View())) output_failed_ = true;
    buffer_.Clear();
  }
  return !output_failed_;
}

void LineStream::Abandon() {
  pending_.Release();
  std::string().swap(converted_);
}

bool LineStream::Failed(LineError& error) {
  failed_ = true;
  error.line = line_number_;
  error.line_start = line_start_;
  // Every earlier line is out before the error.
  if (!Flush()) return false;
  errors_.Failed(error);
  return keep_going_;
}

bool LineStream::Line(std::string_view line, Ending ending, bool try_fast, std::size_t size) {
  const std::size_t kept = buffer_.size();
  bool go_on;
  try {
    go_on = ConvertLine(line, ending, try_fast);
  } catch (...) {
    buffer_.Truncate(std::min(kept, buffer_.size()));
    --line_number_;
    throw;
  }
  line_start_ += size;
  return go_on;
}

bool LineStream::ConvertLine(std::string_view line, Ending ending, bool try_fast) {
  static constexpr std::string_view kEndings[] = {"\n", "\r\n", ""};
  const std::string_view end_of_line = kEndings[static_cast<int>(ending)];
  ++line_number_;
  if (try_fast && converter_.ConvertFast(line, buffer_)) {
    // The lines the fast runs do not reach: lines longer than a run, lines split between two
    // reads, a last line without a line ending.
    char* const end = buffer_.Room(2);
    end[0] = end_of_line.empty() ? '\0' : end_of_line[0];
    end[1] = '\n';
    buffer_.Grow(end_of_line.size());
    return buffer_.size() < kBufferLimit || Flush();
  }
  // A long line that the fast path left: what it wrote of it is given back.
  if (!in_place_) buffer_.Shrink(kBufferRoom);
  LineError error;
  if (converter_.Convert(line, converted_, error)) {
    if (!converter_.Replacements().empty()) {
      // Every earlier line is out before the replacements are listed.
      if (!Flush()) return false;
      for (const Replacement& replacement : converter_.Replacements()) errors_.Replaced(line_number_, replacement);
    }
    if (converted_.size() >= kBufferLimit) {
      // A long line goes out from where it is, every line before it first.
      converted_ += end_of_line;
      if (!Flush()) return false;
      if (!out_.Write(converted_)) {
        output_failed_ = true;
        return false;
      }
      return true;
    }
    buffer_.Append(converted_);
  } else {
    if (keeps_failed_text_) buffer_.Append(converted_);
    if (!Failed(error)) return false;
  }
  buffer_.Append(end_of_line);
  return buffer_.size() < kBufferLimit || Flush();
}

bool LineStream::FeedStart(std::string_view& bytes) {
  if (start_.empty() && bytes.size() >= kByteOrderMark.size()) {
    at_start_ = false;
    if (bytes.substr(0, kByteOrderMark.size()) == kByteOrderMark) {
      bytes.remove_prefix(kByteOrderMark.size());
      line_start_ = kByteOrderMark.size();
    }
    return true;
  }
  // The input comes in pieces shorter than the mark: its first bytes wait until they tell.
  const std::size_t take = std::min(bytes.size(), kByteOrderMark.size() - start_.size());
  start_.append(bytes.substr(0, take));
  bytes.remove_prefix(take);
  if (start_.size() < kByteOrderMark.size() && kByteOrderMark.substr(0, start_.size()) == start_) return true;
  at_start_ = false;
  const std::string first = std::move(start_);
  start_.clear();
  if (first != kByteOrderMark) return FeedLines(first);
  line_start_ = kByteOrderMark.size();
  return true;
}

bool LineStream::Feed(std::string_view bytes) {
  if (at_start_ && !bytes.empty() && !FeedStart(bytes)) return false;
  return bytes.empty() || FeedLines(bytes);
}

bool LineStream::FastLines(std::string_view& bytes, bool& refused) {
  convert::FastRun run;
  do {
    // Memory converted into in place holds the whole output anyway: one run takes all it can.
    run = converter_.ConvertLinesFast(in_place_ ? bytes : bytes.substr(0, kFastRun), buffer_);
    line_number_ += run.lines;
    line_start_ += run.read;
    bytes.remove_prefix(run.read);
    if (buffer_.size() >= kBufferLimit && !Flush()) return false;
  } while (run.lines > 0 && !bytes.empty());
  refused = run.refused;
  return true;
}

bool LineStream::FeedLines(std::string_view bytes) {
  while (!bytes.empty()) {
    bool refused = false;  // the line that comes next, by the fast run just made
    if (pending_.empty()) {
      if (!FastLines(bytes, refused)) return false;
      if (bytes.empty()) break;
    }
    const std::size_t newline = bytes.find('\n');
    if (newline == std::string_view::npos) {
      pending_.Append(bytes);
      return true;
    }
    std::string_view line = bytes.substr(0, newline);
    bytes.remove_prefix(newline + 1);
    if (!pending_.empty()) {
      pending_.Append(line);
      line = pending_.View();
    }
    const std::size_t size = line.size() + 1;
    const bool crlf = !line.empty() && line.back() == '\r';
    if (crlf) line.remove_suffix(1);
    const bool go_on = Line(line, crlf ? Ending::CrLf : Ending::Lf, !refused, size);
    pending_.Clear();
    if (!go_on) return false;
  }
  return true;
}

bool LineStream::FeedConverted(std::string_view bytes, std::size_t start, std::size_t read, std::size_t lines,
                               std::string_view converted) {
  if (!Feed(bytes.substr(0, start))) return false;
  if (read > 0) {
    if (at_start_ || !pending_.empty()) {
      // Not at the start of a line after all: the lines are converted here.
      if (!Feed(bytes.substr(start, read))) return false;
    } else {
      // Every line before them first, then the lines themselves, straight from where they are.
      if (!Flush()) return false;
      if (!out_.Write(converted)) {
        output_failed_ = true;
        return false;
      }
      line_number_ += lines;
      line_start_ += read;
    }
  }
  return Feed(bytes.substr(start + read));
}

bool LineStream::End() {
  if (at_start_) {
    // An input shorter than the mark, which began as it does.
    at_start_ = false;
    const std::string first = std::move(start_);
    start_.clear();
    if (!FeedLines(first)) return false;
  }
  if (pending_.empty()) return true;
  const bool go_on = Line(pending_.View(), ends_last_line_ ? Ending::Lf : Ending::None, true, pending_.View().size());
  pending_.Clear();
  return go_on;
}

}  // namespace lines
