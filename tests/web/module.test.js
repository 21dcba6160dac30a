// The page's WebAssembly module against the native quill: every 2- and 4-digit code decoded and
// every BMP character encoded, in all three code systems, as files (the module's line stream,
// fed in uneven pieces, with and without keep-going, UTF-8 and code page 932 text) and line by
// line (the typed conversion); and the facts of every BMP character, every code and every cell
// of the JIS X 0208 grid against quill show. Each quill run converts one whole file of cases.
//
//   QUILLAMOR_QUILL=build/native-release/cli/quill QUILLAMOR_WASM=build/wasm/web/quillamor.wasm \
//     node --test tests/web/module.test.js
'use strict';
const test = require('node:test');
const assert = require('node:assert/strict');
const fs = require('node:fs');
const path = require('node:path');
const { spawnSync } = require('node:child_process');
const { loadQuillamor } = require('../../web/loader.js');

const root = path.resolve(__dirname, '../..');
const quillPath = path.resolve(root, process.env.QUILLAMOR_QUILL || 'build/native-release/cli/quill');
const wasmPath = path.resolve(root, process.env.QUILLAMOR_WASM || 'build/wasm/web/quillamor.wasm');
const SYSTEMS = ['sjis', 'jis', 'fanuc'];
const scratch = fs.mkdtempSync(path.join(require('node:os').tmpdir(), 'quillamor-web-'));
const hex = (n, digits) => n.toString(16).toUpperCase().padStart(digits, '0');

// Every two-digit code, then every four-digit code, one a line.
const codeLines = [];
for (let n = 0; n < 0x100; n++) codeLines.push(hex(n, 2));
for (let n = 0; n < 0x10000; n++) codeLines.push(hex(n, 4));
// Every BMP character but the line breaks and the surrogates, one a line, as UTF-8.
const characterLines = [];
for (let n = 0; n < 0x10000; n++) {
  if (n === 0x0A || n === 0x0D || (n >= 0xD800 && n <= 0xDFFF)) continue;
  characterLines.push(String.fromCharCode(n));
}
// Every byte and every pair of bytes whose first is no ASCII byte, one a line: code page 932 text
// and bytes that are none.
const byteLines = [];
for (let a = 0; a < 0x100; a++) {
  if (a !== 0x0A && a !== 0x0D) byteLines.push(Buffer.from([a]));
}
for (let a = 0x80; a < 0x100; a++) {
  for (let b = 0; b < 0x100; b++) if (b !== 0x0A && b !== 0x0D) byteLines.push(Buffer.from([a, b]));
}

const joinText = (lines) => Buffer.from(lines.join('\n') + '\n', 'utf8');
const joinBytes = (lines) => Buffer.concat(lines.flatMap((l) => [l, Buffer.from('\n')]));

// quill's messages are the window's Japanese ones under a Japanese locale, the module's
// translations its English (LC_ALL=C) and Chinese (zh_CN.UTF-8) ones.
const LOCALES = { ja: 'ja_JP.UTF-8', en: 'C', zh: 'zh_CN.UTF-8' };

// quill's arguments for the hexadecimal forms `hex` of the loader's convert and begin.
function hexArgs(direction, hex) {
  const args = [];
  if (direction === 'decode' && hex.form) args.push('--form', hex.form);
  if (direction === 'encode' && hex.write) args.push('--form', hex.write);
  if (hex.swap) args.push('--swap');
  return args;
}

function quill(direction, system, keepGoing, cp932, input, hex = {}, language = 'ja') {
  const args = [direction, direction === 'decode' ? '-f' : '-t', system, cp932 ? '--cp932' : '--utf8'];
  if (keepGoing) args.push('-k');
  args.push(...hexArgs(direction, hex));
  // Standard input from a file: quill stops reading at a failing line without -k.
  const file = path.join(scratch, 'input');
  fs.writeFileSync(file, input);
  const fd = fs.openSync(file, 'r');
  const env = { ...process.env, LC_ALL: LOCALES[language] };
  const run = spawnSync(quillPath, args, { stdio: [fd, 'pipe', 'pipe'], maxBuffer: 1 << 30, env });
  fs.closeSync(fd);
  assert.equal(run.error, undefined, `${quillPath} did not run`);
  return { output: run.stdout, errors: run.stderr, status: run.status };
}

// The module's error records as quill's error lines of an input without a name: their Japanese
// message, or its translation into `language`.
const errorLines = (errors, language = 'ja') =>
  errors.map((e) => `:${e.line}:${e.column}: ${language === 'ja' ? e.message : e.translations[language]}\n`).join('');

