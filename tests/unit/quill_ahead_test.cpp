// quill's run of a file by several threads, in pieces: the same output, errors and status as the run
// in one stream, whatever the size of the pieces and wherever lines and failures fall in them.
#include <gtest/gtest.h>
#include <sched.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <random>
#include <string>
#include <thread>

#include "Ahead.h"
#include "Quill.h"
#include "QuillStream.h"

namespace {

using convert::ListSystem;
using quill::Direction;
using quill_test::MemoryOutput;

// Takes `limit` bytes, then fails, as a full disk does.
class LimitedOutput final : public lines::Output {
 public:
  explicit LimitedOutput(std::size_t limit) : limit_(limit) {}
  bool Write(std::string_view bytes) override {
    if (text.size() + bytes.size() > limit_) return false;
    text.append(bytes);
    return true;
  }
  std::string text;

 private:
  std::size_t limit_;
};

// Lines of every kind that the stream treats apart: lines the fast path takes, empty lines, CR
// LF, failing lines, lines that the fast path leaves to the full conversion, a line longer than
// a fast run, a byte order mark at the start and no line ending at the end.
std::string MakeInput(Direction direction, unsigned seed, std::size_t size) {
  std::mt19937 rng(seed);
  const bool decode = direction == Direction::Decode;
  const char* const good = decode ? "8341 82A0 41 8140" : "\xE3\x82\xA2\xE3\x81\x82" "A\xE3\x80\x80";
  // A token that fails, and one without a text that the full conversion words as an error; a
  // character without a code in Shift-JIS, and bytes that are no UTF-8.
  const char* const bad[] = {decode ? "41 4G 42" : "A\xF0\x9F\x98\x80", decode ? "41 0A" : "\xFF" "A"};
  std::string input = seed % 2 ? "\xEF\xBB\xBF" : "";
  bool failed = false;
  while (input.size() < size) {
    // A failing line a third of the way in, at the latest.
    const unsigned kind = !failed && input.size() > size / 3 ? 0 : rng() % 40;
    if (kind == 0) {
      failed = true;
      input += bad[rng() % 2];
    } else if (kind == 1) {
      // Longer than a fast run.
      for (std::size_t i = 0; i < lines::kFastRun / 12; ++i) input += decode ? "8341 82A0 41 " : good;
      input += decode ? "41" : "";
    } else if (kind != 2) {
      for (unsigned i = rng() % 6; i > 0; --i) input += std::string(good) + (decode ? " " : "");
      input += decode ? "41" : "A";
    }
    input += rng() % 3 ? "\n" : "\r\n";
  }
  if (!failed) input += std::string(bad[0]) + "\n";
  if (seed % 3 == 0) input += decode ? "82A0" : "A";
  return input;
}

// A file of the test's own in the temporary folder: the process's number in its name, since
// other runs of these tests may share the folder.
std::string TempFile(const std::string& stem) {
  return ::testing::TempDir() + stem + "_" + std::to_string(getpid()) + ".txt";
}

struct Outcome {
  std::string out, err;
  int status;
  long position;  // of standard input, after the run
};

// Runs over `file` (named, or as standard input from `skip` bytes on) in one stream or with
// `threads` more; the output takes `output_limit` bytes.
Outcome RunFile(const quill::Options& given, const std::string& file, bool named, long skip, bool ahead,
                std::size_t piece, std::size_t output_limit, unsigned threads = 1) {
  quill::Options options = given;
  if (named) options.files = {file};
  quill::Reading reading;
  reading.ahead = ahead;
  reading.threads = threads;
  reading.piece = piece;
  reading.least = 0;
  const auto codec = codepage::MakeUtf8Codec();
  LimitedOutput out(output_limit);
  MemoryOutput err;
  std::FILE* in = std::fopen(file.c_str(), "rb");
  EXPECT_NE(in, nullptr);
  if (!in) return {};
  std::fseek(in, skip, SEEK_SET);
  const int status = quill::Run(options, *codec, in, out, err, reading);
  const long position = static_cast<long>(lseek(fileno(in), 0, SEEK_CUR));
  std::fclose(in);
  return {out.text, err.text, status, position};
}

// While it lives, the process runs on the first processor it may run on alone (with `pin`).
class OneProcessor {
 public:
  explicit OneProcessor(bool pin) : pinned_(pin && sched_getaffinity(0, sizeof(all_), &all_) == 0) {
    if (!pinned_) return;
    cpu_set_t one;
    CPU_ZERO(&one);
    for (int cpu = 0; cpu < CPU_SETSIZE; ++cpu) {
      if (CPU_ISSET(cpu, &all_)) {
        CPU_SET(cpu, &one);
        break;
      }
    }
    sched_setaffinity(0, sizeof(one), &one);
  }
  ~OneProcessor() {
    if (pinned_) sched_setaffinity(0, sizeof(all_), &all_);
  }
  OneProcessor(const OneProcessor&) = delete;
  OneProcessor& operator=(const OneProcessor&) = delete;

