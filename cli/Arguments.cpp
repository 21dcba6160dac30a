/*
 * Parses quill's command line into a Parsed result. ParseArguments takes the command from argv[1]
 * and picks that command's option table. It then walks the remaining arguments: words, "-", empty
 * strings and anything after "--" become files (or show's operands), and each other dash argument
 * goes to ParseOption. ParseOption finds the matching Option through Matches, takes the next
 * argument as its value where needed, and hands it to Apply. Apply fills Options through the Parse
 * helpers, and the first message any step returns ends parsing as Command::UsageError.
 */
#include "Arguments.h"

#include <algorithm>
#include <span>
#include <string_view>

#include "QuillMessages.h"

namespace quill {

namespace {

using convert::ListSystem;

// Each action names the field or fields of Options that its option sets.
enum class Action { System, Codes, Form, KeepGoing, JapaneseForms, Swap, Verbose, Tsv, Columns, Cp932, Utf8 };

// Whether the action takes a value.
bool TakesValue(Action action) {
  return action == Action::System || action == Action::Codes || action == Action::Form || action == Action::Columns;
}

struct Option {
  char short_name;  // 0 for none
  std::string_view long_name;
  Action action;  // System, Codes, Form and Columns take a value
};

// The options of each command.
constexpr Option kDecodeOptions[] = {{'f', "--from", Action::System},
                                     {0, "--form", Action::Form},
                                     {0, "--swap", Action::Swap},
                                     {0, "--verbose", Action::Verbose},
                                     {'k', "--keep-going", Action::KeepGoing},
                                     {0, "--cp932", Action::Cp932},
                                     {0, "--utf8", Action::Utf8}};
constexpr Option kEncodeOptions[] = {{'t', "--to", Action::System},
                                     {0, "--form", Action::Form},
                                     {0, "--swap", Action::Swap},
                                     {'k', "--keep-going", Action::KeepGoing},
                                     {'j', "--japanese-forms", Action::JapaneseForms},
                                     {0, "--cp932", Action::Cp932},
                                     {0, "--utf8", Action::Utf8}};
// In show, -f/--from maps to Codes, not System, so it takes the kinds of ParseAsked rather than
// the three code systems.
constexpr Option kShowOptions[] = {{'f', "--from", Action::Codes},
                                   {0, "--tsv", Action::Tsv},
                                   {0, "--columns", Action::Columns},
                                   {0, "--cp932", Action::Cp932},
                                   {0, "--utf8", Action::Utf8}};

// Exact, case-sensitive spellings only; on no match `system` is left as it was.
bool ParseSystem(std::string_view name, ListSystem& system) {
  constexpr std::pair<std::string_view, ListSystem> kSystems[] = {
      {"sjis", ListSystem::ShiftJis}, {"jis", ListSystem::Jis}, {"fanuc", ListSystem::Fanuc}};
  for (const auto& [spelling, value] : kSystems) {
    if (name == spelling) {
      system = value;
      return true;
    }
  }
  return false;
}

// show's -f: a code system, or a kind of code beyond them.
bool ParseAsked(std::string_view name, Options& options) {
  using lines::AskedKind;
  constexpr std::pair<std::string_view, AskedKind> kKinds[] = {
      {"sjis", AskedKind::ShiftJis}, {"jis", AskedKind::Jis},           {"fanuc", AskedKind::Fanuc},
      {"kuten", AskedKind::RowCell}, {"unicode", AskedKind::CodePoint}, {"euc", AskedKind::EucJp},
      {"utf8", AskedKind::Utf8Bytes}};
  for (const auto& [spelling, value] : kKinds) {
    if (name == spelling) {
      options.asked = value;
      // The Jis and Fanuc kinds also set the code system, so the codes are read in that system;
      // every other kind leaves options.system as it was (ShiftJis unless set).
      if (value == AskedKind::Jis) options.system = ListSystem::Jis;
      if (value == AskedKind::Fanuc) options.system = ListSystem::Fanuc;
      return true;
    }
  }
  return false;
}

// --columns: names of kShowColumnNames between commas, at least one; the error, else empty.
std::string ParseColumns(std::string_view list, Options& options) {
  // Cleared first, so a second --columns replaces the first list instead of adding to it.
  options.columns.clear();
  for (std::size_t start = 0;;) {
    // npos becomes list.size(), so the last name runs to the end: "char,kind" gives "char" (comma
    // at 4), then start 5 and "kind" up to 9, then returns "". An empty name, as in "" or "a,,b",
    // matches no column and is an error; repeated names are kept.
    const std::size_t comma = std::min(list.find(',', start), list.size());
    const std::string_view name = list.substr(start, comma - start);
    std::size_t k = 0;
    while (k < kShowColumns && name != kShowColumnNames[k]) ++k;
    if (k == kShowColumns) return UnknownColumnError(name);
    options.columns.push_back(static_cast<ShowColumn>(k));
    if (comma == list.size()) return "";
    start = comma + 1;
  }
}

// True when `arg` is `option`; for an option with a value, `value` then holds what the argument
// itself gives of it (-fjis, --from=jis), `inline_value` whether it gives one.
bool Matches(const Option& option, std::string_view arg, std::string_view& value, bool& inline_value) {
  value = {};
  inline_value = false;
  if (!TakesValue(option.action)) {
    // An option without a value matches only exactly: "-k" or "--keep-going", never "-kx".
    return arg == option.long_name || (option.short_name && arg.size() == 2 && arg[1] == option.short_name);
  }
  // The caller passes only arguments that start with '-', so arg[1] is the short letter: "-fjis"
  // gives "jis", and a bare "-f" gives an empty value. In both cases inline_value stays false.
  if (option.short_name && arg.size() >= 2 && arg[1] == option.short_name) {
    value = arg.substr(2);
    return true;
  }
  if (arg == option.long_name) return true;
  // "--from=jis" gives "jis" with inline_value true, so "--from=" yields an empty value that the
  // caller reports instead of taking the next argument.
  if (arg.size() > option.long_name.size() && arg.substr(0, option.long_name.size()) == option.long_name &&
      arg[option.long_name.size()] == '=') {
    value = arg.substr(option.long_name.size() + 1);
    inline_value = true;
    return true;
  }
  return false;
}

// The form `name` of decode (list, dump, auto) or encode (list, hex, c, escape, url).
bool ParseForm(std::string_view name, Options& options) {
  // Decode and encode keep their forms in different fields (form and write_form), so the same
  // spelling "list" sets only the field of the current direction.
  if (options.direction == Direction::Decode) {
    constexpr std::pair<std::string_view, lines::HexForm> kForms[] = {
        {"list", lines::HexForm::List}, {"dump", lines::HexForm::Dump}, {"auto", lines::HexForm::Auto}};
    for (const auto& [spelling, value] : kForms) {
      if (name == spelling) {
        options.form = value;
        return true;
      }
    }
    return false;
  }
  constexpr std::pair<std::string_view, lines::WriteForm> kForms[] = {{"list", lines::WriteForm::List},
                                                                      {"hex", lines::WriteForm::Hex},
                                                                      {"c", lines::WriteForm::C},
                                                                      {"escape", lines::WriteForm::Escape},
                                                                      {"url", lines::WriteForm::Url}};
  for (const auto& [spelling, value] : kForms) {
    if (name == spelling) {
      options.write_form = value;
      return true;
    }
  }
  return false;
}

// Applies one option; the error of a usage error, else empty.
std::string Apply(Action action, std::string_view value, Options& options) {
  switch (action) {
    // codes is set before the kind is checked; an unknown kind still ends parsing with its error.
    case Action::Codes: options.codes = true; return ParseAsked(value, options) ? "" : UnknownKindError(value);
    case Action::Columns: return ParseColumns(value, options);
    case Action::System: return ParseSystem(value, options.system) ? "" : UnknownSystemError(value);
    case Action::Form:
      return ParseForm(value, options) ? "" : UnknownFormError(value, options.direction == Direction::Decode);
    case Action::KeepGoing: options.keep_going = true; return "";
    case Action::JapaneseForms: options.japanese_forms = true; return "";
    case Action::Swap: options.swap = true; return "";
    case Action::Verbose: options.verbose = true; return "";
    case Action::Tsv: options.tsv = true; return "";
    case Action::Cp932:
    // Both text choices share the code after the switch.
    case Action::Utf8: break;
  }
  const TextChoice choice = action == Action::Cp932 ? TextChoice::Cp932 : TextChoice::Utf8;
  // Repeating the same choice is accepted; --cp932 together with --utf8, in either order, is an
  // error.
  if (options.text != TextChoice::Default && options.text != choice) return TextChoicesExcludeError();
  options.text = choice;
  return "";
}

// The option at argv[i], with the next argument when it takes that as its value.
std::string ParseOption(std::span<const Option> options_of_command, int argc, const char* const* argv, int& i,
                        Options& options) {
  const std::string_view arg = argv[i];
  // Options are tried in table order, and the first that matches is applied.
  for (const Option& option : options_of_command) {
    std::string_view value;
    bool inline_value;
    if (!Matches(option, arg, value, inline_value)) continue;
    // An empty value means either a bare option, whose value is the next argument, or "--from="
    // with nothing after it; the latter, or a bare option at the end of argv, is a usage error
    // worded for that option's kind of value.
    if (TakesValue(option.action) && value.empty()) {
      if (option.action == Action::Columns && (inline_value || i + 1 >= argc)) return NeedsColumnsError(arg);
      if (option.action == Action::Codes && (inline_value || i + 1 >= argc)) return NeedsKindError(arg);
      if (inline_value || i + 1 >= argc) {
        return option.action == Action::Form ? NeedsFormError(arg, options.direction == Direction::Decode)
                                             : NeedsSystemError(arg);
      }
      // Advancing i makes the caller's loop skip the consumed value, which is taken even when it
      // starts with '-'.
      value = argv[++i];
    }
    return Apply(option.action, value, options);
  }
  return UnknownOptionError(arg);
}

// Only the command and the message matter for a usage error; the options are left at their
// defaults.
Parsed Failed(std::string error) {
  Parsed parsed;
  parsed.command = Command::UsageError;
  parsed.error = std::move(error);
  return parsed;
}

}  // namespace

Parsed ParseArguments(int argc, const char* const* argv) {
  if (argc < 2) return Failed(NoCommandError());
  const std::string_view command = argv[1];
  // Help and version stand alone: any argument after them is an error.
  if (command == "--help" || command == "-h" || command == "--version") {
    if (argc != 2) return Failed(TakesNoArgumentsError(command == "--version" ? "--version" : "--help"));
    Parsed parsed;
    parsed.command = command == "--version" ? Command::Version : Command::Help;
    return parsed;
  }
  Parsed parsed;
  Options& options = parsed.options;
  if (command != "decode" && command != "encode" && command != "show") return Failed(UnknownCommandError(command));
  const bool show = command == "show";
  // show is not encode, so it runs with the Decode direction; its options come from kShowOptions
  // alone.
  options.direction = command == "encode" ? Direction::Encode : Direction::Decode;
  const std::span<const Option> options_of_command = show ? std::span<const Option>(kShowOptions)
                                                     : options.direction == Direction::Decode
                                                         ? std::span<const Option>(kDecodeOptions)
                                                         : std::span<const Option>(kEncodeOptions);
  bool options_end = false;
  for (int i = 2; i < argc; ++i) {
    const std::string_view arg = argv[i];
    // "-" and the empty string are operands, not options, and after "--" every argument is one;
    // show collects them as texts or codes, and the other commands as files.
    if (options_end || arg == "-" || arg.empty() || arg[0] != '-') {
      (show ? options.operands : options.files).emplace_back(arg);
    } else if (arg == "--") {
      options_end = true;
    } else if (std::string error = ParseOption(options_of_command, argc, argv, i, options); !error.empty()) {
      return Failed(std::move(error));
    }
  }
  // Reached only when every option applied without error.
  parsed.command = show ? Command::Show : Command::Run;
  return parsed;
}

}  // namespace quill
