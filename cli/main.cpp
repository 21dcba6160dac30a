// quill's entry: arguments, the inputs one after another, standard output and error.
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>

#ifdef _WIN32
#include <fcntl.h>
#include <io.h>
#endif

#include "Quill.h"

namespace {

class FileOutput final : public quill::Output {
 public:
  explicit FileOutput(std::FILE* file) : file_(file) {}
  bool Write(std::string_view bytes) override {
    return std::fwrite(bytes.data(), 1, bytes.size(), file_) == bytes.size() && std::fflush(file_) == 0;
  }

 private:
  std::FILE* file_;
};

std::unique_ptr<quill::TextCodec> CodecFor(quill::TextChoice choice) {
  switch (choice) {
    case quill::TextChoice::Cp932:
      return quill::MakeCp932Codec();
    case quill::TextChoice::Utf8:
      return quill::MakeUtf8Codec();
    case quill::TextChoice::Default:
      break;
  }
  return quill::MakeDefaultCodec();
}

}  // namespace

int main(int argc, char** argv) {
#ifdef _WIN32
  // Bytes in and out as they are: the line endings are quill's own.
  _setmode(_fileno(stdin), _O_BINARY);
  _setmode(_fileno(stdout), _O_BINARY);
  _setmode(_fileno(stderr), _O_BINARY);
#endif
  const quill::Parsed parsed = quill::ParseArguments(argc, argv);
  switch (parsed.command) {
    case quill::Command::Help:
      std::fputs(quill::kUsage, stdout);
      return std::fflush(stdout) == 0 ? quill::kExitOk : quill::kExitUsage;
    case quill::Command::Version:
      std::fputs(quill::kVersion, stdout);
      return std::fflush(stdout) == 0 ? quill::kExitOk : quill::kExitUsage;
    case quill::Command::UsageError:
      std::fprintf(stderr, "%s\n", parsed.error.c_str());
      return quill::kExitUsage;
    case quill::Command::Run:
      break;
  }

  std::unique_ptr<quill::TextCodec> codec;
  try {
    codec = CodecFor(parsed.options.text);
  } catch (const std::exception& e) {
    std::fprintf(stderr, "quill: %s\n", e.what());
    return quill::kExitUsage;
  }
  FileOutput out(stdout), err(stderr);
  quill::Session session(parsed.options, *codec, out, err);
  std::vector<std::string> files = parsed.options.files;
  if (files.empty()) files.emplace_back("-");
  std::string chunk(1 << 16, '\0');
  for (const std::string& name : files) {
    const bool is_stdin = name == "-";
    std::FILE* file = is_stdin ? stdin : std::fopen(name.c_str(), "rb");
    if (!file) {
      const int error = errno;
      session.Flush();
      std::fprintf(stderr, "quill: %s: %s\n", name.c_str(), std::strerror(error));
      return quill::kExitUsage;
    }
    session.Begin(name);
    bool go_on = true;
    for (;;) {
      const std::size_t n = std::fread(chunk.data(), 1, chunk.size(), file);
      if (n > 0 && !session.Feed(std::string_view(chunk.data(), n))) {
        go_on = false;
        break;
      }
      if (n < chunk.size()) break;
    }
    const bool read_failed = go_on && std::ferror(file);
    const int read_error = errno;
    if (go_on && !read_failed) go_on = session.End();
    if (!is_stdin) std::fclose(file);
    if (read_failed) {
      session.Flush();
      std::fprintf(stderr, "quill: %s: %s\n", name.c_str(), std::strerror(read_error));
      return quill::kExitUsage;
    }
    if (!go_on) break;
  }
  if (!session.Flush() || session.OutputFailed()) {
    std::fprintf(stderr, "quill: cannot write the output\n");
    return quill::kExitUsage;
  }
  return session.AnyFailed() ? quill::kExitConversionFailed : quill::kExitOk;
}
