// quill's own texts: the usage, the version, the usage errors and the messages of the run (files,
// the output, memory). The messages of a line that fails are the line layer's (lines/Messages.h).
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "Messages.h"  // lines: Printable, Language, the tables

namespace quill {

using lines::Language;

// The language of the messages by the locale, as gettext reads it: the first of LC_ALL,
// LC_MESSAGES and LANG that is set and not empty (null: unset). Japanese for "ja" with any
// territory, encoding or modifier ("ja", "ja_JP.UTF-8"); Simplified Chinese for "zh_CN",
// "zh_SG" and the script "zh_Hans"; English for every other locale (zh_TW and zh_HK included),
// and where none is set.
Language LanguageOfLocale(const char* lc_all, const char* lc_messages, const char* lang);
// The language of the messages by a Windows language identifier (GetUserDefaultUILanguage):
// primary language Japanese, Japanese; Chinese in the PRC or Singapore, or Simplified Chinese
// without a country, Chinese; every other, English.
Language LanguageOfLangId(unsigned lang_id);

// What quill's own messages are written in: their language, and the encoding of the codec
// (null: UTF-8). A message whose text that encoding lacks is written in English. Set once at the
// start, before any message; English in UTF-8 until then.
struct Voice {
  Language language = Language::English;
  codepage::TextCodec* codec = nullptr;
};
void SetVoice(const Voice& voice);

// The texts of quill's own messages, one table a language. The values: {message} the usage
// error that Usage wraps, {option} an option as given, {name} a name quill was given.
enum class RunText {
  Usage,
  NoCommand,
  TakesNoArguments,
  UnknownCommand,
  NeedsSystem,
  UnknownSystem,
  NeedsKind,
  UnknownKind,
  NeedsColumns,
  UnknownColumn,
  NeedsReadForm,
  NeedsWriteForm,
  UnknownReadForm,
  UnknownWriteForm,
  ReadAsDump,
  ReadAsList,
  TextChoicesExclude,
  UnknownOption,
  NoSuchKernel,
  OutputError,
  InputIsOutput,
  kCount
};
// The template of `id` in `language` (UTF-8).
std::string_view TextOf(Language language, RunText id);

extern const char kUsage[];
extern const char kVersion[];

// A file name, an argument or a value of the environment as quill's messages show it
// (lines::Printable): read as UTF-8 on Linux, where a name is the file system's bytes and the
// terminal reads UTF-8, and as the ANSI code page's bytes on Windows, where the C runtime gives
// the arguments in that code page.
std::string PrintableName(std::string_view name);

// Usage errors: one line each, without the line ending, in the voice's language. Each names what
// the user gave through PrintableName.
std::string NoCommandError();
std::string TakesNoArgumentsError(std::string_view option);
std::string UnknownCommandError(std::string_view command);
std::string NeedsSystemError(std::string_view option);
std::string UnknownSystemError(std::string_view name);
std::string TextChoicesExcludeError();
// show's -f without a kind, or with one it does not know.
std::string NeedsKindError(std::string_view option);
std::string UnknownKindError(std::string_view name);
// show's --columns without a list, or with a name it does not know.
std::string NeedsColumnsError(std::string_view option);
std::string UnknownColumnError(std::string_view name);
std::string UnknownOptionError(std::string_view option);
// --form without a value, or with one that the command has not (`decode`: list, dump, auto;
// else encode's list, hex, c, escape, url).
std::string NeedsFormError(std::string_view option, bool decode);
std::string UnknownFormError(std::string_view name, bool decode);
// QUILLAMOR_KERNEL names `name`, which this processor has no kernel of.
std::string NoSuchKernelError(std::string_view name);

// quill's own one-line messages on standard error, with their line endings. A reason of the
// system (an errno) is the C library's own text.
std::string FileError(std::string_view name, int error_number);
std::string OutputError();
// An input that is the very file standard output writes to: converting it would feed the
// output back in.
std::string InputIsOutputError(std::string_view name);
// decode: how the input `name` is read, "quill: NAME: read as a dump (--form dump)" or "... as
// code lists (--form list)", with its line ending.
std::string FormReadNote(std::string_view name, bool dump);
// Memory ran out in line `line` of the input `name`.
std::string OutOfMemoryError(std::string_view name, std::size_t line);

}  // namespace quill