// The module's line stream over `input`, fed in pieces of `piece` bytes.
function stream(engine, direction, system, keepGoing, cp932, input, piece, hex = {}) {
  engine.begin(direction, system, keepGoing, cp932, hex);
  const outputs = [];
  const lines = { ja: '', en: '', zh: '' };
  const take = () => {
    const taken = engine.take();
    outputs.push(taken.output);
    for (const language of Object.keys(lines)) lines[language] += errorLines(taken.errors, language);
  };
  let stopped = false;
  for (let at = 0; at < input.length && !stopped; at += piece) {
    stopped = !engine.feed(input.subarray(at, at + piece));
    take();
  }
  const status = engine.end(stopped);
  take();
  return { output: Buffer.concat(outputs), errors: lines.ja, translations: lines, status };
}

// quill's error lines read "-:LINE:COLUMN: message"; the module's ":LINE:COLUMN: message".
const places = (errors) => errors.split('\n').filter(Boolean).map((l) => /^-?:(\d+:\d+):/.exec(l)[1]);

function compare(engine, direction, system, keepGoing, cp932, input, piece, hex = {}) {
  const want = quill(direction, system, keepGoing, cp932, input, hex);
  const got = stream(engine, direction, system, keepGoing, cp932, input, piece, hex);
  const what = `${direction} ${system}${keepGoing ? ' -k' : ''}${cp932 ? ' --cp932' : ''}`;
  assert.ok(want.output.equals(got.output), `${what}: the converted bytes differ`);
  assert.equal(got.status, want.status, `${what}: exit status`);
  if (cp932) {
    // quill writes these messages in code page 932, the module hands them to the page in UTF-8.
    assert.deepEqual(places(got.errors), places(want.errors.toString('latin1')), `${what}: error places`);
  } else {
    // quill tells on standard error that auto read a dump; the module's page shows it.
    const lines = (text) => text.split('\n').filter((l) => l && !l.startsWith('quill: '));
    assert.deepEqual(lines(got.errors).map((l) => '-' + l), lines(want.errors.toString('utf8')), `${what}: error lines`);
    for (const language of ['en', 'zh']) {
      const translated = quill(direction, system, keepGoing, cp932, input, hex, language);
      assert.deepEqual(lines(got.translations[language]).map((l) => '-' + l), lines(translated.errors.toString('utf8')),
        `${what}: error lines in ${language}`);
    }
  }
  return want;
}

// The lines that quill -k converts: a file of them converts to its end without keep-going too.
function goodLines(lines, errors) {
  const bad = new Set(errors.toString('utf8').split('\n').filter(Boolean).map((l) => Number(/^-:(\d+):/.exec(l)[1])));
  return lines.filter((_, i) => !bad.has(i + 1));
}

let engine;
test.before(async () => {
  engine = await loadQuillamor(fs.readFileSync(wasmPath));
});
test.after(() => fs.rmSync(scratch, { recursive: true, force: true }));

