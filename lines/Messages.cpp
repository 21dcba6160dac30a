/*
 * Builds the stream's error messages and notes. A Message holds a LineText id with its text, code
 * and place values; Render chooses a language's template and fills its placeholders with Fill. It
 * writes the result in code page 932 where the template converts to it, as UTF-8 where the codec
 * writes UTF-8, and in English otherwise. Cp932Texts converts every template once and records
 * which ones converted. InOutput carries code page 932 text into the output codec's encoding, and
 * the fixed *Message helpers build Japanese code page 932 or English texts directly.
 */
#include "Messages.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <memory>

#include "AnsiString.h"
#include "CharacterFacts.h"
#include "Cp932Bytes.h"
#include "ErrorText.h"
#include "Utf8.h"

namespace lines {

using convert::ListSystem;

namespace {
// A code point in UTF-8.
std::string Utf8Of(char32_t c) {
  std::string out;
  if (c < 0x80) {
    out += static_cast<char>(c);
  } else if (c < 0x800) {
    out += static_cast<char>(0xC0 | c >> 6);
  } else if (c < 0x10000) {
    out += static_cast<char>(0xE0 | c >> 12);
    out += static_cast<char>(0x80 | (c >> 6 & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | c >> 18);
    out += static_cast<char>(0x80 | (c >> 12 & 0x3F));
    out += static_cast<char>(0x80 | (c >> 6 & 0x3F));
  }
  if (c >= 0x80) out += static_cast<char>(0x80 | (c & 0x3F));
  return out;
}
}  // namespace

// The text goes between single quotes as it is; quotes inside it are not escaped.
std::string Quoted(std::string_view text) {
  std::string quoted;
  quoted.reserve(text.size() + 2);
  quoted.append(1, '\'').append(text).append(1, '\'');
  return quoted;
}

// Makes text showable on one line: printable ASCII stays, tab, LF and CR become \t, \n and \r, and
// other control bytes and 0x7F become \xHH. In any form but Utf8, bytes from 0x80 on are kept as
// they are.
std::string Printable(std::string_view text, TextForm form) {
  std::string out;
  out.reserve(text.size());
  const auto escape = [&out](std::string_view bytes) {
    for (const char c : bytes) {
      char escaped[8];
      std::snprintf(escaped, sizeof escaped, "\\x%02X", static_cast<unsigned char>(c));
      out += escaped;
    }
  };
  for (std::size_t i = 0; i < text.size();) {
    const char c = text[i];
    const auto byte = static_cast<unsigned char>(c);
    if (byte >= 0x80 && form == TextForm::Utf8) {
      std::size_t length = 1;
      const long code_point = vcl::Utf8CodePointAt(text, i, length);
      const std::string_view character = text.substr(i, length);
      // A negative result is taken as a byte run that is no UTF-8 character; code points up to
      // 0x9F are the C1 controls, which are escaped byte by byte like invalid runs.
      if (code_point < 0 || code_point <= 0x9F) {
        escape(character);
      } else {
        out += character;
      }
      i += length;
      continue;
    }
    ++i;
    if (byte >= 0x20 && byte != 0x7F) {
      out += c;
    } else if (c == '\t') {
      out += "\\t";
    } else if (c == '\n') {
      out += "\\n";
    } else if (c == '\r') {
      out += "\\r";
    } else {
      escape(std::string_view(&c, 1));
    }
  }
  return out;
}

// The tables: one a language, each text in the order of LineText. The Japanese texts are the
// window's and quill's own of old, byte for byte in code page 932; the English ones are ASCII, so
// that every console writes them.

constexpr Entry<LineText> kEnglish[] = {
    {LineText::NotAnInteger, "'{text}' is not an integer."},
    {LineText::NoCodeShown, "'{text}' ({code}) is not in {where}."},
    {LineText::NoCode, "{code} is not in {where}."},
    {LineText::NotText, "{text} is not a character of {where}."},
    {LineText::LineBreak, "{text} is a line break, which a line cannot hold."},
    {LineText::NotACode, "'{text}' is not {where}."},
    {LineText::Plain, "{text}."},
    {LineText::ShiftJisCode, "Shift-JIS code"},
    {LineText::JisCode, "JIS code"},
    {LineText::FanucCode, "FANUC code"},
    {LineText::CodePage, "code page {number}"},
};

constexpr Entry<LineText> kJapanese[] = {
    {LineText::NotAnInteger, "'{text}' は整数ではありません"},
    {LineText::NoCodeShown, "'{text}' ({code}) は{where}にない文字です"},
    {LineText::NoCode, "{code} は{where}にない文字です"},
    {LineText::NotText, "{text} は{where}の文字ではありません"},
    {LineText::LineBreak, "{text} は1行に書けない文字です"},
    {LineText::NotACode, "'{text}' は{where}ではありません"},
    {LineText::Plain, "{text}"},
    {LineText::ShiftJisCode, "シフトJISコード"},
    {LineText::JisCode, "JISコード"},
    {LineText::FanucCode, "ファナックコード"},
    {LineText::CodePage, "コードページ{number}"},
};

constexpr Entry<LineText> kChinese[] = {
    {LineText::NotAnInteger, "'{text}' 不是整数。"},
    {LineText::NoCodeShown, "'{text}' ({code}) 是 {where} 中没有的字符。"},
    {LineText::NoCode, "{code} 是 {where} 中没有的字符。"},
    {LineText::NotText, "{text} 不是 {where} 的字符。"},
    {LineText::LineBreak, "{text} 是换行符，不能写在一行之中。"},
    {LineText::NotACode, "'{text}' 不是 {where}。"},
    {LineText::Plain, "{text}."},
    {LineText::ShiftJisCode, "Shift-JIS 编码"},
    {LineText::JisCode, "JIS 编码"},
    {LineText::FanucCode, "FANUC 编码"},
    {LineText::CodePage, "代码页 {number}"},
};

// Render and TextOf index these tables by the LineText value itself, so each entry must sit at its
// id's position.
static_assert(CoversEveryId(kEnglish) && CoversEveryId(kJapanese) && CoversEveryId(kChinese),
              "every language's table holds every message, in the order of LineText");

namespace {

// English serves Language::English and any value that is not listed.
const Entry<LineText>* TableOf(Language language) {
  switch (language) {
    case Language::Japanese: return kJapanese;
    case Language::Chinese: return kChinese;
    case Language::English: break;
  }
  return kEnglish;
}

constexpr std::size_t kTexts = static_cast<std::size_t>(LineText::kCount);

// Every template in code page 932, made once: empty where a text has no code page 932 form
// (most Chinese ones).
struct Cp932Texts {
  // Indexed [language][text id], parallel to fits, which holds whether FromUtf8 converted that
  // template; fits starts all false.
  std::array<std::array<std::string, kTexts>, std::size(kLanguages)> texts;
  std::array<std::array<bool, kTexts>, std::size(kLanguages)> fits{};

