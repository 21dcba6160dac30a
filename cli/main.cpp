// quill's entry: arguments, the inputs one after another, standard output and error.
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <memory>
#include <new>

#ifndef _WIN32
#include <sched.h>

#include <algorithm>
#include <thread>
#endif

#ifdef _WIN32
#include <fcntl.h>
#include <io.h>
#include <windows.h>
#endif

#include "Quill.h"
#include "Show.h"
#include "fast/Kernels.h"

namespace {

std::unique_ptr<codepage::TextCodec> CodecFor(quill::TextChoice choice) {
  switch (choice) {
    case quill::TextChoice::Cp932: return codepage::MakeCp932Codec();
    case quill::TextChoice::Utf8: return codepage::MakeUtf8Codec();
    case quill::TextChoice::Default: break;
  }
  return codepage::MakeDefaultCodec();
}

#ifndef _WIN32
// The threads that read a large file besides the stream's own, at most: with more, the copying
// of the file out of the system's cache sets the pace more than the conversion does, and each
// thread's pieces take another 2 MB or so of memory.
constexpr unsigned kMostThreads = 3;

// The processors this process may run on.
unsigned Processors() {
  cpu_set_t set;
  if (sched_getaffinity(0, sizeof(set), &set) == 0 && CPU_COUNT(&set) > 0)
    return static_cast<unsigned>(CPU_COUNT(&set));
  return std::max(std::thread::hardware_concurrency(), 1u);
}
#endif

// The language of the messages: the user interface's on Windows, the locale's elsewhere.
quill::Language UserLanguage() {
#ifdef _WIN32
  return quill::LanguageOfLangId(GetUserDefaultUILanguage());
#else
  return quill::LanguageOfLocale(std::getenv("LC_ALL"), std::getenv("LC_MESSAGES"), std::getenv("LANG"));
#endif
}

}  // namespace

// No exception leaves main: one that Run does not handle itself ends quill with a message and
// the exit status of a usage error.
int main(int argc, char** argv) try {
#ifdef _WIN32
  // Bytes in and out as they are: the line endings are quill's own.
  _setmode(_fileno(stdin), _O_BINARY);
  _setmode(_fileno(stdout), _O_BINARY);
  _setmode(_fileno(stderr), _O_BINARY);
#endif
  // The usage errors are written as the default text is, the rest as the run's text.
  const quill::Language language = UserLanguage();
  const std::unique_ptr<codepage::TextCodec> default_codec = codepage::MakeDefaultCodec();
  quill::SetVoice({language, default_codec.get()});
  const quill::Parsed parsed = quill::ParseArguments(argc, argv);
  switch (parsed.command) {
    case quill::Command::Help:
      std::fputs(quill::kUsage, stdout);
      return std::fflush(stdout) == 0 ? quill::kExitOk : quill::kExitUsage;
    case quill::Command::Version:
      std::fputs(quill::kVersion, stdout);
      return std::fflush(stdout) == 0 ? quill::kExitOk : quill::kExitUsage;
    case quill::Command::UsageError: std::fprintf(stderr, "%s\n", parsed.error.c_str()); return quill::kExitUsage;
    case quill::Command::Run:
    case quill::Command::Show: break;
  }

  quill::Options options = parsed.options;
  options.language = language;
  // QUILLAMOR_KERNEL set to nothing is as good as unset.
  if (const char* name = std::getenv("QUILLAMOR_KERNEL"); name && *name && !convert::UseKernelNamed(name)) {
    std::fprintf(stderr, "%s\n", quill::NoSuchKernelError(name).c_str());
    return quill::kExitUsage;
  }
  std::unique_ptr<codepage::TextCodec> codec;
  try {
    codec = CodecFor(options.text);
  } catch (const std::exception& e) {
    std::fprintf(stderr, "quill: %s\n", e.what());
    return quill::kExitUsage;
  }
  quill::SetVoice({language, codec.get()});
  if (parsed.command == quill::Command::Show) return quill::ShowMain(options, *codec, argc, argv);
  // quill writes whole lines in large pieces of its own: through the C stream's buffer, each
  // would take two system calls instead of one.
  std::setvbuf(stdout, nullptr, _IONBF, 0);
  quill::FileOutput out(stdout), err(stderr);
  // More threads where there are more processors to run them.
  quill::Reading reading;
#ifndef _WIN32
  const unsigned processors = Processors();
  reading.ahead = processors > 1;
  reading.threads = std::min(processors - 1, kMostThreads);
#endif
  return quill::Run(options, *codec, stdin, out, err, reading);
} catch (const std::bad_alloc&) {
  std::fprintf(stderr, "quill: %s\n", std::strerror(ENOMEM));
  return quill::kExitUsage;
} catch (const std::exception& e) {
  std::fprintf(stderr, "quill: %s\n", e.what());
  return quill::kExitUsage;
}
