// The loader of the engine's WebAssembly module (web/Module.cpp): instantiates it from its bytes
// and wraps its entry points. The same file runs in the page, in its worker and under node.
'use strict';

async function loadQuillamor(bytes) {
  let memory = null;
  const imports = {
    env: { emscripten_notify_memory_growth() {} },
    wasi_snapshot_preview1: {
      proc_exit(code) { throw new Error('the conversion module stopped (' + code + ')'); },
    },
  };
  const { instance } = await WebAssembly.instantiate(bytes, imports);
  const qw = instance.exports;
  memory = qw.memory;
  qw._initialize();
  const encoder = new TextEncoder();
  const utf16 = new TextDecoder('utf-16le', { ignoreBOM: true });
  const utf8 = new TextDecoder('utf-8');
  // A message may start with the token U+FEFF, which a decoder that skips a byte order mark loses.
  const utf8Message = new TextDecoder('utf-8', { ignoreBOM: true });

  // Puts a string (as UTF-8) or bytes into the module's input and returns its size in bytes.
  function put(input) {
    if (typeof input === 'string') {
      const room = input.length * 3;
      const at = qw.qw_input(room);
      return encoder.encodeInto(input, new Uint8Array(memory.buffer, at, room)).written;
    }
    const at = qw.qw_input(input.length);
    new Uint8Array(memory.buffer, at, input.length).set(input);
    return input.length;
  }
  // The number of the last conversion: a converted text can be read until the next one.
  let conversions = 0;
  // A converted text, left where the module wrote it (its UTF-8 bytes in the module's memory)
  // and made a string only when asked: the page shows a few rows of it, and a copy or a string
  // of megabytes costs more than the conversion. It can be read until the engine's next
  // conversion, which writes over it; reading it after that throws. Offsets are bytes. `rows`
  // holds the byte offset where each row starts, when rows were asked for (convert, cut).
  class ConvertedText {
    constructor(at, length, rows) {
      this.at = at;
      this.length = length;
      this.rows = rows;
      this.number = conversions;
      this.whole = null;
    }
    get bytes() {
      if (this.number !== conversions) throw new Error('a converted text was read after the next conversion');
      // Taken anew each time: the memory's buffer changes when the memory grows.
      return new Uint8Array(memory.buffer, this.at, this.length);
    }
    // The text of bytes start to end (end excluded; both at character starts).
    slice(start, end) { return utf8.decode(this.bytes.subarray(start, end)); }
    toString() {
      if (this.whole === null) this.whole = utf8.decode(this.bytes);
      return this.whole;
    }
    // Cuts the text anew into rows of at most `rowColumns` columns (qw_text_rows: a full-width
    // character takes two) and returns their starts, also kept as `rows`.
    cut(rowColumns) {
      this.bytes;  // refused after the next conversion, as every read is
      const count = qw.qw_text_rows(rowColumns);  // may grow the memory: its buffer is taken after
      this.rows = new Uint32Array(memory.buffer, qw.qw_text_row_starts(), count).slice();
      return this.rows;
    }
  }
  const facts = () => JSON.parse(utf8.decode(new Uint8Array(memory.buffer, qw.qw_facts_text(), qw.qw_facts_size())));
  const setHex = ({ form = 'auto', write = 'list', swap = false }) =>
    qw.qw_hex(HEX_FORMS.indexOf(form), WRITE_FORMS.indexOf(write), swap ? 1 : 0);
  const text16 = (at, units) => utf16.decode(new Uint16Array(memory.buffer, at, units));

  return {
    // Converts the lines of `text` (direction 'decode' or 'encode', system 'sjis', 'jis' or
    // 'fanuc') up to the first that fails, or, with `keepGoing`, every line as quill's -k does (a
    // failing line as far as its failure). Returns the text that converted (`converted`, a
    // ConvertedText; `text`, the same as a string, made on first use), `errorCount` (the lines
    // that failed) and `errors`, the records of the first of them (at most 1000, in input order),
    // each its line, column (characters), message (the window's Japanese), `translations` ({ en, zh }:
    // English and Simplified Chinese), the failing token's bytes in the input's UTF-8
    // (`byteStart` to `byteEnd`) and the part of `text` to mark (`markStart` to `markEnd`, UTF-16
    // offsets). For a failure, `line`, `column`, `message`, `translations`, `markStart` and `markEnd` are the first
    // record's too. With `rowColumns`, the text's `rows` too: each line cut into rows of at
    // most that many columns (a full-width character takes two).
    // `hex` says how hexadecimal is read and written: `form` ('auto', 'list' or 'dump'; decode),
    // `write` ('list', 'hex', 'c', 'escape' or 'url'; encode) and `swap` (the bytes of 16-bit
    // words); `dump` in the result tells whether decode read the text as a dump.
    convert(direction, system, text, rowColumns = 0, keepGoing = false, hex = {}) {
      const size = put(text);
      setHex(hex);
      const failed = qw.qw_convert_lines(DIRECTIONS[direction], SYSTEMS[system], size, keepGoing ? 1 : 0) !== 0;
      ++conversions;
      const converted = new ConvertedText(qw.qw_text(), qw.qw_text_size(), null);
      if (rowColumns) converted.cut(rowColumns);
      const result = { converted, failed, errorCount: 0, errors: [], dump: qw.qw_form_read() !== 0, get text() { return converted.toString(); } };
      if (failed) {
        result.errorCount = qw.qw_error_count();
        for (let i = 0, n = qw.qw_error_records(); i < n; i++) {
          result.errors.push({
            line: qw.qw_error_at_line(i), column: qw.qw_error_at_column(i),
            message: text16(qw.qw_error_at_message(i), qw.qw_error_at_units(i)),
            translations: {
              en: text16(qw.qw_error_at_translation(i, 0), qw.qw_error_at_translation_units(i, 0)),
              zh: text16(qw.qw_error_at_translation(i, 1), qw.qw_error_at_translation_units(i, 1)),
            },
            byteStart: qw.qw_error_at_byte_start(i), byteEnd: qw.qw_error_at_byte_end(i),
            markStart: qw.qw_error_at_mark_start(i), markEnd: qw.qw_error_at_mark_end(i),
          });
        }
        result.line = qw.qw_error_line();
        result.column = qw.qw_error_column();
        result.message = text16(qw.qw_error_message(), qw.qw_error_units());
        result.translations = {
          en: text16(qw.qw_error_translation(0), qw.qw_error_translation_units(0)),
          zh: text16(qw.qw_error_translation(1), qw.qw_error_translation_units(1)),
        };
        result.markStart = qw.qw_mark_start();
        result.markEnd = qw.qw_mark_end();
      }
      return result;
    },
    // What characters are (quill show's facts, web/Facts.cpp): `facts('text', system, text)` the
    // records of each character of `text`, `facts('codes', system, list)` those of each code of
    // `system` in `list`; `row(system, n)` the records of the 94 cells of row n of the JIS X 0208
    // grid, each with its code of `system` as `asked`; `find(system, text)` the record of one code
    // or one character, null for anything else. A record holds the fields of quill show's line
    // (web/Facts.cpp) and, when the character was found, its codes, kind, twins and the row and
    // cell that hold it.
    facts(what, system, text) {
      qw.qw_facts(what === 'codes' ? 1 : 0, KINDS[system], put(text));
      return facts();
    },
    row(system, n) {
      qw.qw_facts_row(SYSTEMS[system], n);
      return facts();
    },
    find(system, text) {
      qw.qw_facts_find(SYSTEMS[system], put(text));
      return facts();
    },
    // The characters of `text` that have no code in `system`, in their order, each
    // { start, end, char, form, code }: its place (UTF-16 offsets), its Japanese form and the
    // form's code ('' for none), as quill encode chooses them (web/Forms.cpp).
    forms(system, text) {
      qw.qw_forms(SYSTEMS[system], put(text));
      return JSON.parse(utf8.decode(new Uint8Array(memory.buffer, qw.qw_forms_text(), qw.qw_forms_size())));
    },
    // A file converted as quill converts one: begin, then feed its bytes in pieces, then end.
    // `take` returns the bytes converted and the errors of the lines that failed, each
    // { line, column, message, translations: { en, zh } }, since the last take.
    begin(direction, system, keepGoing, cp932, hex = {}) {
      setHex(hex);
      qw.qw_stream_begin(DIRECTIONS[direction], SYSTEMS[system], keepGoing ? 1 : 0, cp932 ? 1 : 0);
    },
    feed(bytes) { return qw.qw_stream_feed(put(bytes)) !== 0; },
    end(stopped) { return qw.qw_stream_end(stopped ? 1 : 0); },
    // The line that memory ran out in (feed then returns false and end 2), else 0.
    memoryLine() { return qw.qw_stream_memory_line(); },
    take() {
      const output = new Uint8Array(memory.buffer, qw.qw_stream_output(), qw.qw_stream_output_size()).slice();
      const errors = [];
      const translation = (i, language) => utf8Message.decode(new Uint8Array(
        memory.buffer, qw.qw_stream_error_translation(i, language), qw.qw_stream_error_translation_size(i, language)));
      for (let i = 0, n = qw.qw_stream_error_count(); i < n; i++) {
        const message = new Uint8Array(memory.buffer, qw.qw_stream_error_message(i), qw.qw_stream_error_message_size(i));
        errors.push({
          line: qw.qw_stream_error_line(i),
          column: qw.qw_stream_error_column(i),
          message: utf8Message.decode(message),
          translations: { en: translation(i, 0), zh: translation(i, 1) },
        });
      }
      qw.qw_stream_take();
      return { output, errors };
    },
  };
}

const DIRECTIONS = { decode: 0, encode: 1 };
const HEX_FORMS = ['auto', 'list', 'dump'];
const WRITE_FORMS = ['list', 'hex', 'c', 'escape', 'url'];
const SYSTEMS = { sjis: 0, jis: 1, fanuc: 2 };
// The kinds of code that facts('codes', ...) reads besides the systems, as quill show -f names them.
const KINDS = { ...SYSTEMS, kuten: 3, unicode: 4, euc: 5, utf8: 6 };

if (typeof module !== 'undefined') module.exports = { loadQuillamor };