  Cp932Texts() {
    const std::unique_ptr<codepage::TextCodec> cp932 = codepage::MakeCp932Codec();
    for (const Language language : kLanguages) {
      const auto l = static_cast<std::size_t>(language);
      for (std::size_t i = 0; i < kTexts; ++i) {
        fits[l][i] = cp932->FromUtf8(TableOf(language)[i].text, texts[l][i]);
      }
    }
  }
  // A function-local static, so the tables are converted once, on the first call, and kept for the
  // program's life.
  static const Cp932Texts& Get() {
    static const Cp932Texts made;
    return made;
  }
};

// The Japanese template of `id` in code page 932.
const std::string& JapaneseCp932(LineText id) {
  return Cp932Texts::Get().texts[static_cast<std::size_t>(Language::Japanese)][static_cast<std::size_t>(id)];
}

// "0x" followed by each byte's two hex digits with no separator, so two bytes give a six-character
// string.
std::string HexOf(std::string_view bytes) {
  std::string hex = "0x";
  for (const char c : bytes) vcl::AppendHex2(hex, static_cast<unsigned char>(c));
  return hex;
}

std::string CodePointText(long code_point) {
  char number[24];
  // A negative code point prints as U+0000; the number is padded to at least four digits, so 0x41
  // gives U+0041 and 0x1F600 gives U+1F600.
  std::snprintf(number, sizeof number, "U+%04lX", code_point < 0 ? 0L : code_point);
  return number;
}

// ShiftJis and any unlisted system name the Shift-JIS code.
LineText SystemText(ListSystem system) {
  switch (system) {
    case ListSystem::Jis: return LineText::JisCode;
    case ListSystem::Fanuc: return LineText::FanucCode;
    case ListSystem::ShiftJis: break;
  }
  return LineText::ShiftJisCode;
}

// The name of `where` in `language`, UTF-8.
std::string WhereText(const Where& where, Language language) {
  if (where.kind == Where::Kind::System) return TextOf(language, SystemText(where.system)).data();
  // Code page 65001 is UTF-8, which is named rather than given a number.
  if (where.code_page == 65001) return "UTF-8";
  return Fill(TextOf(language, LineText::CodePage), {{"number", std::to_string(where.code_page)}});
}

// Code page 932 `text` in the encoding of `codec`, a character at a time where the whole does
// not convert: bytes that are no text of that encoding as \xHH.
std::string InOutput(codepage::TextCodec& codec, std::string_view text) {
  std::string out;
  codepage::TextFailure failure;
  // The whole text converts in one call where it can; only on failure is it redone a character at
  // a time.
  if (codec.FromCp932(text, out, failure)) return out;
  out.clear();
  std::string piece;
  for (std::size_t i = 0; i < text.size();) {
    std::size_t length = vcl::Cp932CharLength(text.substr(i));
    // A zero length would stall the loop, so the byte is taken alone.
    if (length == 0) length = 1;
    const std::string_view character = text.substr(i, length);
    if (codec.FromCp932(character, piece, failure)) {
      out += piece;
    } else {
      for (char c : character) {
        char escaped[8];
        std::snprintf(escaped, sizeof escaped, "\\x%02X", static_cast<unsigned char>(c));
        out += escaped;
      }
    }
    i += length;
  }
  return out;
}

}  // namespace

std::string_view TextOf(Language language, LineText id) { return TableOf(language)[static_cast<std::size_t>(id)].text; }

// Replaces each {name} with its value; a brace whose name is not among the values, or that has no
// closing brace, is copied as a literal '{' and scanning resumes just after it. Values are not
// scanned again, so braces inside them are copied as they are. Example: "code page {number}" with
// number 932 gives "code page 932".
std::string Fill(std::string_view text, std::initializer_list<std::pair<std::string_view, std::string_view>> values) {
  std::string out;
  out.reserve(text.size() + 32);
  for (std::size_t i = 0; i < text.size();) {
    const std::size_t open = text.find('{', i);
    if (open == std::string_view::npos) {
      out.append(text.substr(i));
      break;
    }
    out.append(text.substr(i, open - i));
    const std::size_t close = text.find('}', open);
    const auto value =
        close == std::string_view::npos ? values.end() : std::find_if(values.begin(), values.end(), [&](const auto& v) {
          return v.first == text.substr(open + 1, close - open - 1);
        });
    if (value == values.end()) {
      out += '{';
      i = open + 1;
      continue;
    }
    out.append(value->second);
    i = close + 1;
  }
  return out;
}

std::vector<std::string> Placeholders(std::string_view text) {
  std::vector<std::string> names;
  // Collects every name between braces, then sorts and removes duplicates; a '{' with no '}' after
  // it ends the scan.
  for (std::size_t open = text.find('{'); open != std::string_view::npos; open = text.find('{', open + 1)) {
    const std::size_t close = text.find('}', open);
    if (close == std::string_view::npos) break;
    names.emplace_back(text.substr(open + 1, close - open - 1));
  }
  std::sort(names.begin(), names.end());
  names.erase(std::unique(names.begin(), names.end()), names.end());
  return names;
}

bool InEncoding(std::string_view utf8, codepage::TextCodec* codec, std::string& out) {
  // With no codec, the UTF-8 text is copied unchanged.
  if (!codec) {
    out.assign(utf8);
    return true;
  }
  return codec->FromUtf8(utf8, out);
}

Message NotAnInteger(std::string_view text) { return {LineText::NotAnInteger, std::string(text), {}, {}}; }

Message NoCode(std::string_view shown, long code_point, Where where) {
  // An empty shown text selects the template that leaves the text out.
  return {shown.empty() ? LineText::NoCode : LineText::NoCodeShown, std::string(shown), CodePointText(code_point),
          where};
}

Message NotText(std::string_view bytes, Where where) { return {LineText::NotText, HexOf(bytes), {}, where}; }

// Any character other than LF is reported as CR, 0x0D.
Message LineBreak(char line_break) { return {LineText::LineBreak, line_break == '\n' ? "0x0A" : "0x0D", {}, {}}; }

Message Plain(std::string_view english) { return {LineText::Plain, std::string(english), {}, {}}; }

Message NotACode(std::string_view token, ListSystem system) {
  return {LineText::NotACode, std::string(token), {}, Where::In(system)};
}

std::string Render(const Message& message, Language language, codepage::TextCodec& codec) {
  // In code page 932 where the language's text and the name of `where` have that form: the
  // quoted bytes are code page 932 too, and the whole goes out as the window's text does. Else
  // as UTF-8 where the output is UTF-8, and in English where it is not.
  const Cp932Texts& cp932 = Cp932Texts::Get();
  const auto l = static_cast<std::size_t>(language);
  const auto id = static_cast<std::size_t>(message.id);
  std::string where;
  bool fits = cp932.fits[l][id];
  // Whether the message names a place is read from the English template alone, for every language.
  if (std::string_view(kEnglish[id].text).find("{where}") == std::string_view::npos) {
    // no place named
  } else if (message.where.kind == Where::Kind::System) {
    const auto name = static_cast<std::size_t>(SystemText(message.where.system));
    fits = fits && cp932.fits[l][name];
    if (fits) where = cp932.texts[l][name];
  } else if (message.where.code_page == 65001) {
    where = "UTF-8";
  } else {
    const auto name = static_cast<std::size_t>(LineText::CodePage);
    fits = fits && cp932.fits[l][name];
    if (fits) where = Fill(cp932.texts[l][name], {{"number", std::to_string(message.where.code_page)}});
  }
  if (fits) {
    // The message's text is put in as code page 932 bytes, and so is converted with the rest by
    // InOutput or BoxText.
    std::string text = Fill(cp932.texts[l][id], {{"text", message.text}, {"code", message.code}, {"where", where}});
    // Japanese goes through BoxText, which adds the full stop its templates lack.
    if (language == Language::Japanese) return BoxText(codec, std::move(text));
    return InOutput(codec, text);
  }
  // The English templates are ASCII, so they convert to code page 932 and this call ends in the
  // branch above.
  if (!codec.WritesUtf8()) return Render(message, Language::English, codec);
  return Fill(
      TextOf(language, message.id),
      {{"text", InOutput(codec, message.text)}, {"code", message.code}, {"where", WhereText(message.where, language)}});
}

std::string BoxText(codepage::TextCodec& codec, std::string message) {
  return InOutput(codec, vcl::ErrorBoxText(message));  // the full stop the error box adds
}

// The pointer stays valid, since it points into the static tables that live until the program
// ends.
const char* SystemName(ListSystem system) { return JapaneseCp932(SystemText(system)).c_str(); }

std::string NoCodeMessage(std::string_view shown, long code_point, std::string_view where) {
  const Message m = NoCode(shown, code_point, {});
  // The place is put in as given, not converted, beside the code page 932 template.
  return Fill(JapaneseCp932(m.id), {{"text", m.text}, {"code", m.code}, {"where", where}});
}

std::string NotTextMessage(std::string_view bytes, std::string_view encoding) {
  return Fill(JapaneseCp932(LineText::NotText), {{"text", HexOf(bytes)}, {"where", encoding}});
}

std::string NotACodeMessage(std::string_view token, ListSystem system) {
  return Fill(JapaneseCp932(LineText::NotACode), {{"text", token}, {"where", SystemName(system)}});
}

// These messages are English only and put the token in as it is, between quotes.
std::string NamesNoCharacterMessage(std::string_view token) {
  return Quoted(token) + " names no character of code page 932";
}
std::string NotARowCellMessage(std::string_view token) {
  return Quoted(token) + " is no row-cell of the grid, 01-01 to 94-94";
}
std::string NotACodePointMessage(std::string_view token) { return Quoted(token) + " is no Unicode code point"; }
std::string NotAnEucJpCodeMessage(std::string_view token) { return Quoted(token) + " is no EUC-JP code"; }
std::string NotUtf8CharacterMessage(std::string_view token) { return Quoted(token) + " is no UTF-8 character"; }

std::string OutputText(codepage::TextCodec& codec, std::string_view text) { return InOutput(codec, text); }

std::string FormNote(Language language, codepage::TextCodec& codec, std::string_view shown, char32_t form,
                     std::string_view code) {
  // One text a language, in the order of Language; the English one where the output's encoding
  // lacks a character of the language's.
  static constexpr const char* kNotes[] = {" ({text} {form} has the code {code})", " ({text} {form} のコードは {code})",
                                           " ({text} {form} 的编码是 {code})"};
  std::string note;
  // Where the output's encoding cannot hold the language's note, the English note, index 0, is
  // used.
  if (!InEncoding(kNotes[static_cast<std::size_t>(language)], &codec, note)) InEncoding(kNotes[0], &codec, note);
  char number[24];
  std::snprintf(number, sizeof number, "U+%04lX", static_cast<unsigned long>(form));
  return Fill(note, {{"text", InOutput(codec, shown)}, {"form", number}, {"code", code}});
}

// English only; the shown text and codes are appended unconverted.
std::string FormCodesNote(std::string_view shown, char32_t form, std::string_view codes) {
  char number[24];
  std::snprintf(number, sizeof number, "U+%04lX", static_cast<unsigned long>(form));
  std::string note = "Japanese form ";
  note.append(shown).append(" ").append(number).append(": ").append(codes);
  return note;
}

std::string ReplacementText(std::string_view from, std::string_view to) {
  std::string text(from);
  text.append(" -> ").append(to);
  return text;
}

std::string CharacterText(codepage::TextCodec& codec, char32_t code_point) {
  if (codec.WritesUtf8()) {
    // A UTF-8 output gets the character itself.
    return Utf8Of(code_point);
  }
  const codepage::CharacterFacts facts = codepage::FactsOfCodePoint(code_point);
  char number[24];
  std::snprintf(number, sizeof number, "U+%04lX", static_cast<unsigned long>(code_point));
  if (facts.status != codepage::FactsStatus::Found) return number;
  const unsigned code = facts.code.value;
  std::string bytes;
  // A code above 0xFF is two bytes, high byte first: 0x82A0 gives 82 A0.
  if (code > 0xFF) bytes += static_cast<char>(code >> 8);
  bytes += static_cast<char>(code & 0xFF);
  std::string out;
  codepage::TextFailure failure;
  // A code point with no code page 932 code, or whose bytes the codec cannot write, is shown as
  // U+XXXX.
  return codec.FromCp932(bytes, out, failure) ? out : std::string(number);
}

}  // namespace lines