for (const system of SYSTEMS) {
  test(`decode ${system}: every 2- and 4-digit code, as quill decodes it`, () => {
    const input = joinText(codeLines);
    for (const cp932 of [false, true]) {
      const all = compare(engine, 'decode', system, true, cp932, input, 65537);
      assert.ok(all.errors.length > 0, 'some codes fail');
      compare(engine, 'decode', system, false, cp932, input, 4096);
      const good = goodLines(codeLines, all.errors);
      assert.ok(good.length > 10000);
      compare(engine, 'decode', system, false, cp932, joinText(good), 1 << 20);
    }
  });

  test(`encode ${system}: every BMP character and every code page 932 byte pair, as quill encodes them`, () => {
    const text = joinText(characterLines);
    const all = compare(engine, 'encode', system, true, false, text, 65537);
    compare(engine, 'encode', system, false, false, text, 7);
    compare(engine, 'encode', system, false, false, joinText(goodLines(characterLines, all.errors)), 1 << 20);
    const bytes = joinBytes(byteLines);
    const allBytes = compare(engine, 'encode', system, true, true, bytes, 65537);
    compare(engine, 'encode', system, false, true, bytes, 4096);
    compare(engine, 'encode', system, false, true, joinBytes(goodLines(byteLines, allBytes.errors)), 1 << 20);
  });

  for (const [direction, lines] of [['decode', codeLines], ['encode', characterLines]]) {
    test(`typed ${direction} ${system}: each line as quill converts it`, () => {
      const run = quill(direction, system, true, false, joinText(lines));
      const outputs = run.output.toString('utf8').split('\n');
      const failures = new Map();
      for (const line of run.errors.toString('utf8').split('\n').filter(Boolean)) {
        const m = /^-:(\d+):(\d+): (.*)$/s.exec(line);
        failures.set(Number(m[1]), { column: Number(m[2]), message: m[3], translations: {} });
      }
      for (const language of ['en', 'zh']) {
        const translated = quill(direction, system, true, false, joinText(lines), {}, language);
        for (const line of translated.errors.toString('utf8').split('\n').filter(Boolean)) {
          const m = /^-:(\d+):\d+: (.*)$/s.exec(line);
          failures.get(Number(m[1])).translations[language] = m[2];
        }
      }
      lines.forEach((line, i) => {
        const got = engine.convert(direction, system, line);
        const failure = failures.get(i + 1);
        if (failure) {
          assert.equal(got.failed, true, `line ${JSON.stringify(line)} fails`);
          assert.deepEqual({ column: got.column, message: got.message, translations: got.translations }, failure,
            `line ${JSON.stringify(line)}`);
        } else {
          assert.deepEqual({ failed: got.failed, text: got.text }, { failed: false, text: outputs[i] },
            `line ${JSON.stringify(line)}`);
        }
      });
      // All lines at once: every line up to the first failing one, as quill without -k writes them.
      const whole = engine.convert(direction, system, lines.join('\n'));
      const first = Math.min(...failures.keys());
      assert.equal(whole.line, first);
      assert.equal(whole.text.split('\n').slice(0, first - 1).join('\n'), outputs.slice(0, first - 1).join('\n'));
      // Going on past failing lines, as quill -k: every other line as quill writes it, every
      // failing line counted, the first thousand recorded in order as quill reports them.
      const kept = engine.convert(direction, system, lines.join('\n'), 0, true);
      const keptLines = kept.text.split('\n');
      assert.equal(keptLines.length, lines.length);
      keptLines.forEach((got, i) => { if (!failures.has(i + 1)) assert.equal(got, outputs[i], `line ${i + 1}`); });
      assert.equal(kept.errorCount, failures.size);
      const want = [...failures].slice(0, 1000).map(([line, f]) => ({ line, ...f }));
      assert.deepEqual(kept.errors.map((e) => ({ line: e.line, column: e.column, message: e.message, translations: e.translations })),
        want);
    });
  }
}

test('typed: what converted before the failing token or character stays, and the mark covers it', () => {
  const cases = [
    // [direction, system, input, text, line, column, mark]
    ['decode', 'sjis', '82A0 41\n41 G1 42', 'あA\nA', 2, 4, 'G1'],
    ['decode', 'jis', '2422 2424 G1', 'あい', 1, 11, 'G1'],
    ['decode', 'jis', '2422  2424', '', 1, 6, ' '],
    ['decode', 'fanuc', '6422 ZZ22', '', 1, 6, 'ZZ22'],
    ['encode', 'jis', 'あいA\nxⅰy', '2422 2424 41\n78', 2, 2, 'ⅰ'],
    ['encode', 'sjis', 'A😀B', '41', 1, 2, '😀'],
    ['decode', 'sjis', '41\r\n42\r\nG1', 'A\r\nB\r\n', 3, 1, 'G1'],
    ['decode', 'sjis', '41\r\nG\r\nGH\r\n', 'A\r\n\r\n', 3, 1, 'GH'],
  ];
  for (const [direction, system, input, text, line, column, mark] of cases) {
    const got = engine.convert(direction, system, input);
    assert.deepEqual({ text: got.text, line: got.line, column: got.column }, { text, line, column }, input);
    assert.equal(input.slice(got.markStart, got.markEnd) || ' ', mark, `mark in ${JSON.stringify(input)}`);
  }
});

