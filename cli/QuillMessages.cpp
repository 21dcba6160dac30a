/*
 * Builds quill's own messages: the usage and version texts, three tables of message templates
 * (English, Japanese, Chinese) keyed by RunText, and the functions that pick a language and turn a
 * template into a finished line. SetVoice stores a Voice, a language and a codec, in one file-wide
 * variable that Spoken, Say and UsageError read, so messages built before it is called use the
 * default-initialized Voice. A template is converted into the voice's encoding first, falling back
 * to the English template where that fails, and only then are its {placeholders} filled. Names
 * typed by the user go through PrintableName before they are filled in.
 */
#include "QuillMessages.h"

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "AnsiString.h"
#include "ErrorText.h"
#include "Version.h"

namespace quill {

// Held only in English: none of the language tables below carries this text.
const char kUsage[] =
    "usage: quill decode [-f sjis|jis|fanuc] [--form list|dump|auto] [--swap] [--verbose] [-k]\n"
    "                    [--cp932|--utf8] [FILE...]\n"
    "       quill encode [-t sjis|jis|fanuc] [--form list|hex|c|escape|url] [--swap] [-k] [-j]\n"
    "                    [--cp932|--utf8] [FILE...]\n"
    "       quill show [--tsv] [--columns LIST] [--cp932|--utf8] [TEXT...]\n"
    "       quill show -f KIND [--tsv] [--columns LIST] [--cp932|--utf8] [CODE...]\n"
    "       quill -h | --help | --version\n"
    "\n"
    "decode  each line a code list (Shift-JIS codes by default), each output line its text;\n"
    "        or a hexadecimal dump of bytes (xxd, hexdump -C, od, C arrays, \\x and % escapes)\n"
    "encode  each line a text, each output line its code list (Shift-JIS codes by default)\n"
    "show    each character of the texts (or of the codes) a line: its Unicode code point,\n"
    "        Shift-JIS, JIS and FANUC codes, row-cell, kind, EUC-JP, UTF-8 and UTF-16 bytes,\n"
    "        Unicode name, a kanji's strokes, radical, meaning and readings, twin codes, and the\n"
    "        Japanese form of a character that has no code\n"
    "\n"
    "  -f, --from SYSTEM   the code system of the lists to decode: sjis, jis or fanuc;\n"
    "                      for show the kind of the codes: these, or kuten (16-01),\n"
    "                      unicode (U+6F22), euc (A4A2) or utf8 (E38182)\n"
    "  -t, --to SYSTEM     the code system of the lists to write: sjis, jis or fanuc\n"
    "      --form FORM     decode: list (each line a code list, read as the window reads it),\n"
    "                      dump (the whole input one dump of bytes) or auto (a dump where the\n"
    "                      first line that is not blank is plainly one, else lists; the default);\n"
    "                      encode: list (the default), hex (one run of pairs), c (0x82, 0xA0),\n"
    "                      escape (\\x82\\xA0) or url (%82%A0)\n"
    "      --swap          the two bytes of every 16-bit word of a dump swapped (PLC registers)\n"
    "      --verbose       decode: tell on standard error whether each input is read as a dump\n"
    "  -k, --keep-going    convert every line; a failing line gives an empty line\n"
    "  -j, --japanese-forms\n"
    "                      encode each character that has no code as its Japanese form\n"
    "                      (a Chinese or JIS X 0213 character as the one with a code), each\n"
    "                      such character listed on standard error\n"
    "      --tsv           show tab-separated fields, without the alignment\n"
    "      --columns LIST  show only these columns, in this order, between commas: char,\n"
    "                      unicode, sjis, jis, fanuc, kuten, kind, euc, utf8, utf16,\n"
    "                      strokes, radical, name, meaning, reading, notes\n"
    "      --cp932         text in and out is code page 932 bytes\n"
    "      --utf8          text in and out is UTF-8\n"
    "\n"
    "With no FILE, or FILE -, the lines come from standard input, as do show's texts or codes\n"
    "when none is given. Text is UTF-8 by default on Linux and in the console's code page on\n"
    "Windows. Errors go to standard error as FILE:LINE:COLUMN: TOKEN: message; show lists a\n"
    "character or code that has none as a line with the reason. Exit status 0 when every line\n"
    "converted, 1 when one failed, 2 for a usage error, a file that cannot be read, an input\n"
    "that is the output (or standard error) itself, an output that cannot be written, or\n"
    "memory that runs out.\n";

// String-literal concatenation, so QUILLAMOR_VERSION_TEXT has to expand to a string literal for
// this to compile.
const char kVersion[] = "quill (Quillamor) " QUILLAMOR_VERSION_TEXT "\n";

// The templates are UTF-8, as Spoken takes them; {option}, {name} and {message} are replaced by
// lines::Fill. The English entries are plain ASCII, so the English fallback never needs
// converting.
constexpr lines::Entry<RunText> kEnglish[] = {
    {RunText::Usage, "{message} (quill --help shows the usage)"},
    {RunText::NoCommand, "no command"},
    {RunText::TakesNoArguments, "{option} takes no arguments"},
    {RunText::UnknownCommand, "unknown command '{name}'"},
    {RunText::NeedsSystem, "{option} needs sjis, jis or fanuc"},
    {RunText::UnknownSystem, "unknown code system '{name}' (sjis, jis or fanuc)"},
    {RunText::NeedsKind, "{option} needs sjis, jis, fanuc, kuten, unicode, euc or utf8"},
    {RunText::UnknownKind, "unknown kind of code '{name}' (sjis, jis, fanuc, kuten, unicode, euc or utf8)"},
    {RunText::NeedsColumns, "{option} needs a list of columns"},
    {RunText::UnknownColumn,
     "unknown column '{name}' (char, unicode, sjis, jis, fanuc, kuten, kind, euc, utf8, utf16, strokes, radical, name, "
     "meaning, reading, notes)"},
    {RunText::NeedsReadForm, "{option} needs list, dump or auto"},
    {RunText::NeedsWriteForm, "{option} needs list, hex, c, escape or url"},
    {RunText::UnknownReadForm, "unknown form '{name}' (list, dump or auto)"},
    {RunText::UnknownWriteForm, "unknown form '{name}' (list, hex, c, escape or url)"},
    {RunText::ReadAsDump, "{name}: read as a dump (--form dump)"},
    {RunText::ReadAsList, "{name}: read as code lists (--form list)"},
    {RunText::TextChoicesExclude, "--cp932 and --utf8 exclude each other"},
    {RunText::UnknownOption, "unknown option '{name}'"},
    {RunText::NoSuchKernel, "QUILLAMOR_KERNEL={name}: no such kernel on this processor"},
    {RunText::OutputError, "cannot write the output"},
    {RunText::InputIsOutput, "{name}: input file is output file"},
};

// The same ids as kEnglish, at the same positions; a template whose characters the voice's
// encoding lacks is replaced by its English one, message by message, while the others stay
// Japanese.
constexpr lines::Entry<RunText> kJapanese[] = {
    {RunText::Usage, "{message} (quill --help で使い方を表示します)"},
    {RunText::NoCommand, "コマンドがありません"},
    {RunText::TakesNoArguments, "{option} は引数を取りません"},
    {RunText::UnknownCommand, "'{name}' というコマンドはありません"},
    {RunText::NeedsSystem, "{option} には sjis、jis、fanuc のどれかが要ります"},
    {RunText::UnknownSystem, "'{name}' というコード体系はありません (sjis、jis、fanuc)"},
    {RunText::NeedsKind, "{option} には sjis、jis、fanuc、kuten、unicode、euc、utf8 のどれかが要ります"},
    {RunText::UnknownKind, "'{name}' というコードの種類はありません (sjis、jis、fanuc、kuten、unicode、euc、utf8)"},
    {RunText::NeedsColumns, "{option} には列の一覧が要ります"},
    {RunText::UnknownColumn,
     "'{name}' という列はありません (char、unicode、sjis、jis、fanuc、kuten、kind、euc、utf8、utf16、strokes、radical、"
     "name、meaning、reading、notes)"},
    {RunText::NeedsReadForm, "{option} には list、dump、auto のどれかが要ります"},
    {RunText::NeedsWriteForm, "{option} には list、hex、c、escape、url のどれかが要ります"},
    {RunText::UnknownReadForm, "'{name}' という形はありません (list、dump、auto)"},
    {RunText::UnknownWriteForm, "'{name}' という形はありません (list、hex、c、escape、url)"},
    {RunText::ReadAsDump, "{name}: ダンプとして読みます (--form dump)"},
    {RunText::ReadAsList, "{name}: コードリストとして読みます (--form list)"},
    {RunText::TextChoicesExclude, "--cp932 と --utf8 は同時に指定できません"},
    {RunText::UnknownOption, "'{name}' というオプションはありません"},
    {RunText::NoSuchKernel, "QUILLAMOR_KERNEL={name}: このプロセッサにはそのカーネルがありません"},
    {RunText::OutputError, "出力を書き込めません"},
    {RunText::InputIsOutput, "{name}: 入力ファイルが出力ファイルそのものです"},
};

// Fallback works per message here too: in an encoding without some of these characters, the
// messages using them come out in English and the rest in Chinese.
constexpr lines::Entry<RunText> kChinese[] = {
    {RunText::Usage, "{message} (quill --help 显示用法)"},
    {RunText::NoCommand, "没有命令"},
    {RunText::TakesNoArguments, "{option} 不接受参数"},
    {RunText::UnknownCommand, "未知命令 '{name}'"},
    {RunText::NeedsSystem, "{option} 需要 sjis、jis 或 fanuc"},
    {RunText::UnknownSystem, "未知编码系统 '{name}' (sjis、jis 或 fanuc)"},
    {RunText::NeedsKind, "{option} 需要 sjis、jis、fanuc、kuten、unicode、euc 或 utf8"},
    {RunText::UnknownKind, "未知编码种类 '{name}' (sjis、jis、fanuc、kuten、unicode、euc 或 utf8)"},
    {RunText::NeedsColumns, "{option} 需要列的列表"},
    {RunText::UnknownColumn,
     "未知列 '{name}' (char、unicode、sjis、jis、fanuc、kuten、kind、euc、utf8、utf16、strokes、radical、name、"
     "meaning、reading、notes)"},
    {RunText::NeedsReadForm, "{option} 需要 list、dump 或 auto"},
    {RunText::NeedsWriteForm, "{option} 需要 list、hex、c、escape 或 url"},
    {RunText::UnknownReadForm, "未知格式 '{name}' (list、dump 或 auto)"},
    {RunText::UnknownWriteForm, "未知格式 '{name}' (list、hex、c、escape 或 url)"},
    {RunText::ReadAsDump, "{name}: 按转储读取 (--form dump)"},
    {RunText::ReadAsList, "{name}: 按代码列表读取 (--form list)"},
    {RunText::TextChoicesExclude, "--cp932 和 --utf8 不能同时使用"},
    {RunText::UnknownOption, "未知选项 '{name}'"},
    {RunText::NoSuchKernel, "QUILLAMOR_KERNEL={name}: 此处理器上没有该内核"},
    {RunText::OutputError, "无法写入输出"},
    {RunText::InputIsOutput, "{name}: 输入文件就是输出文件"},
};

// TextOf indexes each table by the id's numeric value, so every table needs one entry at each id's
// position; this check runs at compile time over all three tables.
static_assert(lines::CoversEveryId(kEnglish) && lines::CoversEveryId(kJapanese) && lines::CoversEveryId(kChinese),
              "every language's table holds every message, in the order of RunText");

namespace {

// The state shared by every message function below; SetVoice is the only writer in this file.
Voice voice;

// Any Language value the switch does not list also falls through to the English table.
const lines::Entry<RunText>* TableOf(Language language) {
  switch (language) {
    case Language::Japanese: return kJapanese;
    case Language::Chinese: return kChinese;
    case Language::English: break;
  }
  return kEnglish;
}

// The template `utf8` of `id` in the voice's encoding, or the English one where that encoding
// lacks a character of it. `utf8` is given so that Usage can wrap another text first.
std::string Spoken(std::string_view utf8, std::string_view english) {
  // On failure `out` is dropped and the English template is returned unconverted, which works
  // because it is ASCII.
  std::string out;
  if (lines::InEncoding(utf8, voice.codec, out)) return out;
  return std::string(english);
}

// The message `id` in the voice, its values filled in after the template was converted, so that
// a name keeps its bytes.
std::string Say(RunText id, std::initializer_list<std::pair<std::string_view, std::string_view>> values) {
  // Example: Say(RunText::InputIsOutput, {{"name", "a.txt"}}) in English gives "a.txt: input file
  // is output file", with no "quill: " and no newline; the callers add those.
  return lines::Fill(Spoken(TextOf(voice.language, id), TextOf(Language::English, id)), values);
}

// A usage error: "quill: ", the message `id` and the pointer to the usage, in one language.
std::string UsageError(RunText id, std::initializer_list<std::pair<std::string_view, std::string_view>> values) {
  // Builds the whole template in one language: the Usage template with its {message} replaced by
  // the id's template, e.g. English NoCommand gives "no command (quill --help shows the usage)".
  // The id's own placeholders survive for the Fill below.
  const auto wrapped = [id](Language language) {
    return lines::Fill(TextOf(language, RunText::Usage), {{"message", TextOf(language, id)}});
  };
  // Both languages are wrapped before the fallback, so a failed conversion yields the whole line
  // in English and never mixes languages. Unlike the file and output errors, the result has no
  // trailing newline.
  return "quill: " + lines::Fill(Spoken(wrapped(voice.language), wrapped(Language::English)), values);
}

}  // namespace

// Takes the first of LC_ALL, LC_MESSAGES and LANG that is neither null nor empty; an empty
// variable is skipped rather than meaning the C locale.
Language LanguageOfLocale(const char* lc_all, const char* lc_messages, const char* lang) {
  const char* locale = nullptr;
  for (const char* value : {lc_all, lc_messages, lang}) {
    if (value && *value) {
      locale = value;
      break;
    }
  }
  if (!locale) return Language::English;
  // language[_territory][.codeset][@modifier]; a script stands where the territory does
  // (zh_Hans, zh-Hans).
  std::string_view name(locale);
  // Cuts the codeset and modifier: "ja_JP.UTF-8" becomes "ja_JP", "zh_CN@x" becomes "zh_CN".
  name = name.substr(0, name.find_first_of(".@"));
  // Example: "zh-Hans-CN" gives language "zh" and rest "Hans-CN", whose first part "Hans" chooses
  // Chinese; "zh_TW", "zh" alone, "C" and "POSIX" all end as English.
  const std::size_t cut = name.find_first_of("_-");
  const std::string_view language = name.substr(0, cut);
  const std::string_view rest = cut == std::string_view::npos ? std::string_view() : name.substr(cut + 1);
  if (language == "ja") return Language::Japanese;
  if (language == "zh") {
    const std::string_view first = rest.substr(0, rest.find_first_of("_-"));
    if (first == "CN" || first == "SG" || first == "Hans") return Language::Chinese;
  }
  return Language::English;
}

Language LanguageOfLangId(unsigned lang_id) {
  // A Windows language id holds the primary language in its low 10 bits and the sublanguage above
  // them. Example: 0x0411 gives primary 0x11, Japanese; 0x0804 gives primary 0x04, sub 0x02,
  // Chinese; 0x0404 has sub 0x01 and gives English. These constants shadow the tables of the same
  // names within this function.
  const unsigned primary = lang_id & 0x3FF, sub = lang_id >> 10;
  constexpr unsigned kJapanese = 0x11, kChinese = 0x04;
  // SUBLANG_CHINESE_SIMPLIFIED (the PRC), SUBLANG_CHINESE_SINGAPORE, and zh-Hans (0x0004).
  if (primary == kJapanese) return Language::Japanese;
  if (primary == kChinese && (sub == 0x02 || sub == 0x04 || sub == 0x00)) return Language::Chinese;
  return Language::English;
}

// Messages built after this call use the new language and codec; nothing already built is changed.
void SetVoice(const Voice& v) { voice = v; }

// No bounds check: the index is valid only because every table covers every id, which the
// static_assert above verifies.
std::string_view TextOf(Language language, RunText id) { return TableOf(language)[static_cast<std::size_t>(id)].text; }

// The form depends on the platform: lines::Printable's default form on Windows, its UTF-8 form
// elsewhere.
std::string PrintableName(std::string_view name) {
#ifdef _WIN32
  return lines::Printable(name);
#else
  return lines::Printable(name, lines::TextForm::Utf8);
#endif
}

// Each usage error passes the user's text through PrintableName before it is filled in, and
// returns a line without a trailing newline.
std::string NoCommandError() { return UsageError(RunText::NoCommand, {}); }
std::string TakesNoArgumentsError(std::string_view option) {
  return UsageError(RunText::TakesNoArguments, {{"option", PrintableName(option)}});
}
std::string UnknownCommandError(std::string_view command) {
  return UsageError(RunText::UnknownCommand, {{"name", PrintableName(command)}});
}
std::string NeedsSystemError(std::string_view option) {
  return UsageError(RunText::NeedsSystem, {{"option", PrintableName(option)}});
}
std::string UnknownSystemError(std::string_view name) {
  return UsageError(RunText::UnknownSystem, {{"name", PrintableName(name)}});
}
std::string TextChoicesExcludeError() { return UsageError(RunText::TextChoicesExclude, {}); }
std::string UnknownOptionError(std::string_view option) {
  return UsageError(RunText::UnknownOption, {{"name", PrintableName(option)}});
}
std::string NeedsKindError(std::string_view option) {
  return UsageError(RunText::NeedsKind, {{"option", PrintableName(option)}});
}
std::string UnknownKindError(std::string_view name) {
  return UsageError(RunText::UnknownKind, {{"name", PrintableName(name)}});
}
std::string NeedsColumnsError(std::string_view option) {
  return UsageError(RunText::NeedsColumns, {{"option", PrintableName(option)}});
}
std::string UnknownColumnError(std::string_view name) {
  return UsageError(RunText::UnknownColumn, {{"name", PrintableName(name)}});
}
// `decode` chooses the read forms' message (list, dump, auto), otherwise the write forms' (list,
// hex, c, escape, url).
std::string NeedsFormError(std::string_view option, bool decode) {
  return UsageError(decode ? RunText::NeedsReadForm : RunText::NeedsWriteForm, {{"option", PrintableName(option)}});
}
std::string UnknownFormError(std::string_view name, bool decode) {
  return UsageError(decode ? RunText::UnknownReadForm : RunText::UnknownWriteForm, {{"name", PrintableName(name)}});
}
// A full line, "quill: " in front and a newline at the end, unlike the usage errors.
std::string FormReadNote(std::string_view name, bool dump) {
  return "quill: " + Say(dump ? RunText::ReadAsDump : RunText::ReadAsList, {{"name", PrintableName(name)}}) + "\n";
}
std::string NoSuchKernelError(std::string_view name) {
  return "quill: " + Say(RunText::NoSuchKernel, {{"name", PrintableName(name)}});
}

// Built without Say, so only strerror's text, as the C library gives it, varies; nothing here is
// translated or converted into the voice's encoding.
std::string FileError(std::string_view name, int error_number) {
  return "quill: " + PrintableName(name) + ": " + std::strerror(error_number) + "\n";
}
std::string OutputError() { return "quill: " + Say(RunText::OutputError, {}) + "\n"; }
std::string InputIsOutputError(std::string_view name) {
  return "quill: " + Say(RunText::InputIsOutput, {{"name", PrintableName(name)}}) + "\n";
}
// Uses the NAME:LINE: shape of the conversion errors, without a column, followed by ENOMEM's
// strerror text.
std::string OutOfMemoryError(std::string_view name, std::size_t line) {
  return "quill: " + PrintableName(name) + ":" + std::to_string(line) + ": " + std::strerror(ENOMEM) + "\n";
}

}  // namespace quill
