// Every text quill writes besides the converted lines: the usage, the version, the usage errors,
// and the messages of a line that fails, worded as the window's error box words them.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "Conversion.h"
#include "TextCodec.h"

namespace quill {

extern const char kUsage[];
extern const char kVersion[];

// Usage errors: one line each, without the line ending.
std::string NoCommandError();
std::string TakesNoArgumentsError(std::string_view option);
std::string UnknownCommandError(std::string_view command);
std::string NeedsSystemError(std::string_view option);
std::string UnknownSystemError(std::string_view name);
std::string TextChoicesExcludeError();
std::string UnknownOptionError(std::string_view option);

// quill's own one-line messages on standard error, with their line endings.
std::string FileError(std::string_view name, int error_number);
std::string OutputError();
// An input that is the very file standard output writes to: converting it would feed the
// output back in.
std::string InputIsOutputError(std::string_view name);
// Memory ran out in line `line` of the input `name`.
std::string OutOfMemoryError(std::string_view name, std::size_t line);

// `text` with every control byte (0x00-0x1F, 0x7F) written as an escape, \t, \n, \r or \xHH,
// so that a message shows the bytes of the input it names and never acts on the terminal. No
// byte of a multi-byte character in UTF-8 or code page 932 is a control byte.
std::string Printable(std::string_view text);

// The messages of a failing line, as code page 932 text -------------------------------------

// The code system as the messages name it.
const char* SystemName(convert::ListSystem system);

// "'c' (U+XXXX) は<where>にない文字です": a character that has no code there. `shown` is the
// character in code page 932, or empty when it has none.
std::string NoCodeMessage(std::string_view shown, long code_point, std::string_view where);

// "0xHHHH は<encoding>の文字ではありません": bytes that are no character of that encoding.
std::string NotTextMessage(std::string_view bytes, std::string_view encoding);

// "0x0A は1行に書けない文字です": a decoded line break (0x0A or 0x0D), which would split the line.
std::string LineBreakMessage(char line_break);

// A code page 932 message as the error box shows it (its full stop), in the output encoding of
// `codec`. Bytes of the input that the message names and that are no text of that encoding are
// written as \xHH.
std::string BoxText(codepage::TextCodec& codec, std::string message);

}  // namespace quill