test('typed, going on: every failing line recorded with its token\'s place in bytes and UTF-16 units', () => {
  const cases = [
    // [direction, system, input, text, [line, column, token] of each failing line]
    ['decode', 'sjis', 'G1 41\n82A0\n41 ZZ 42\n\n43 G2', '\nあ\nA\n\nC', [[1, 1, 'G1'], [3, 4, 'ZZ'], [5, 4, 'G2']]],
    ['decode', 'jis', '2422  2424\r\n2422\r\nX\r\nZZ', '\r\nあ\r\n\r\n', [[1, 6, ''], [4, 1, 'ZZ']]],
    ['encode', 'jis', '😀あ\nⅰ\nい😀', '\n\n2424', [[1, 1, '😀'], [2, 1, 'ⅰ'], [3, 2, '😀']]],
    ['decode', 'fanuc', '6422 6424', 'あい', []],
  ];
  const bytes = (s) => Buffer.byteLength(s);
  for (const [direction, system, input, text, failing] of cases) {
    const got = engine.convert(direction, system, input, 0, true);
    assert.deepEqual({ text: got.text, failed: got.failed, count: got.errorCount }, { text, failed: failing.length > 0, count: failing.length }, input);
    assert.deepEqual(got.errors.map((e) => [e.line, e.column, input.slice(e.markStart, e.markEnd)]), failing, input);
    const utf8 = Buffer.from(input);
    for (const e of got.errors) {
      assert.equal(utf8.subarray(e.byteStart, e.byteEnd).toString(), input.slice(e.markStart, e.markEnd), input);
      assert.equal(e.byteStart, bytes(input.slice(0, e.markStart)), input);
    }
    // Stopping at the first: the same first record, and nothing after its line.
    const stopped = engine.convert(direction, system, input);
    assert.equal(stopped.errorCount, failing.length ? 1 : 0, input);
    if (failing.length) assert.deepEqual([stopped.line, stopped.column, stopped.markStart], [got.errors[0].line, got.errors[0].column, got.errors[0].markStart]);
  }
});

test('typed: the rows of the converted text, and reading it after the next conversion', () => {
  const cases = [
    // [direction, system, input, row columns (a full-width character takes two), the text of each row]
    ['decode', 'sjis', '', 3, ['']],
    ['decode', 'sjis', '41 42 43', 3, ['ABC']],
    ['decode', 'sjis', '41 42 43 44', 3, ['ABC', 'D']],
    ['decode', 'sjis', '82A0 82A2 82A4 82A6 82A8 82A9 82AB', 6, ['あいう', 'えおか', 'き']],
    ['decode', 'sjis', '82A0 82A2 82A4', 5, ['あい', 'う']],  // a full-width character does not fit in the last column
    ['decode', 'sjis', '82A0 82A2', 1, ['あ', 'い']],  // a row holds one character at least
    ['decode', 'sjis', 'B1 B2 B3 82A0 DF', 4, ['ｱｲｳ', 'あﾟ']],  // half-width katakana take one column
    ['decode', 'sjis', '8260 8260 41', 4, ['ＡＡ', 'A']],  // full-width Latin letters two
    ['decode', 'sjis', '41 82A0 42 82A2\n\n43\n', 3, ['Aあ', 'Bい\n', '\n', 'C\n', '']],
    ['decode', 'sjis', '41\r\n82A0 82A2 82A4', 4, ['A\r\n', 'あい', 'う']],
    ['encode', 'jis', 'あい\nA', 8, ['2422 242', '4\n', '41']],
  ];
  const rowsOf = (converted, starts) =>
    starts.map((start, i) => converted.slice(start, i + 1 < starts.length ? starts[i + 1] : converted.length));
  for (const [direction, system, input, rowColumns, rows] of cases) {
    const { converted } = engine.convert(direction, system, input, rowColumns);
    assert.deepEqual(rowsOf(converted, Array.from(converted.rows)), rows, JSON.stringify(input));
    assert.equal(converted.toString(), rows.join(''));
  }
  // Long lines of ASCII, kana, half-width katakana and full-width letters mixed, against the
  // rule as a plain loop over their characters, at many widths.
  const width = (c) => (c.codePointAt(0) < 0x80 || (c >= '\uFF61' && c <= '\uFF9F') ? 1 : 2);
  const cutRows = (text, columns) => text.split(/(?<=\n)/).flatMap((line) => {
    const rows = [];
    let row = '', taken = 0;
    for (const c of line) {
      const w = width(c);
      if (c !== '\n' && taken !== 0 && taken + w > columns) {
        rows.push(row);
        row = '';
        taken = 0;
      }
      row += c;
      taken += w;
    }
    rows.push(row);
    return rows;
  });
  const pieces = ['A', '0', ' ', 'あ', '漢', 'ｱ', 'ﾟ', 'Ａ', '①', 'Ω'];
  let seed = 11;
  const random = (n) => (seed = (seed * 1103515245 + 12345) % 2147483648) % n;
  for (let k = 0; k < 40; k++) {
    // Long stretches of one kind (ASCII above all, which the module steps over 16 bytes at a time).
    let text = '';
    while (text.length < 400) text += pieces[random(pieces.length)].repeat(1 + random(k % 2 ? 40 : 3)) + (random(30) === 0 ? '\n' : '');
    text = text.replace(/\n$/, '');
    const list = engine.convert('encode', 'sjis', text).text;
    for (const columns of [1, 2, 7, 16, 17, 33, 62, 160]) {
      const { converted } = engine.convert('decode', 'sjis', list.replace(/\n$/, ''), columns);
      assert.equal(converted.toString(), text);
      assert.deepEqual(rowsOf(converted, Array.from(converted.rows)), cutRows(text, columns), `${columns} columns`);
    }
  }
  // Cut anew to other columns, the same text gives the rows of those columns.
  const { converted } = engine.convert('decode', 'sjis', '82A0 82A2 82A4 41', 3);
  assert.deepEqual(rowsOf(converted, Array.from(converted.rows)), ['あ', 'い', 'うA']);
  assert.deepEqual(rowsOf(converted, Array.from(converted.cut(5))), ['あい', 'うA']);
  assert.deepEqual(Array.from(converted.rows), [0, 6]);
  // A converted text is the module's until the next conversion writes over it: read whole
  // before, it stays; read after, it is refused rather than given the next one's bytes.
  const kept = engine.convert('decode', 'sjis', '82A0 41');
  assert.equal(kept.text, 'あA');
  const lost = engine.convert('decode', 'sjis', '82A2 42');
  engine.convert('decode', 'sjis', '43');
  assert.equal(kept.text, 'あA');
  assert.throws(() => lost.converted.slice(0, 3), /after the next conversion/);
  assert.throws(() => lost.text, /after the next conversion/);
  assert.throws(() => lost.converted.cut(4), /after the next conversion/);
});