 private:
  cpu_set_t all_;
  bool pinned_;
};

struct AheadCase {
  const char* name;
  Direction direction;
  std::size_t piece;
  std::size_t size;  // of the input, about
};

std::ostream& operator<<(std::ostream& os, const AheadCase& c) { return os << c.name; }

class QuillAhead : public ::testing::TestWithParam<AheadCase> {};

TEST_P(QuillAhead, GivesWhatTheRunInOneStreamGives) {
  const AheadCase& c = GetParam();
  const std::string file = TempFile(std::string("quill_ahead_") + c.name);
  for (unsigned seed = 0; seed < 6; ++seed) {
    const std::string input = MakeInput(c.direction, seed, c.size);
    std::FILE* f = std::fopen(file.c_str(), "wb");
    ASSERT_NE(f, nullptr);
    ASSERT_EQ(std::fwrite(input.data(), 1, input.size(), f), input.size());
    std::fclose(f);
    quill::Options options;
    options.direction = c.direction;
    options.keep_going = seed % 4 != 1;
    const bool named = seed % 2 == 0;
    const long skip = named ? 0 : 7;
    const Outcome want = RunFile(options, file, named, skip, false, c.piece, std::string::npos);
    // One thread besides the stream's and three, each on a processor of its own as a rule, and
    // all on one, where each takes the processor from another in the middle of a piece, as a busy
    // machine does.
    for (const unsigned threads : {1u, 3u}) {
      for (const bool one_processor : {false, true}) {
        const std::string where = "seed " + std::to_string(seed) + ", " + std::to_string(threads) + " threads" +
                                  (one_processor ? " on one processor" : "");
        const OneProcessor pinned(one_processor);
        const Outcome got = RunFile(options, file, named, skip, true, c.piece, std::string::npos, threads);
        EXPECT_TRUE(got.out == want.out) << where << ": output of " << got.out.size() << " bytes, not "
                                         << want.out.size();
        EXPECT_EQ(got.err, want.err) << where;
        EXPECT_EQ(got.status, want.status) << where;
        // Standard input is read to its end, as by one stream, where nothing stops the run.
        if (options.keep_going) {
          EXPECT_EQ(got.position, want.position) << where;
        }
      }
    }
    const std::string where = "seed " + std::to_string(seed);
    // The inputs do fail, and convert much all the same.
    EXPECT_FALSE(want.err.empty()) << where;
    if (options.keep_going) {
      EXPECT_GT(want.out.size(), input.size() / 4) << where;
    }

    // An output that fails halfway: the same messages and status. What it took before it failed
    // is the start of the output, in pieces of other sizes.
    const Outcome want_cut = RunFile(options, file, named, skip, false, c.piece, want.out.size() / 2);
    for (const unsigned threads : {1u, 3u}) {
      const std::string cut_where = where + ", " + std::to_string(threads) + " threads";
      const Outcome got_cut =
          RunFile(options, file, named, skip, true, c.piece, want.out.size() / 2, threads);
      EXPECT_EQ(got_cut.err, want_cut.err) << cut_where;
      EXPECT_EQ(got_cut.status, want_cut.status) << cut_where;
      EXPECT_TRUE(want.out.compare(0, got_cut.out.size(), got_cut.out) == 0) << cut_where;
    }
  }
  std::remove(file.c_str());
}

INSTANTIATE_TEST_SUITE_P(Pieces, QuillAhead,
                         ::testing::Values(AheadCase{"decode_bytes", Direction::Decode, 1, 3000},
                                           AheadCase{"decode_short", Direction::Decode, 7, 20000},
                                           AheadCase{"decode_lines", Direction::Decode, 61, 50000},
                                           AheadCase{"decode_runs", Direction::Decode, 5000, 400000},
                                           AheadCase{"decode_long", Direction::Decode, 65536, 1500000},
                                           AheadCase{"encode_bytes", Direction::Encode, 1, 3000},
                                           AheadCase{"encode_lines", Direction::Encode, 61, 50000},
                                           AheadCase{"encode_runs", Direction::Encode, 5000, 400000}),
                         [](const auto& info) { return std::string(info.param.name); });

// A file that ends exactly at the end of a piece, and one a byte after it: the stream ends at the
// right piece either way.
TEST(QuillAheadEnd, EndsWithTheLastPiece) {
  const std::string file = TempFile("quill_ahead_end");
  for (const std::string& input : {std::string(16, 'x'), std::string("41\n") + std::string(12, ' ') + "41\n",
                                   std::string("41\n") + std::string(12, ' ') + "41\n4"}) {
    std::FILE* f = std::fopen(file.c_str(), "wb");
    ASSERT_NE(f, nullptr);
    std::fputs(input.c_str(), f);
    std::fclose(f);
    quill::Options options;
    options.keep_going = true;
    const Outcome want = RunFile(options, file, true, 0, false, 8, std::string::npos);
    for (const unsigned threads : {1u, 3u}) {
      const std::string where = input + ", " + std::to_string(threads) + " threads";
      const Outcome got = RunFile(options, file, true, 0, true, 8, std::string::npos, threads);
      EXPECT_EQ(got.out, want.out) << where;
      EXPECT_EQ(got.err, want.err) << where;
      EXPECT_EQ(got.status, want.status) << where;
    }
  }
  std::remove(file.c_str());
}

// The reader itself, its other threads held up after they take some of the pieces, as if their
// processors were taken from them: the stream gets every piece in order, as read from the file,
// and makes pieces itself meanwhile; fed its pieces, the line stream writes what it writes fed
// the file in one stream. Stopped after a few pieces, it stops its threads, held or not.
TEST(QuillAheadHeld, PiecesComeInOrderWhicheverThreadMakesThem) {
  const std::string file = TempFile("quill_ahead_held");
  const std::string input = MakeInput(Direction::Decode, 4, 300000);
  std::FILE* f = std::fopen(file.c_str(), "wb");
  ASSERT_NE(f, nullptr);
  ASSERT_EQ(std::fwrite(input.data(), 1, input.size(), f), input.size());
  std::fclose(f);
  quill::Options options;
  options.keep_going = true;
  const auto codec = codepage::MakeUtf8Codec();
  const quill_test::Streamed want = quill_test::StreamLines(options, *codec, input, 4096);
  constexpr std::size_t kPiece = 4000;
  for (const unsigned threads : {1u, 3u}) {
    // Held: none; every piece; every third.
    for (const unsigned every : {0u, 1u, 3u}) {
      for (const bool stop_early : {false, true}) {
        const std::string where = std::to_string(threads) + " threads, held every " + std::to_string(every) +
                                  (stop_early ? ", stopped early" : "");
        const std::thread::id streams = std::this_thread::get_id();
        std::atomic<std::size_t> made_by_stream{0};
        MemoryOutput out, err;
        quill::ErrorLines errors(err);
        errors.Name("in");
        quill::LineStream stream(quill::LineOptionsOf(options), *codec, out, errors);
        stream.Begin();
        std::FILE* in = std::fopen(file.c_str(), "rb");
        ASSERT_NE(in, nullptr);
        {
          quill::Ahead ahead(fileno(in), 0, kPiece, threads, stream.Converter(), [&](std::size_t index) {
            if (std::this_thread::get_id() == streams) {
              ++made_by_stream;
            } else if (every != 0 && index % every == 0) {
              std::this_thread::sleep_for(std::chrono::milliseconds(2));
            }
          });
          for (std::size_t index = 0;; ++index) {
            if (stop_early && index == 3) break;
            const quill::Ahead::Piece& piece = ahead.Await(index);
            ASSERT_EQ(piece.error_number, 0) << where;
            ASSERT_TRUE(piece.Bytes() == std::string_view(input).substr(index * kPiece, kPiece))
                << where << ", piece " << index;
            ASSERT_TRUE(stream.FeedConverted(piece.Bytes(), piece.start, piece.read, piece.lines, piece.Converted()))
                << where;
            const bool ends = piece.Ends(kPiece);
            ahead.Release(index);
            if (ends) break;
          }
        }
        std::fclose(in);
        if (stop_early) continue;
        stream.End();
        stream.Flush();
        EXPECT_TRUE(out.text == want.out) << where << ": output of " << out.text.size() << " bytes, not "
                                          << want.out.size();
        EXPECT_EQ(err.text, want.err) << where;
        // Where the other threads are held on every piece, the stream has made some itself.
        if (every == 1) {
          EXPECT_GT(made_by_stream.load(), 0u) << where;
        }
      }
    }
  }
  std::remove(file.c_str());
}

}  // namespace
