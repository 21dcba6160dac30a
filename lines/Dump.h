// Hexadecimal dumps: the bytes that dump tools and program sources write as hexadecimal text,
// read as one stream of bytes and decoded into text by a code system; and text written back
// as such a dump.
//
// A dump is read a line at a time. Its forms: hexadecimal pairs separated by blanks, tabs, line
// ends, commas, colons, semicolons or nothing; pairs prefixed by 0x, 0X, \x, % or $; the
// offset column and the character column of xxd, xxd -g1, hexdump -C and od -Ax -tx1 (and od
// -An, without offsets); xxd -i arrays and their length line; Python's b'...' and C strings,
// where escapes and the plain ASCII between them are both bytes; percent escapes with plain
// ASCII between them. The line feeds of the dump's text separate; the dump's own bytes 0A are
// line feeds of the text.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "Conversion.h"
#include "LineConverter.h"
#include "OutputBuffer.h"
#include "TextCodec.h"

namespace lines {

// How quill decode and the page read their input: as code lists a line at a time, exactly as
// the window reads its box (List); as one dump (Dump); as a dump where its first line that is
// not blank is plainly one, else as code lists (Auto).
enum class HexForm { List, Dump, Auto };

// How quill encode and the page write codes: the code lists of the window (List), or the bytes
// of the whole text as xxd -p writes them (Hex), as the items of a C array (C), as \x escapes
// (Escape), or as a URL carries them (Url: every byte but an unreserved ASCII character as %XX).
enum class WriteForm { List, Hex, C, Escape, Url };

// Whether `line` (without its line ending) is plainly a dump and no code list: it has an
// offset column, a token of more than four hexadecimal digits, a prefix (0x, \x, %, $), a
// separator or a character that a code list never has (a tab, a comma, a colon, a semicolon,
// a quote, |, {, =), or is od -An's shape (a blank first, then two-digit tokens only).
bool IsPlainlyDump(std::string_view line);

// The same for the first line of `text` that is not blank, looked at up to `text`'s end when
// no line ends there; false where `text` holds no such line.
bool StartsAsDump(std::string_view text);

// Whether code list `line` has a token (between single blanks) that the list reads cut without
// an error: three digits, or four digits and more after them.
bool HasCutToken(std::string_view line);

// A place in a dump and the error there, as the record of a failing line: line number, line
// start, byte and length of the token (the input as typed), column and message.
using DumpFailed = std::function<bool(LineError&)>;

// Reads a dump line by line and decodes its bytes, as they come, into text of the output
// encoding. Shift-JIS bytes are code page 932 text; JIS and FANUC bytes go in pairs (a FANUC
// pair's first byte less 0x40), where the ISO-2022-JP escapes 1B 24 42 (and 1B 24 40) switch
// to pairs and 1B 28 42 and 1B 28 4A to single bytes. A zero byte writes nothing, as the code
// 00 of a list (a JIS or FANUC pair 00 00 neither). With `swap`, the two bytes of every 16-bit
// word are swapped first.
class DumpDecoder {
 public:
  // The messages of its errors are in `language`.
  DumpDecoder(convert::ListSystem system, bool swap, codepage::TextCodec& codec, bool keep_going,
              Language language = Language::Japanese)
      : system_(system), swap_(swap), codec_(codec), keep_going_(keep_going), language_(language) {}

  // Starts a dump, at its byte 0, with its layout not yet known.
  void Begin();
  // Reads line `number` of the input (without its line ending), which starts at byte `start`
  // of it. False where a token of it is no dump, with `error` set; the line then gives no
  // bytes. Nothing is written yet.
  bool Line(std::string_view line, std::size_t number, std::uint64_t start, LineError& error);
  // Decodes the bytes read so far into `out`, all but the last few that wait for the bytes after
  // them (a word's first byte, a pair's, an escape's, a double-byte character's); with `end`,
  // all, and a byte that waits for more is an error. False where the decoding stops at an error
  // (`failed` returned false): `out` then holds the text before the failing bytes.
  bool Decode(OutputBuffer& out, bool end, const DumpFailed& failed);