test('stream: seeded random texts of many characters a line, as quill encodes them', () => {
  // Characters of every kind the encoding's vector code sorts: ASCII, two- and three-byte UTF-8
  // with codes, half-width katakana (two-digit codes), characters without a code, and CR.
  const pool = [...'AZaz09 ~\t', '§', '¨', 'あ', 'ア', '亜', '熙', '①', 'ｱ', 'ﾟ', 'é', '€', '😀', '\r', '\u0000'];
  let seed = 20261217;
  const next = (n) => {
    seed = (seed * 1103515245 + 12345) % 2147483648;
    return seed % n;
  };
  const lines = [];
  for (let i = 0; i < 3000; i++) {
    const length = next(4) === 0 ? next(300) : next(40);
    let line = '';
    // Most lines hold only characters with codes, so that the vector code runs over long stretches.
    const kinds = next(3) === 0 ? pool.length : pool.length - 5;
    for (let k = 0; k < length; k++) line += pool[next(kinds)];
    lines.push(line);
  }
  const input = joinText(lines);
  for (const system of SYSTEMS) {
    for (const piece of [7, 1 << 16]) compare(engine, 'encode', system, true, false, input, piece);
  }
});

test('stream: a byte order mark and CR LF line endings read as quill reads them', () => {
  const input = Buffer.concat([Buffer.from([0xEF, 0xBB, 0xBF]), Buffer.from('82A0\r\n41 G1\r\n42')]);
  for (const piece of [1, 2, 5, 1 << 16]) compare(engine, 'decode', 'sjis', true, false, input, piece);
});

// quill show --tsv's lines for `input` (standard input), the header line left out.
function show(args, input) {
  const run = spawnSync(quillPath, ['show', '--tsv', ...args], { input, maxBuffer: 1 << 30 });
  assert.equal(run.error, undefined, `${quillPath} did not run`);
  const lines = run.stdout.toString('utf8').split('\n');
  assert.equal(lines.shift(), 'char\tUnicode\tShift-JIS\tJIS\tFANUC\trow-cell\tkind\tEUC-JP\tUTF-8\tUTF-16\tstrokes\t' +
    'radical\tname\tmeaning\treading\tnotes');
  assert.equal(lines.pop(), '');
  return { lines, status: run.status };
}

// A record's fields as quill show --tsv writes its line: the character's, or the reason.
const tsv = (r) => (r.found ? [r.char, r.unicode, r.sjis, r.jis, r.fanuc, r.rowCell, r.kind, r.euc, r.utf8, r.utf16,
  r.strokes, r.radical, r.name, r.meaning, r.readings, r.notes].join('\t') : r.reason);

