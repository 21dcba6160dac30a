#include "LineStream.h"

#include <algorithm>

#include "AnsiString.h"
#include "DumpMessages.h"
#include "Messages.h"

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
  head_.clear();
  deciding_ = form_ == HexForm::Auto;
  dumping_ = form_ == HexForm::Dump;
  dump_.Begin();
  writer_.Begin();
  if (form_ != HexForm::Auto && converter_.direction() == Direction::Decode) errors_.FormRead(dumping_, false);
}

bool LineStream::Decide(bool end) {
  // The form is told by the first line that is not blank, or by its first 4 KB.
  constexpr std::size_t kEnough = std::size_t{1} << 12;
  std::string_view rest = head_;
  for (;;) {
    const std::size_t feed = rest.find('\n');
    const std::string_view line = rest.substr(0, feed);
    const bool blank = vcl::TrimView(line).empty();  // as StartsAsDump counts a blank line
    if (feed == std::string_view::npos && !end && line.size() < kEnough) return false;
    if (!blank || feed == std::string_view::npos) break;
    rest.remove_prefix(feed + 1);
  }
  deciding_ = false;
  dumping_ = StartsAsDump(rest);
  errors_.FormRead(dumping_, true);
  return true;
}

bool LineStream::ReportDump(LineError& error) {
  failed_ = true;
  if (!Flush()) return false;
  errors_.Failed(error);
  return keep_going_;
}

bool LineStream::DumpLine(std::string_view line, std::size_t size) {
  ++line_number_;
  LineError error;
  const bool read = dump_.Line(line, line_number_, line_start_, error);
  line_start_ += size;
  if (read) return true;
  // The bytes before the failing line first, all of them: the line gives none, so that no
  // character spans it, and every error before it is reported before its own.
  const DumpFailed failed = [this](LineError& e) { return ReportDump(e); };
  if (!dump_.Decode(buffer_, true, failed)) return false;
  return ReportDump(error);
}

bool LineStream::DumpLines(std::string_view bytes) {
  while (!bytes.empty()) {
    const std::size_t newline = bytes.find('\n');
    if (newline == std::string_view::npos) {
      pending_.Append(bytes);
      break;
    }
    std::string_view line = bytes.substr(0, newline);
    bytes.remove_prefix(newline + 1);
    if (!pending_.empty()) {
      pending_.Append(line);
      line = pending_.View();
    }
    const bool go_on = DumpLine(line, line.size() + 1);
    pending_.Clear();
    if (!go_on) return false;
  }
  const DumpFailed failed = [this](LineError& e) { return ReportDump(e); };
  if (!dump_.Decode(buffer_, false, failed)) return false;
  return buffer_.size() < kBufferLimit || Flush();
}

bool LineStream::CutLine(std::string_view line, std::string_view end_of_line) {
  // JIS and FANUC: a list's token of two digits is one byte, a dump's a pair's half; the line is
  // read as a dump only where every token is pairs.
  bool pairs = true;
  std::size_t cut = std::string_view::npos;
  for (std::size_t p = 0; p <= line.size();) {
    const std::size_t blank = std::min(line.find(' ', p), line.size());
    const std::size_t length = blank - p;
    if (length % 4 != 0) pairs = false;
    if (cut == std::string_view::npos && (length == 3 || length > 4)) cut = p;
    p = blank + 1;
  }
  LineError error;
  bool read = false;
  if (system_ == convert::ListSystem::ShiftJis || pairs) {
    bool any = false;
    const DumpFailed first = [&](LineError& e) {
      if (!any) error = e;
      any = true;
      return false;
    };
    dump_.Begin();
    line_out_.Clear();
    if (dump_.Line(line, line_number_, line_start_, error)) {
      read = dump_.Decode(line_out_, true, first) && !any;
    }
  } else {
    const std::size_t end = std::min(line.find(' ', cut), line.size());
    error.line = line_number_;
    error.line_start = line_start_;
    error.byte = cut;
    error.length = end - cut;
    error.column = codec_.CountChars(line.substr(0, cut)) + 1;
    error.token = std::string(line.substr(cut, end - cut));
    error.what = Plain(CutTokenMessage(line.substr(cut, end - cut)));
    error.message = Render(error.what, language_, codec_);
  }
  if (read || keeps_failed_text_) buffer_.Append(line_out_.View());
  if (!read) {
    failed_ = true;
    if (!Flush()) return false;
    errors_.Failed(error);
    if (!keep_going_) return false;
  }
  buffer_.Append(end_of_line);
  return buffer_.size() < kBufferLimit || Flush();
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
  if (try_fast && !writes_dump_ && converter_.ConvertFast(line, buffer_)) {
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
  if (form_ == HexForm::Auto && HasCutToken(line)) return CutLine(line, end_of_line);
  LineError error;
  if (converter_.Convert(line, converted_, error)) {
    if (!converter_.Replacements().empty()) {
      // Every earlier line is out before the replacements are listed.
      if (!Flush()) return false;
      for (const Replacement& replacement : converter_.Replacements()) errors_.Replaced(line_number_, replacement);
    }
    if (writes_dump_) {
      writer_.Add(converted_, end_of_line, buffer_);
      return buffer_.size() < kBufferLimit || Flush();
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
    error.token = std::string(line.substr(std::min(error.byte, line.size()), error.length));
    if (keeps_failed_text_ && !writes_dump_) buffer_.Append(converted_);
    if (!Failed(error)) return false;
    if (writes_dump_) return true;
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
  if (deciding_) {
    head_.append(bytes);
    if (!Decide(false)) return true;
    const std::string head = std::move(head_);
    head_.clear();
    return FeedLines(head);
  }
  if (dumping_) return DumpLines(bytes);
  while (!bytes.empty()) {
    bool refused = false;  // the line that comes next, by the fast run just made
    if (pending_.empty() && !writes_dump_) {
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
  if (deciding_ || dumping_) return Feed(bytes.substr(start));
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
  if (deciding_) {
    Decide(true);
    const std::string head = std::move(head_);
    head_.clear();
    if (!FeedLines(head)) return false;
  }
  if (dumping_) {
    if (!pending_.empty()) {
      const bool go_on = DumpLine(pending_.View(), pending_.View().size());
      pending_.Clear();
      if (!go_on) return false;
    }
    return dump_.Decode(buffer_, true, [this](LineError& e) { return ReportDump(e); });
  }
  bool go_on = true;
  if (!pending_.empty()) {
    go_on = Line(pending_.View(), ends_last_line_ ? Ending::Lf : Ending::None, true, pending_.View().size());
    pending_.Clear();
  }
  if (writes_dump_) writer_.End(buffer_, ends_last_line_);
  return go_on;
}

}  // namespace lines
