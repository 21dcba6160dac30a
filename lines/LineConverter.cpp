#include "LineConverter.h"

#include <algorithm>
#include <cstring>

#include "Cp932Bytes.h"
#include "Encode.h"
#include "JapaneseForms.h"
#include "Messages.h"
#include "Utf8.h"

namespace lines {

using codepage::TextFailure;

namespace {

// The offset of the first CR or LF, or npos.
std::size_t FirstLineBreak(std::string_view text) {
  const char* const data = text.data();
  const auto* lf = static_cast<const char*>(std::memchr(data, '\n', text.size()));
  const std::size_t before = lf ? static_cast<std::size_t>(lf - data) : text.size();
  const auto* cr = static_cast<const char*>(std::memchr(data, '\r', before));
  if (cr) return static_cast<std::size_t>(cr - data);
  return lf ? before : std::string_view::npos;
}

// What convert::EncodeCodeList returns for code page 932 `text`, without the list: the text is
// encoded a step of whole characters at a time into `scratch`.
std::size_t FirstWithoutCode(std::string_view text, convert::ListSystem system, std::string& scratch) {
  for (std::size_t start = 0; start < text.size();) {
    const std::size_t end = codepage::Cp932StepEnd(text, start);
    scratch.clear();
    const std::size_t bad = convert::EncodeCodeList(text.substr(start, end - start), system, scratch);
    if (bad != convert::kEncoded) return start + bad;
    start = end;
  }
  return convert::kEncoded;
}

// The bytes of a code page 932 code: one for a single byte, else the lead byte and the trail byte.
std::string Cp932BytesOf(unsigned code) {
  if (code <= 0xFF) return std::string(1, static_cast<char>(code));
  return {static_cast<char>(code >> 8), static_cast<char>(code & 0xFF)};
}

}  // namespace

const convert::FastTables* LineConverter::FastTablesFor(Direction direction, convert::ListSystem system,
                                                        codepage::TextCodec& codec) {
  const convert::FastTables* tables = codec.FastPathTables();
  if (!tables) return nullptr;
  // A code list is ASCII, the same bytes in code page 932. A byte beyond ASCII is no digit and
  // no blank, and ends the fast path wherever it stands. The fast encoding reads UTF-8.
  if (direction == Direction::Decode) return codec.AsciiCompatible() ? tables : nullptr;
  if (!tables->codes) return nullptr;
  // The system's tokens made here, where one made at first use would be made by whichever thread
  // converts first: every thread that shares this converter then only reads them.
  tables->Tokens(system);
  return tables;
}

bool LineConverter::ConvertFast(std::string_view line, OutputBuffer& out) {
  if (!tables_) return false;
  char* const room = out.Room(convert::FastRoom(direction_, line.size()));
  const std::size_t written = direction_ == Direction::Decode ? convert::FastDecode(line, system_, *tables_, room)
                                                              : convert::FastEncode(line, system_, *tables_, room);
  if (written == convert::kNoFastPath) return false;
  out.Grow(written);
  return true;
}

convert::FastRun LineConverter::ConvertLinesFast(std::string_view text, OutputBuffer& out) const {
  if (!tables_) return {};
  const convert::FastRun run = ConvertLinesFast(text, out.Room(convert::FastRoom(direction_, text.size())));
  out.Grow(run.written);
  return run;
}

convert::FastRun LineConverter::ConvertLinesFast(std::string_view text, char* room) const {
  if (!tables_) return {};
  return direction_ == Direction::Decode ? convert::FastDecodeLines(text, system_, *tables_, room)
                                         : convert::FastEncodeLines(text, system_, *tables_, room);
}

bool LineConverter::Convert(std::string_view line, std::string& out, LineError& error) {
  line_ = line;
  replacements_.clear();
  no_code_ = -1;
  if (direction_ == Direction::Decode ? Decode(line, out, error) : Encode(line, out, error)) return true;
  // Only a line with a character without a code takes the way of the Japanese forms.
  if (no_code_ > 0) {
    if (japanese_forms_) {
      error = LineError();
      if (EncodeForms(line, out, error)) return true;
    } else {
      NameForm(line, error);
    }
  }
  if (!keeps_failed_text_) {
    out.clear();
    error.kept = 0;
  }
  return false;
}

void LineConverter::Say(Message what, LineError& error) {
  error.message = Render(what, language_, codec_);
  error.what = std::move(what);
}

void LineConverter::Place(std::string_view text, std::size_t at, std::size_t length, LineError& error) const {
  const std::size_t chars = vcl::CountCp932Chars(text.substr(0, at));
  error.column = chars + 1;
  if (text.data() == line_.data()) {
    error.byte = at;
    error.length = length;
    return;
  }
  // `text` is the line converted into code page 932, a character for each of the line's.
  error.byte = codec_.OffsetOfChar(line_, chars);
  const std::size_t end = codec_.OffsetOfChar(line_, chars + vcl::CountCp932Chars(text.substr(at, length)));
  error.length = end - error.byte;
}

void LineConverter::UnreadableError(std::string_view line, const TextFailure& failure, std::size_t length, Where where,
                                    const std::string& out, LineError& error) {
  error.byte = failure.offset;
  error.length = length;
  error.column = codec_.CountChars(line.substr(0, failure.offset)) + 1;
  Say(failure.code_point < 0
          ? NotText(line.substr(failure.offset, failure.length), Where::InCodePage(codec_.CodePage()))
          : NoCode({}, failure.code_point, where),
      error);
  error.kept = out.size();
}

void LineConverter::PlaceToken(std::string_view list, std::size_t at, LineError& error) const {
  const std::size_t blank = list.find(' ', at);
  Place(list, at, (blank == std::string_view::npos ? list.size() : blank) - at, error);
}

bool LineConverter::Decode(std::string_view line, std::string& out, LineError& error) {
  // A code list is ASCII as a rule, the same bytes in every encoding quill reads; code page 932
  // is read where it stands.
  if (codec_.IsCp932() || (codec_.AsciiCompatible() && vcl::IsAscii(line))) return DecodeList(line, out, error);
  TextFailure failure;
  if (codec_.ToCp932(line, cp932_, failure)) return DecodeList(cp932_, out, error);
  // A failing token before the character comes first: the whole tokens before it (cp932_ holds
  // the text before the character) are decoded.
  out.clear();
  const std::size_t blank = cp932_.rfind(' ');
  if (blank != std::string::npos && !DecodeList(std::string_view(cp932_).substr(0, blank), out, error)) return false;
  // The failing token from the character on, up to the next blank.
  const std::size_t end = line.find(' ', failure.offset);
  UnreadableError(line, failure, (end == std::string_view::npos ? line.size() : end) - failure.offset,
                  Where::InCodePage(932), out, error);
  return false;
}

bool LineConverter::DecodeList(std::string_view list, std::string& out, LineError& error) {
  convert::ConvertCodeList(list, system_, conversion_);
  // A list too short to rewrite or decode gives no text, as in the window.
  const std::string_view text = conversion_.text;
  TextFailure failure;
  // What of the text cannot be written, first: bytes that are no text of the output encoding
  // (but not a lead byte at the very end of a failed list, waiting for the trail byte that the
  // failing token did not give), or a line break, which would split the line.
  bool no_text;
  if (conversion_.Failed() && !keeps_failed_text_) {
    out.clear();
    no_text = !codepage::CheckFromCp932(codec_, text, failure);
  } else {
    no_text = !codec_.FromCp932(text, out, failure);
  }
  if (no_text && conversion_.Failed() && failure.offset + 1 == text.size() && vcl::IsCp932LeadByte(text.back())) {
    no_text = false;
  }
  const std::size_t line_break = FirstLineBreak(text);
  const bool breaks = line_break != std::string_view::npos && (!no_text || line_break < failure.offset);
  if (no_text || breaks) {
    TextError(list, text, no_text ? &failure : nullptr, breaks ? line_break : std::string_view::npos, out, error);
    return false;
  }
  if (!conversion_.Failed()) return true;
  PlaceToken(list, conversion_.error.position - 1, error);
  Say(NotAnInteger(conversion_.error.text), error);
  error.kept = out.size();
  return false;
}

void LineConverter::TextError(std::string_view list, std::string_view text, const TextFailure* failure,
                              std::size_t line_break, std::string& out, LineError& error) {
  const bool breaks = line_break != std::string_view::npos;
  const std::size_t at = breaks ? line_break : failure->offset;
  std::size_t piece_start = 0;
  const std::size_t position = convert::TokenPositionOfTextByte(list, system_, at, &piece_start);
  PlaceToken(list, position == 0 ? 0 : position - 1, error);
  // The text kept is that of the tokens before the failing one, which converts: everything
  // before the first byte that cannot be written does.
  out.clear();
  TextFailure ignored;
  if (keeps_failed_text_ && !codec_.FromCp932(text.substr(0, piece_start), out, ignored)) out.clear();
  error.kept = out.size();
  if (breaks) {
    Say(LineBreak(text[at]), error);
    return;
  }
  const std::string_view bytes = text.substr(failure->offset, failure->length);
  Say(failure->code_point < 0 ? NotText(bytes, Where::InCodePage(932))
                              : NoCode(bytes, failure->code_point, Where::InCodePage(codec_.CodePage())),
      error);
}

bool LineConverter::Encode(std::string_view line, std::string& out, LineError& error) {
  // Code page 932 text is encoded where it stands (the codec's conversion would copy it).
  if (codec_.IsCp932()) return EncodeText(line, out, error, true);
  TextFailure failure;
  if (codec_.ToCp932(line, cp932_, failure)) return EncodeText(cp932_, out, error, true);
  // A character before it that has no code in the system comes first: the characters before it
  // (cp932_ holds them) are encoded.
  if (!EncodeText(cp932_, out, error, keeps_failed_text_)) return false;
  if (!keeps_failed_text_) out.clear();  // a step's scratch
  UnreadableError(line, failure, failure.length, Where::In(system_), out, error);
  no_code_ = failure.code_point;
  return false;
}

bool LineConverter::EncodeText(std::string_view text, std::string& out, LineError& error, bool keep) {
  out.clear();
  TextFailure failure;
  if (codec_.IsCp932() && !codepage::CheckCp932(text, failure)) {
    // Bytes that are no code page 932 text; a character before them without a code comes first.
    // The list of the characters before them is built only where it is kept.
    const bool before = keep && keeps_failed_text_;
    if (!EncodeText(text.substr(0, failure.offset), out, error, before)) return false;
    if (!before) out.clear();
    Place(text, failure.offset, failure.length, error);
    Say(NotText(text.substr(failure.offset, failure.length), Where::InCodePage(932)), error);
    error.kept = out.size();
    return false;
  }
  const std::size_t bad = keep ? convert::EncodeCodeListUpTo(text, system_, out) : FirstWithoutCode(text, system_, out);
  if (bad == convert::kEncoded) return true;
  if (!keep) out.clear();
  error.kept = out.size();
  const std::size_t length = vcl::Cp932CharLength(text.substr(bad));
  Place(text, bad, length == 0 ? 1 : length, error);
  if (length == 0 && text[bad] != '\0') {
    Say(NotText(text.substr(bad, 1), Where::InCodePage(932)), error);
    return false;
  }
  // The zero byte decodes to nothing, and a double-byte character outside the code system's rows
  // has no code there.
  const std::string_view character = text.substr(bad, length == 0 ? 1 : length);
  const long code_point = length == 0 ? 0 : codepage::Cp932CodePoint(character);
  Say(NoCode(length == 0 ? std::string_view() : character, code_point, Where::In(system_)), error);
  no_code_ = code_point;
  return false;
}

bool LineConverter::Characters(std::string_view line, TextFailure& failure) {
  characters_.clear();
  // The characters of code page 932 `text` appended; the offset of the first bytes that are no
  // character, or npos.
  const auto append = [this](std::string_view text) {
    for (std::size_t i = 0; i < text.size();) {
      const std::size_t length = text[i] == '\0' ? 1 : vcl::Cp932CharLength(text.substr(i));
      const long code_point = length == 0 ? -1 : codepage::Cp932CodePoint(text.substr(i, length));
      if (code_point < 0) return i;
      characters_ += static_cast<char32_t>(code_point);
      i += length;
    }
    return std::string_view::npos;
  };
  if (codec_.IsCp932()) {
    const std::size_t bad = append(line);
    if (bad == std::string_view::npos) return true;
    failure = TextFailure{bad, std::max<std::size_t>(1, vcl::Cp932CharLength(line.substr(bad))), -1};
    return false;
  }
  for (std::size_t at = 0;;) {
    const bool converted = codec_.ToCp932(line.substr(at), cp932_, failure);
    append(cp932_);
    if (converted) return true;
    failure.offset += at;
    if (failure.code_point < 0) return false;
    characters_ += static_cast<char32_t>(failure.code_point);
    at = failure.offset + failure.length;
  }
}

std::string WordedIn(const LineError& error, Language language, codepage::TextCodec& codec,
                     convert::ListSystem system) {
  std::string text = Render(error.what, language, codec);
  if (error.form != 0) {
    const codepage::CharacterFacts facts = codepage::FactsOfCodePoint(error.form);
    text += FormNote(language, codec, Cp932BytesOf(facts.code.value), error.form,
                     codepage::CodeText(codepage::CodeIn(facts, system)));
  }
  return text;
}

void LineConverter::NameForm(std::string_view line, LineError& error) {
  if (error.column == 0) return;
  // Only the characters that a phrase around the failing one can reach are read, so that a long
  // line costs no memory here.
  const std::size_t at = error.column - 1;
  const std::size_t first = at > codepage::kLongestPhrase ? at - codepage::kLongestPhrase : 0;
  const std::size_t start = codec_.OffsetOfChar(line, first);
  const std::string_view around = line.substr(start);
  TextFailure failure;
  Characters(around.substr(0, codec_.OffsetOfChar(around, at - first + codepage::kLongestPhrase + 1)), failure);
  if (at - first >= characters_.size()) return;
  const char32_t form = codepage::JapaneseForm(characters_, at - first, system_);
  if (form == 0) return;
  const codepage::CharacterFacts facts = codepage::FactsOfCodePoint(form);
  error.form = form;
  error.message += FormNote(language_, codec_, Cp932BytesOf(facts.code.value), form,
                            codepage::CodeText(codepage::CodeIn(facts, system_)));
}

bool LineConverter::EncodeForms(std::string_view line, std::string& out, LineError& error) {
  TextFailure failure;
  const bool whole = Characters(line, failure);
  // The byte offset in the line of character `i`, for rising `i`.
  std::size_t cursor_char = 0, cursor_byte = 0;
  const auto offset_of = [&](std::size_t i) {
    cursor_byte += codec_.OffsetOfChar(line.substr(cursor_byte), i - cursor_char);
    cursor_char = i;
    return cursor_byte;
  };
  // The line in code page 932, each character without a code as its form, up to the first
  // character that has neither a code page 932 code nor a form.
  forms_text_.clear();
  std::size_t stop = characters_.size();
  for (std::size_t i = 0; i < characters_.size(); ++i) {
    const char32_t c = characters_[i];
    char32_t written = c;
    if (!codepage::HasCode(c, system_)) {
      if (const char32_t form = codepage::JapaneseForm(characters_, i, system_); form != 0) {
        written = form;
        Replacement replacement;
        replacement.column = i + 1;
        replacement.byte = offset_of(i);
        replacement.length = offset_of(i + 1) - replacement.byte;
        replacement.from = c;
        replacement.to = form;
        replacement.text = ReplacementText(CharacterText(codec_, c), CharacterText(codec_, form));
        replacements_.push_back(std::move(replacement));
      }
    }
    const codepage::CharacterFacts facts = codepage::FactsOfCodePoint(written);
    if (facts.status != codepage::FactsStatus::Found) {
      stop = i;
      break;
    }
    forms_text_ += Cp932BytesOf(facts.code.value);
  }
  bool encoded = EncodeText(forms_text_, out, error, true);
  if (encoded && stop < characters_.size()) {
    // A character that code page 932 lacks and that has no form.
    failure.offset = offset_of(stop);
    failure.length = offset_of(stop + 1) - failure.offset;
    failure.code_point = static_cast<long>(characters_[stop]);
    encoded = false;
  } else if (encoded && !whole) {
    encoded = false;  // bytes that are no text, as Characters placed them
  }
  if (encoded) return true;
  if (error.message.empty()) UnreadableError(line, failure, failure.length, Where::In(system_), out, error);
  replacements_.clear();
  return false;
}

}  // namespace lines