// A found record's fields against its own line: the codes and row-cell are the line's columns, its
// twins and the code Windows writes are those the notes name.
function checkFields(r) {
  const line = tsv(r), fields = line.split('\t');
  assert.deepEqual([r.sjis, r.jis, r.fanuc, r.code.rowCell], fields.slice(2, 6), line);
  assert.equal(fields[1], 'U+' + r.codePoint.toString(16).toUpperCase().padStart(4, '0'), line);
  for (const twin of r.twins) {
    assert.ok(fields[15].includes(`${twin.code} (${twin.rowCell === '-' ? '' : twin.rowCell + ' '}`), line);
  }
  // The notes on the twins come before the Japanese forms, which name each form's codes.
  const [twinNotes, ...forms] = fields[15].split('; Japanese form ');
  if (r.twins.length) assert.ok(twinNotes.endsWith(`Windows writes ${r.code.code}`), line);
  assert.equal(forms.length + (twinNotes.startsWith('Japanese form ') ? 1 : 0), r.forms.length, line);
  // The cell that holds it: its code's, else its first twin's in rows 1-94.
  const held = [r.code, ...r.twins].find((c) => c.row !== 0) || { row: 0, cell: 0 };
  assert.deepEqual([r.row, r.cell], [held.row, held.cell], line);
}

// A module whose memory may grow to 64 MB only (quillamor-64mb.wasm, built beside the page's):
// a line larger than that stops the file where memory runs out, with the line, the lines before
// it kept and the status quill gives (2), and no exception; the module converts the next file.
test('stream: a line larger than the module may grow to ends with the line where memory ran out', async () => {
  const small = await loadQuillamor(fs.readFileSync(path.join(path.dirname(wasmPath), 'quillamor-64mb.wasm')));
  const slice = Buffer.from('\u3042'.repeat(1 << 20), 'utf8');  // 3 MB of text, no line feed
  for (const [direction, system, first, piece] of [
    ['encode', 'jis', Buffer.from('A\n'), slice],
    ['decode', 'sjis', Buffer.from('41\n'), Buffer.from('82A0 '.repeat(600000))],
  ]) {
    small.begin(direction, system, false, false);
    let fed = small.feed(first), slices = 0;
    while (fed && slices < 100) {
      fed = small.feed(piece);
      slices += 1;
    }
    const { output, errors } = small.take();
    assert.equal(fed, false, `${direction}: memory ran out within ${slices} slices`);
    assert.equal(small.memoryLine(), 2);
    assert.equal(small.end(true), 2);
    assert.deepEqual([Buffer.from(output).toString(), errors], [direction === 'encode' ? '41\n' : 'A\n', []]);
    small.begin('decode', 'sjis', false, false);
    assert.equal(small.feed(Buffer.from('82A0 41\n')), true);
    assert.equal(small.end(false), 0);
    assert.deepEqual([Buffer.from(small.take().output).toString(), small.memoryLine()], ['\u3042A\n', 0]);
  }
});

test('facts: every BMP character in one call, as quill show --tsv lists them', () => {
  const text = characterLines.join('');
  const want = show([], text);
  assert.equal(want.status, 1);  // characters outside code page 932 give their reason
  const got = engine.facts('text', 'sjis', text);
  assert.equal(got.length, want.lines.length);
  assert.deepEqual(got.map(tsv), want.lines);
  const found = got.filter((r) => r.found);
  assert.ok(found.length > 7000 && found.length < got.length);
  for (const r of found) checkFields(r);
  // The twins and JIS forms are there: 纊 with its NEC-selected twin, 〜 with its Windows form.
  assert.deepEqual(got.find((r) => r.codePoint === 0x7E8A).twins.map((t) => t.code), ['ED40']);
  assert.equal(got.find((r) => r.codePoint === 0x301C).windowsForm, 0xFF5E);
});

// The kinds of code beyond the systems read the same list: 2 and 4 hexadecimal digits are every
// BMP code point, every EUC-JP code of two bytes and every UTF-8 character of one or two.
for (const kind of ['kuten', 'unicode', 'euc', 'utf8']) {
  test(`facts: every 2- and 4-digit token as a ${kind} code in one call, as quill show -f lists them`, () => {
    const list = codeLines.join(' ') + ' 16-01 U+6F22 20区33点';
    const want = show(['-f', kind], list);
    const got = engine.facts('codes', kind, list);
    assert.deepEqual(got.map(tsv), want.lines);
    assert.ok(got.filter((r) => r.found).length > 90, kind);
  });
}