 private:
  // How a line of this dump is laid out, found at its first line with data.
  enum class Layout { Unknown, Plain, OffsetColon, OffsetPipe, OffsetPlain };
  struct Record {                // a line that gave bytes to the block not yet decoded
    std::uint64_t raw = 0;       // offset of its first byte in the dump's bytes
    std::size_t number = 0;      // line number in the input
    std::uint64_t start = 0;     // byte offset of the line's start in the input
    std::size_t text = 0, size;  // the line's text in texts_
    Layout layout = Layout::Plain;
    bool in_array = false;   // within the braces of a C array at its start
    std::size_t period = 0;  // a line repeated (*): the bytes of the line, which repeat
  };
  // Sets `error` (all but its message) at the token of byte `raw` of the dump.
  void PlaceByte(std::uint64_t raw, LineError& error) const;
  // Fails with `message` at the bytes `raw` of the dump; true where the decoding goes on.
  // `error`'s message: `what` in the decoder's language, and `what` itself.
  void Say(Message what, LineError& error) const;
  bool FailAt(std::uint64_t raw, Message what, const DumpFailed& failed);
  // The stages of Decode: the words swapped (stage 2), the code system's bytes made code page
  // 932 text (stage 3), that text written.
  // Swap sets `odd` where the dump ends in a byte alone, which Decode reports after the errors
  // of the bytes before it; ToCp932 writes the text before a failing pair first.
  void Swap(bool end, bool& odd);
  bool ToCp932(OutputBuffer& out, bool end, const DumpFailed& failed);
  bool Write(OutputBuffer& out, bool end, const DumpFailed& failed);
  // Drops the records of lines none of whose bytes wait any more.
  void Forget();

  convert::ListSystem system_;
  bool swap_;
  codepage::TextCodec& codec_;
  bool keep_going_;
  Language language_;
  Layout layout_ = Layout::Unknown;
  bool in_array_ = false;
  // Dumps with offsets: the last line's bytes and where they end, and whether a * (the line
  // repeated up to the next offset) stands after it.
  std::string last_bytes_;
  Record last_record_;
  std::string last_texts_;  // the text of that line
  std::uint64_t last_end_ = 0;
  bool repeat_ = false;
  std::size_t last_number_ = 0;  // the line read last, and its start in the input
  std::uint64_t last_start_ = 0;
  std::vector<Record> records_;
  std::string texts_;
  std::string raw_;  // the dump's bytes from raw_base_ on, not yet swapped
  std::uint64_t raw_base_ = 0;
  std::string words_;  // swapped bytes from words_base_ on (the same offsets as the dump's)
  std::uint64_t words_base_ = 0;
  std::string cp932_;                  // code page 932 text not yet written
  std::vector<std::uint64_t> origin_;  // JIS and FANUC: the dump offset of each byte of cp932_
  std::uint64_t cp932_base_ = 0;       // Shift-JIS: the dump offset of cp932_[0]
  bool pairs_ = true;                  // JIS and FANUC: pairs (else single bytes) are due
  std::string text_;
};

// Writes the bytes of a text as a dump of `form` (not List) into `out`: hex 30 bytes (60
// digits) a line, C 12 items a line, escapes 16 a line, a URL in one line; with `swap`, the
// bytes of every 16-bit word swapped, and a zero byte added after an odd last one. JIS and
// FANUC texts switch between pairs and single bytes with ISO-2022-JP escapes, as the decoder
// reads them.
class DumpWriter {
 public:
  DumpWriter(WriteForm form, convert::ListSystem system, bool swap) : form_(form), system_(system), swap_(swap) {}
  // Starts a text: pairs due, nothing written.
  void Begin();
  // Adds the codes of code list `list` (tokens of two or four digits, single blanks), then the
  // bytes of `line_end` (which may be empty).
  void Add(std::string_view list, std::string_view line_end, OutputBuffer& out);
  // Ends the text: the last word, and with `line_end` a line ending after the last line written.
  void End(OutputBuffer& out, bool line_end);

 private:
  void Byte(unsigned char byte, OutputBuffer& out);
  void Put(unsigned char byte, OutputBuffer& out);

  WriteForm form_;
  convert::ListSystem system_;
  bool swap_;
  bool pairs_ = true;
  int held_ = -1;           // with swap, a word's first byte waiting for its second
  std::size_t column_ = 0;  // bytes on the current output line
  bool any_ = false;
};

}  // namespace lines
