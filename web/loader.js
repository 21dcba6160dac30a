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
  const utf16 = new TextDecoder('utf-16le');
  const utf8 = new TextDecoder('utf-8');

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
  const facts = () => JSON.parse(utf8.decode(new Uint8Array(memory.buffer, qw.qw_facts_text(), qw.qw_facts_size())));
  const text16 = (at, units) => utf16.decode(new Uint16Array(memory.buffer, at, units));

  return {
    // Converts the lines of `text` (direction 'decode' or 'encode', system 'sjis', 'jis' or
    // 'fanuc') up to the first that fails. Returns the text that converted and, for a failure,
    // its line, column (characters), message and the part of `text` to mark (UTF-16 offsets).
    convert(direction, system, text) {
      const size = put(text);
      const failed = qw.qw_convert(DIRECTIONS[direction], SYSTEMS[system], size) !== 0;
      const shown = qw.qw_text_ascii() ? utf8.decode(new Uint8Array(memory.buffer, qw.qw_text(), qw.qw_text_size()))
                                      : text16(qw.qw_text(), qw.qw_text_size());
      const result = { text: shown, failed };
      if (failed) {
        result.line = qw.qw_error_line();
        result.column = qw.qw_error_column();
        result.message = text16(qw.qw_error_message(), qw.qw_error_units());
        result.markStart = qw.qw_mark_start();
        result.markEnd = qw.qw_mark_end();
      }
      return result;
    },
    // What characters are (quill show's facts, web/Facts.cpp): `facts('text', system, text)` the
    // records of each character of `text`, `facts('codes', system, list)` those of each code of
    // `system` in `list`; `row(system, n)` the records of the 94 cells of row n of the JIS X 0208
    // grid, each with its code of `system` as `asked`; `find(system, text)` the record of one code
    // or one character, null for anything else. A record holds quill show --tsv's line and, when
    // the character was found, its codes, kind, twins and the row and cell that hold it.
    facts(what, system, text) {
      qw.qw_facts(what === 'codes' ? 1 : 0, SYSTEMS[system], put(text));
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
    // A file converted as quill converts one: begin, then feed its bytes in pieces, then end.
    // `take` returns the bytes converted and the error lines (":LINE:COLUMN: message") since the
    // last take.
    begin(direction, system, keepGoing, cp932) {
      qw.qw_stream_begin(DIRECTIONS[direction], SYSTEMS[system], keepGoing ? 1 : 0, cp932 ? 1 : 0);
    },
    feed(bytes) { return qw.qw_stream_feed(put(bytes)) !== 0; },
    end(stopped) { return qw.qw_stream_end(stopped ? 1 : 0); },
    take() {
      const output = new Uint8Array(memory.buffer, qw.qw_stream_output(), qw.qw_stream_output_size()).slice();
      const errors = utf8.decode(new Uint8Array(memory.buffer, qw.qw_stream_errors(), qw.qw_stream_errors_size()));
      qw.qw_stream_take();
      return { output, errors };
    },
  };
}

const DIRECTIONS = { decode: 0, encode: 1 };
const SYSTEMS = { sjis: 0, jis: 1, fanuc: 2 };

if (typeof module !== 'undefined') module.exports = { loadQuillamor };