for (const system of SYSTEMS) {
  test(`facts: every 2- and 4-digit ${system} code in one call, as quill show -f lists them`, () => {
    const list = codeLines.join(' ');
    const want = show(['-f', system], list);
    const got = engine.facts('codes', system, list);
    assert.deepEqual(got.map(tsv), want.lines);
    assert.deepEqual(got.map((r) => r.asked), codeLines);
    for (const r of got.filter((r) => r.found)) checkFields(r);
  });

  test(`facts: the 94 cells of each row of the grid in ${system}, as quill show -f lists their codes`, () => {
    const rows = [];
    for (let row = 1; row <= 94; row++) rows.push(engine.row(system, row));
    assert.ok(rows.every((cells) => cells.length === 94));
    const codes = rows.flat().map((r) => r.asked);
    if (system === 'jis') {
      // A JIS code is 0x20 + row, 0x20 + cell.
      const arithmetic = [];
      for (let row = 1; row <= 94; row++) for (let cell = 1; cell <= 94; cell++) arithmetic.push(hex((0x20 + row) << 8 | (0x20 + cell), 4));
      assert.deepEqual(codes, arithmetic);
    }
    assert.deepEqual(rows.flat().map(tsv), show(['-f', system], codes.join('\n')).lines);
    // Each character of rows 1-8 and 16-84 (JIS X 0208 proper) lies in the cell it is listed in.
    rows.forEach((cells, k) => cells.forEach((r, c) => {
      if (r.found && r.code.row === k + 1) assert.deepEqual([r.row, r.cell], [k + 1, c + 1], tsv(r));
    }));
    assert.deepEqual([], [engine.row(system, 0), engine.row(system, 95)].flat());
  });
}

test('facts: what the table search takes, a code of the system or one character', () => {
  const cases = [
    // [system, looked for, row, cell, the character's field or null for no record]
    ['jis', '3441', 20, 33, '漢'],
    ['sjis', ' 8abf ', 20, 33, '漢'],
    ['fanuc', '　漢　', 20, 33, '漢'],
    ['sjis', 'FA5C', 89, 1, '纊'],
    ['sjis', '髙', 92, 66, '髙'],
    ['sjis', 'ｱ', 0, 0, 'ｱ'],
    // Code points and row-cells when marked as such, in every system; the kinds by name.
    ['sjis', 'U+6F22', 20, 33, '漢'],
    ['fanuc', 'u+6f22', 20, 33, '漢'],
    ['jis', '20-33', 20, 33, '漢'],
    ['fanuc', '20区33点', 20, 33, '漢'],
    ['sjis', '区点2033', 20, 33, '漢'],
    ['sjis', 'euc B4C1', 20, 33, '漢'],
    ['jis', 'utf8:E6BCA2', 20, 33, '漢'],
    ['fanuc', 'unicode 6F22', 20, 33, '漢'],
    ['jis', 'kuten 2033', 20, 33, '漢'],
    ['jis', 'sjis 8ABF', 20, 33, '漢'],
    ['sjis', 'fanuc 7441', 20, 33, '漢'],
    ['sjis', '漢字', null, null, null],
    ['sjis', 'euc', null, null, null],
    ['sjis', '8 A', null, null, null],
    ['sjis', '', null, null, null],
  ];
  for (const [system, text, row, cell, char] of cases) {
    const got = engine.find(system, text);
    if (char === null) {
      assert.equal(got, null, text);
    } else {
      assert.deepEqual([got.row, got.cell, got.char], [row, cell, char], text);
    }
  }
  // A code without a character, and no code, give quill show's reason.
  assert.deepEqual(engine.find('sjis', '8540'), { found: false, reason: show(['-f', 'sjis'], '8540').lines[0], asked: '8540' });
  assert.equal(engine.find('jis', '7F21').reason, show(['-f', 'jis'], '7F21').lines[0]);
  assert.equal(engine.find('jis', 'G1'), null);
  // Unmarked, 6F22 and 2033 are codes of the system, not a code point or a row-cell.
  assert.equal(engine.find('sjis', '6F22').reason, show(['-f', 'sjis'], '6F22').lines[0]);
  assert.equal(engine.find('jis', '2033').reason, show(['-f', 'jis'], '2033').lines[0]);
  assert.equal(engine.find('sjis', '99-01').reason, show(['-f', 'kuten'], '99-01').lines[0]);
  assert.equal(engine.find('jis', 'U+1F600').reason, show(['-f', 'unicode'], 'U+1F600').lines[0]);
});

