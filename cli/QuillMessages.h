// quill's own texts: the usage, the version, the usage errors and the messages of the run (files,
// the output, memory). The messages of a line that fails are the line layer's (lines/Messages.h).
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "Messages.h"  // lines: Printable

namespace quill {

extern const char kUsage[];
extern const char kVersion[];

// A file name, an argument or a value of the environment as quill's messages show it
// (lines::Printable): read as UTF-8 on Linux, where a name is the file system's bytes and the
// terminal reads UTF-8, and as the ANSI code page's bytes on Windows, where the C runtime gives
// the arguments in that code page.
std::string PrintableName(std::string_view name);

// Usage errors: one line each, without the line ending. Each names what the user gave through
// PrintableName.
std::string NoCommandError();
std::string TakesNoArgumentsError(std::string_view option);
std::string UnknownCommandError(std::string_view command);
std::string NeedsSystemError(std::string_view option);
std::string UnknownSystemError(std::string_view name);
std::string TextChoicesExcludeError();
std::string UnknownOptionError(std::string_view option);
// --form without a value, or with one that the command has not (`decode`: list, dump, auto;
// else encode's list, hex, c, escape, url).
std::string NeedsFormError(std::string_view option, bool decode);
std::string UnknownFormError(std::string_view name, bool decode);
// QUILLAMOR_KERNEL names `name`, which this processor has no kernel of.
std::string NoSuchKernelError(std::string_view name);

// quill's own one-line messages on standard error, with their line endings.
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
