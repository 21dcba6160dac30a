#include "Messages.h"

#include <cstdio>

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

std::string Quoted(std::string_view text) {
  std::string quoted;
  quoted.reserve(text.size() + 2);
  quoted.append(1, '\'').append(text).append(1, '\'');
  return quoted;
}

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

// The texts below are code page 932, spelled out as bytes so that they do not depend on the
// compiler's execution character set.

const char* SystemName(ListSystem system) {
  switch (system) {
    case ListSystem::Jis:  // "JISコード"
      return "\x4A\x49\x53\x83\x52\x81\x5B\x83\x68";
    case ListSystem::Fanuc:  // "ファナックコード"
      return "\x83\x74\x83\x40\x83\x69\x83\x62\x83\x4E\x83\x52\x81\x5B\x83\x68";
    case ListSystem::ShiftJis: break;
  }
  // "シフトJISコード"
  return "\x83\x56\x83\x74\x83\x67\x4A\x49\x53\x83\x52\x81\x5B\x83\x68";
}

std::string NoCodeMessage(std::string_view shown, long code_point, std::string_view where) {
  char number[24];
  std::snprintf(number, sizeof number, "U+%04lX", code_point < 0 ? 0L : code_point);
  std::string message = shown.empty() ? std::string(number) : Quoted(shown) + " (" + number + ")";
  message += " \x82\xCD";  // " は"
  message.append(where);
  message += "\x82\xC9\x82\xC8\x82\xA2\x95\xB6\x8E\x9A\x82\xC5\x82\xB7";  // "にない文字です"
  return message;
}

std::string NotTextMessage(std::string_view bytes, std::string_view encoding) {
  std::string message = "0x";
  for (char c : bytes) vcl::AppendHex2(message, static_cast<unsigned char>(c));
  message += " \x82\xCD";  // " は"
  message.append(encoding);
  message +=
      "\x82\xCC\x95\xB6\x8E\x9A\x82\xC5\x82\xCD\x82\xA0\x82\xE8\x82\xDC\x82\xB9\x82\xF1";  // "の文字ではありません"
  return message;
}

std::string LineBreakMessage(char line_break) {
  // " は1行に書けない文字です"
  return std::string("0x") + (line_break == '\n' ? "0A" : "0D") +
         " \x82\xCD\x31\x8D\x73\x82\xC9\x8F\x91\x82\xAF\x82\xC8\x82\xA2\x95\xB6\x8E\x9A\x82\xC5\x82\xB7";
}

std::string BoxText(codepage::TextCodec& codec, std::string message) {
  return OutputText(codec, vcl::ErrorBoxText(message));  // the full stop the error box adds
}

std::string OutputText(codepage::TextCodec& codec, std::string_view message) {
  std::string out;
  codepage::TextFailure failure;
  if (codec.FromCp932(message, out, failure)) return out;
  out.clear();
  std::string piece;
  for (std::size_t i = 0; i < message.size();) {
    std::size_t length = vcl::Cp932CharLength(message.substr(i));
    if (length == 0) length = 1;
    const std::string_view character = message.substr(i, length);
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

std::string NotACodeMessage(std::string_view token, ListSystem system) {
  std::string message = Quoted(token);
  message += " \x82\xCD";  // " は"
  message += SystemName(system);
  message += "\x82\xC5\x82\xCD\x82\xA0\x82\xE8\x82\xDC\x82\xB9\x82\xF1";  // "ではありません"
  return message;
}

std::string FormNote(std::string_view shown, char32_t form, std::string_view code) {
  char number[24];
  std::snprintf(number, sizeof number, "U+%04lX", static_cast<unsigned long>(form));
  std::string note = " (";
  note.append(shown).append(" ").append(number).append(" has the code ").append(code).append(")");
  return note;
}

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
    return Utf8Of(code_point);
  }
  const codepage::CharacterFacts facts = codepage::FactsOfCodePoint(code_point);
  char number[24];
  std::snprintf(number, sizeof number, "U+%04lX", static_cast<unsigned long>(code_point));
  if (facts.status != codepage::FactsStatus::Found) return number;
  const unsigned code = facts.code.value;
  std::string bytes;
  if (code > 0xFF) bytes += static_cast<char>(code >> 8);
  bytes += static_cast<char>(code & 0xFF);
  std::string out;
  codepage::TextFailure failure;
  return codec.FromCp932(bytes, out, failure) ? out : std::string(number);
}

}  // namespace lines