// Dumps: the real tools' dumps of texts whose characters fall across the tools' lines, decoded
// by the typed conversion and by the file stream as quill decodes them; encode's dumps the same.
const tool = (command, args, input) => {
  const run = spawnSync(command, args, { input, maxBuffer: 1 << 30 });
  assert.equal(run.status, 0, `${command} ${args.join(' ')}`);
  return run.stdout;
};
const cp932 = (text) => tool('iconv', ['-f', 'UTF-8', '-t', 'CP932'], Buffer.from(text, 'utf8'));
const DUMP_TEXTS = ['A漢字とカタカナ、ｶﾀｶﾅ（半角）、記号①②③と英数ABC123。\n改行の後も続く日本語のテキストです。\n',
  'x' + '日本語のテキスト'.repeat(9) + '\n終わり'];
const dumpsOf = (bytes) => [
  ['xxd', tool('xxd', [], bytes)],
  ['xxd -p', tool('xxd', ['-p'], bytes)],
  ['hexdump -C', tool('hexdump', ['-C'], bytes)],
  ['od -Ax -tx1', tool('od', ['-Ax', '-tx1'], bytes)],
  ["python b''", tool('python3', ['-c', 'import sys; print(repr(sys.stdin.buffer.read()))'], bytes)],
  ['urllib.parse.quote', tool('python3', ['-c', 'import sys, urllib.parse; print(urllib.parse.quote(sys.stdin.buffer.read()))'], bytes)],
];

test('typed decode of dumps: the text, and the form read', () => {
  for (const text of DUMP_TEXTS) {
    for (const [name, dump] of dumpsOf(cp932(text))) {
      for (const form of ['auto', 'dump']) {
        const got = engine.convert('decode', 'sjis', dump.toString('latin1'), 0, false, { form });
        assert.deepEqual({ failed: got.failed, text: got.text, dump: got.dump }, { failed: false, text, dump: true },
          `${name}, ${form}: ${got.message}`);
      }
    }
  }
  const list = engine.convert('decode', 'sjis', '82A0 41', 0, false, { form: 'auto' });
  assert.deepEqual({ text: list.text, dump: list.dump }, { text: 'あA', dump: false });
  // A list's token that a list would read cut is refused, the token named as typed.
  const cut = engine.convert('decode', 'jis', '2422\n2422 242224', 0, false, { form: 'auto' });
  assert.deepEqual({ failed: cut.failed, line: cut.line, column: cut.column }, { failed: true, line: 2, column: 6 });
  assert.ok(cut.message.startsWith('242224: '), cut.message);
  assert.equal(engine.convert('decode', 'sjis', '82a082a241', 0, false, { form: 'list' }).text, 'あ');
});

test('dumps as files, as quill decodes them: every tool, JIS and FANUC, swapped words, errors', () => {
  for (const text of DUMP_TEXTS) {
    for (const [, dump] of dumpsOf(cp932(text))) {
      for (const hex of [{}, { form: 'dump' }]) compare(engine, 'decode', 'sjis', false, false, dump, 7, hex);
    }
  }
  const iso = tool('python3', ['-c', 'import sys; sys.stdout.buffer.write("日本語とASCII\\nの混在".encode("iso2022_jp"))'], '');
  compare(engine, 'decode', 'jis', false, false, tool('xxd', ['-p'], iso), 5);
  compare(engine, 'decode', 'fanuc', false, false, Buffer.from('6422642464226424\n'), 3, { form: 'dump' });
  compare(engine, 'decode', 'sjis', false, false, Buffer.from('a082a282\n'), 3, { swap: true });
  for (const bad of ['82a0 8G\n', '82a0\n0x82, 0xZ1\n', '82a080\n', '4241\n43\n']) {
    for (const keepGoing of [false, true]) {
      const want = compare(engine, 'decode', 'sjis', keepGoing, false, Buffer.from(bad), 2, { form: 'dump', swap: bad === '4241\n43\n' });
      assert.equal(want.status, 1, bad);
    }
  }
});

test('encode writes every form as quill does, and decode reads it back', () => {
  const text = 'あいうえお漢字 ABC\n二行目。\n';
  for (const system of SYSTEMS) {
    for (const write of ['hex', 'c', 'escape', 'url']) {
      for (const swap of [false, true]) {
        const written = compare(engine, 'encode', system, false, false, Buffer.from(text), 4, { write, swap });
        const read = stream(engine, 'decode', system, false, false, written.output, 9, { form: 'dump', swap });
        assert.equal(read.output.toString('utf8'), text, `${system} ${write} ${swap}`);
      }
    }
  }
});
