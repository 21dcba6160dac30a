// The page's logic that needs no browser, from its modules (web/page/) under node: what the
// character view looks up at a place, what a cell of the code table puts into the input, the
// table's keys, the rows of the result box, the marks of the failing lines, the status of a
// converted file, and the languages: their tables, the language a browser gets, the texts' places.
//
//   node --test tests/web/page-logic.test.mjs
import test from 'node:test';
import assert from 'node:assert/strict';
import { FACTS_SHOWN, pieceAt } from '../../web/page/characters.js';
import { putInto, tableMove } from '../../web/page/code-table.js';
import { caretMove, nextCharacter, previousCharacter, rowOf, rowText, rowsInView, utf8Length } from '../../web/page/result-view.js';
import { doneStatus, errorText, failedStatus, lineCount, savedName } from '../../web/page/files.js';
import { markPieces } from '../../web/page/converter.js';
import { language, pickLanguage, text } from '../../web/page/i18n.js';
import { LANGUAGES, LANGUAGE_NAMES, LANGUAGE_TAGS, TEXTS } from '../../web/page/texts.js';

// Runs `f` with `name` the language in force.
function inLanguage(name, f) {
  const before = language.current;
  language.current = name;
  try { return f(); } finally { language.current = before; }
}

test('the character view looks up the character or the code at the place', () => {
  const L = true, T = false;  // a code list, a text
  const cases = [
    // text, place, list?, looked up (null: nothing)
    ['あい', 0, T, 'あ'],
    ['あい', 2, T, 'い'],  // at the text's end: the character before
    ['あ\nい', 1, T, 'あ'],  // at a line's end
    ['あ\r\nい', 1, T, 'あ'],  // at the end of a CR LF line
    ['あ\n\nい', 2, T, null],  // an empty line
    ['', 0, T, null],
    ['𠀋い', 0, T, '𠀋'],  // a pair of surrogates is one character
    ['𠀋い', 1, T, '𠀋'],  // a place between them
    ['い𠀋', 3, T, '𠀋'],  // at the text's end after a pair
    ['𠀋\nい', 2, T, '𠀋'],  // at a line's end after a pair
    ['82A0 82A2', 0, L, '82A0'],
    ['82A0 82A2', 2, L, '82A0'],
    ['82A0 82A2', 4, L, '82A0'],  // the code the place ends
    ['82A0 82A2', 5, L, '82A2'],
    ['82A0 82A2', 9, L, '82A2'],
    ['82A0  82A2', 5, L, null],  // between two blanks
    ['82A0\r\n82A2', 4, L, '82A0'],
    ['82A0\r\n82A2', 5, L, null],
    ['82A0\r\n82A2', 6, L, '82A2'],
    ['82A0\u300082A2', 5, L, '82A2'],  // an ideographic space is a blank too
    [' \n', 1, L, null],
  ];
  for (const [text, at, isList, want] of cases) {
    const got = pieceAt(text, at, at, isList);
    assert.deepEqual(got, want === null ? null : { piece: want, more: false }, `${JSON.stringify(text)} at ${at}`);
  }
});

test('the character view looks up a selection as it is, the first FACTS_SHOWN * 8 units of it', () => {
  const most = FACTS_SHOWN * 8;
  const long = 'ab' + 'x'.repeat(most + 1);
  const cases = [
    // text, start, end, looked up, more
    ['82A0 82A2', 0, 9, '82A0 82A2', false],
    ['あ\r\nい', 1, 3, '\r\n', false],  // a selection of blanks is looked up too
    [long, 2, 2 + most, 'x'.repeat(most), false],
    [long, 2, 3 + most, 'x'.repeat(most), true],  // counted from the selection's start
  ];
  for (const [text, at, end, piece, more] of cases) {
    assert.deepEqual(pieceAt(text, at, end, true), { piece, more }, `${at}-${end}`);
  }
});

test('a cell puts its code into a list between blanks, its character into a text as it is', () => {
  const cases = [
    // text, selection, piece, list?, text after, place after
    ['', 0, 0, '2422', true, '2422', 4],
    ['2422', 4, 4, '2424', true, '2422 2424', 9],
    ['2422 ', 5, 5, '2424', true, '2422 2424', 9],
    ['2422\n', 5, 5, '2424', true, '2422\n2424', 9],
    ['2426', 0, 0, '2424', true, '2424 2426', 5],  // the place past the blank added
    ['2422 2426', 4, 4, '2424', true, '2422 2424 2426', 9],
    ['24222426', 4, 4, '2424', true, '2422 2424 2426', 10],  // a blank on both sides
    ['2422\r\n2426', 4, 4, '2424', true, '2422 2424\r\n2426', 9],
    ['2422 2F2F 2426', 5, 9, '2424', true, '2422 2424 2426', 9],  // the selection replaced
    ['あい', 1, 1, '漢', false, 'あ漢い', 2],
    ['あい', 0, 2, '𠀋', false, '𠀋', 2],  // places count UTF-16 units
  ];
  for (const [text, at, end, piece, spaced, after, place] of cases) {
    assert.deepEqual(putInto(text, at, end, piece, spaced), { text: after, place }, `${JSON.stringify(text)} ${at}-${end}`);
  }
});

test('the code table\'s keys move within a row of 94 cells, 16 a line, and to the rows beside it', () => {
  const cases = [
    // key, row, cell, row after (null: the same), cell after
    ['ArrowRight', 4, 1, null, 2],
    ['ArrowLeft', 4, 1, null, 1],
    ['ArrowRight', 4, 94, null, 94],  // not on into the next row
    ['ArrowDown', 4, 2, null, 18],
    ['ArrowDown', 4, 80, null, 94],  // the last line is short: its last cell
    ['ArrowUp', 4, 20, null, 4],
    ['ArrowUp', 4, 10, null, 1],
    ['Home', 4, 50, null, 1],
    ['End', 4, 50, null, 94],
    ['PageDown', 4, 18, 5, 18],
    ['PageUp', 4, 18, 3, 18],
    ['PageUp', 1, 18, 1, 18],
    ['PageDown', 94, 7, 94, 7],
  ];
  for (const [key, row, cell, rowAfter, cellAfter] of cases) {
    assert.deepEqual(tableMove(key, row, cell), { row: rowAfter, cell: cellAfter }, `${key} from ${row}-${cell}`);
  }
  for (const key of ['Enter', ' ', 'Tab', 'a']) assert.equal(tableMove(key, 4, 2), null, key);
  // A narrow page shows 8 cells a line: up and down move by 8.
  for (const [key, cell, after] of [['ArrowDown', 2, 10], ['ArrowUp', 10, 2], ['ArrowDown', 90, 94], ['ArrowRight', 7, 8]]) {
    assert.deepEqual(tableMove(key, 4, cell, 8), { row: null, cell: after }, `${key} from ${cell}, 8 a line`);
  }
});

// A converted text as the module gives it: UTF-8 bytes, sliced at byte offsets.
function converted(text) {
  const bytes = new TextEncoder().encode(text);
  const utf8 = new TextDecoder();
  return { length: bytes.length, slice: (start, end) => utf8.decode(bytes.subarray(start, end)) };
}

test('the result box\'s rows are the text between the row starts, without their line feeds', () => {
  const cases = [
    // text, row starts (bytes, as qw_text_rows gives them), rows
    ['', [0], ['']],
    ['ab\ncd', [0, 3], ['ab', 'cd']],
    ['ab\n', [0, 3], ['ab', '']],
    ['ab\n\ncd', [0, 3, 4], ['ab', '', 'cd']],
    ['あいう', [0, 6], ['あい', 'う']],  // a line cut into rows: no line feed to take away
    ['あい\nう\n', [0, 7, 11], ['あい', 'う', '']],
    ['𠀋𠀋\n𠀋', [0, 4, 9], ['𠀋', '𠀋', '𠀋']],
  ];
  for (const [text, starts, rows] of cases) {
    const given = converted(text);
    assert.deepEqual(rows.map((_, i) => rowText(given, Uint32Array.from(starts), i)), rows, JSON.stringify(text));
  }
});

test('the result box lays out every row in view, wherever it is scrolled', () => {
  const height = 24, top = 8;  // a row's height; the rows' padding above the first (.5rem)
  for (const [count, clientHeight] of [[1000, 240], [3, 240], [1000, 700]]) {
    const bottom = Math.max(0, top * 2 + count * height - clientHeight);
    for (const scrollTop of [0, 1, 239, 240, 4567.5, bottom - 1, bottom].filter((s) => s >= 0 && s <= bottom)) {
      const { first, last } = rowsInView(scrollTop, clientHeight, height, count);
      const seenFirst = Math.max(0, Math.floor((scrollTop - top) / height));
      const seenLast = Math.min(count, Math.ceil((scrollTop + clientHeight - top) / height));
      const where = `${count} rows, ${clientHeight}px, at ${scrollTop}`;
      assert.ok(first >= 0 && first <= seenFirst, `${where}: first ${first}`);
      assert.ok(last <= count && last >= seenLast, `${where}: last ${last}`);
    }
  }
});

test('a converted file\'s status: its lines and bytes, and how the failing lines went', () => {
  const blob = new Blob(['あA\r\nい\n']);  // 6 characters, 10 bytes
  const cases = [
    [{ lines: 2, blob, errors: [], errorCount: 0, stopped: false }, 'f.txt: 2行 (10バイト)。すべての行を変換しました。'],
    [{ lines: 40000, blob: { size: 1234567 }, errors: [], errorCount: 0, stopped: false },
      'f.txt: 40,000行 (1,234,567バイト)。すべての行を変換しました。'],
    [{ lines: 1233, blob, errors: [{ line: 1234, column: 5, message: 'm' }], errorCount: 1, stopped: true },
      'f.txt: 1,233行 (10バイト)。1,234行目が変換できないので、その前の行までで止めました。'],
    // More lines failed than the worker keeps: the count is of all of them.
    [{ lines: 5000, blob, errors: [{ line: 3, column: 1, message: 'm' }], errorCount: 2500, stopped: false },
      'f.txt: 5,000行 (10バイト)。2,500行が変換できず、空行にしました。'],
  ];
  for (const [done, want] of cases) assert.equal(doneStatus('f.txt', done), want);
  assert.equal(errorText({ line: 2, column: 4, message: "'0x' は整数ではありません." }), "2行 4列: '0x' は整数ではありません.");
});

test('a converted file is saved under its name with its last extension replaced', () => {
  const cases = [
    ['list.txt', 'decode', 'list.text.txt'],
    ['list.txt', 'encode', 'list.codes.txt'],
    ['a.b.txt', 'decode', 'a.b.text.txt'],
    ['README', 'encode', 'README.codes.txt'],
  ];
  for (const [name, direction, want] of cases) assert.equal(savedName(name, direction), want, name);
});

test('the languages\' tables: the same keys, the same placeholders in each text, no text empty', () => {
  const placeholders = (t) => [...t.matchAll(/\{(\w+)\}/g)].map((m) => m[1]).sort();
  assert.deepEqual(Object.keys(TEXTS), LANGUAGES);
  for (const name of LANGUAGES) {
    assert.ok(LANGUAGE_TAGS[name] && LANGUAGE_NAMES[name], name);
    assert.deepEqual(Object.keys(TEXTS[name]).sort(), Object.keys(TEXTS.ja).sort(), name);
    for (const [key, value] of Object.entries(TEXTS[name])) {
      assert.ok(value !== '', `${name} ${key}`);
      assert.deepEqual(placeholders(value), placeholders(TEXTS.ja[key]), `${name} ${key}`);
    }
  }
});

test('the language a browser gets from navigator.languages, Japanese where none is the page\'s', () => {
  const cases = [
    [['ja-JP'], 'ja'], [['en-GB', 'ja'], 'en'], [['fr-FR', 'zh-CN', 'en'], 'zh'], [['zh-Hans-SG'], 'zh'],
    [['zh-TW', 'en-US'], 'en'], [['zh-Hant'], 'ja'], [['zh-HK'], 'ja'], [['de', 'fr'], 'ja'], [[], 'ja'], [undefined, 'ja'],
    [['EN'], 'en'],
  ];
  for (const [preferred, want] of cases) assert.equal(pickLanguage(preferred), want, String(preferred));
});

test('a text in the language in force, its placeholders filled; a missing key shows itself', () => {
  assert.equal(inLanguage('en', () => text('box.list', { system: text('system.fanuc') })), 'Code list (FANUC)');
  assert.equal(inLanguage('zh', () => text('box.list', { system: text('system.sjis') })), '编码列表（Shift-JIS 编码）');
  assert.equal(text('box.list', { system: text('system.jis') }), 'コードリスト (JISｺｰﾄﾞ)');
  let calls = 0;
  assert.equal(inLanguage('en', () => text('table.notInTable', { char: 'ｱ', kind: () => { calls += 1; return 'k'; } })),
    'ｱ is not in the table (k)');
  assert.equal(calls, 1);
  assert.equal(text('no.such.key'), 'no.such.key');
  assert.equal(inLanguage('en', () => text('files.memory')), 'line {line}: Cannot allocate memory');
});

test('a converted file\'s status and failing lines in English and Chinese; where memory ran out, its line', () => {
  const done = { lines: 40000, blob: { size: 1234567 }, errors: [{ line: 23456, column: 5, message: 'm' }], errorCount: 1, stopped: true };
  assert.equal(inLanguage('en', () => doneStatus('f.txt', done)),
    'f.txt: 40,000 lines (1,234,567 bytes). Line 23,456 could not be converted, so the conversion stopped at the line before it.');
  assert.equal(inLanguage('zh', () => doneStatus('f.txt', { ...done, stopped: false, errorCount: 2 })),
    'f.txt：40,000 行（1,234,567 字节）。2 行无法转换，已留空。');
  assert.equal(inLanguage('en', () => errorText({ line: 2, column: 4, message: "'0x' は整数ではありません." })),
    "Line 2, column 4: '0x' は整数ではありません.");
  assert.equal(failedStatus('long.txt', { line: 2, message: '2行目: Cannot allocate memory' }), 'long.txt: 変換できませんでした (2行目: Cannot allocate memory)');
  assert.equal(inLanguage('en', () => failedStatus('long.txt', { line: 12345, message: 'x' })),
    'long.txt: could not be converted (line 12,345: Cannot allocate memory)');
  assert.equal(inLanguage('en', () => failedStatus('f.txt', { line: 0, message: 'the engine stopped' })),
    'f.txt: could not be converted (the engine stopped)');
});

test('the lines of a converted file\'s first lines', () => {
  const cases = [['', 0], ['a', 1], ['a\n', 1], ['a\r\nb', 2], ['\n\n', 2], ['a\nb\n', 2]];
  for (const [head, want] of cases) assert.equal(lineCount(head), want, JSON.stringify(head));
});

test('the marks of the failing lines: each token marked in place, an empty token by the blank after it', () => {
  const record = (markStart, markEnd) => ({ markStart, markEnd });
  const cases = [
    // [input, records, the backdrop's pieces, marks as [text]]
    ['41 G1', [record(3, 5)], ['41 ', ['G1'], '\n']],
    ['G1 41\n42\n41 ZZ', [record(0, 2), record(12, 14)], ['', ['G1'], ' 41\n42\n41 ', ['ZZ'], '\n']],
    ['2422  2424', [record(5, 5)], ['2422 ', [' '], '2424\n']],
    ['41 \n42', [record(3, 3)], ['41 ', [' '], '\n42\n']],
    ['41 ', [record(3, 3)], ['41 ', [' '], '\n']],
    ['😀あ\nい😀', [record(0, 2), record(5, 7)], ['', ['😀'], 'あ\nい', ['😀'], '\n']],
  ];
  for (const [input, records, want] of cases) {
    const got = markPieces(input, records).map((p) => (typeof p === 'string' ? p : [p.mark]));
    assert.deepEqual(got, want, JSON.stringify(input));
    // The backdrop's text is the input's, character for character, but where a blank stands for
    // an empty token at a line's end.
    const flat = got.map((p) => (typeof p === 'string' ? p : p[0])).join('');
    if (!records.some((r) => r.markStart === r.markEnd && /^(\n|$)/.test(input.slice(r.markStart)))) assert.equal(flat, input + '\n');
  }
});

test('the large result\'s caret steps over whole UTF-8 characters and finds its row', () => {
  const bytes = new TextEncoder().encode('aあ𠀋\nb');  // 1, 3, 4 bytes, a line feed, 1
  const places = [0, 1, 4, 8, 9, 10];
  places.slice(0, -1).forEach((at, k) => assert.equal(nextCharacter(bytes, at), places[k + 1], `after ${at}`));
  places.slice(1).forEach((at, k) => assert.equal(previousCharacter(bytes, at), places[k], `before ${at}`));
  assert.equal(nextCharacter(bytes, 10), 10);
  assert.equal(previousCharacter(bytes, 0), 0);
  for (const [s, n] of [['', 0], ['aé', 3], ['あ', 3], ['𠀋', 4], ['\uD800', 3]]) assert.equal(utf8Length(s), n, s);
  // Rows starting at 0, 4 (a line cut there), 9 and 12: a place where the line is cut is in the row after it.
  const starts = Uint32Array.from([0, 4, 9, 12]);
  for (const [at, row] of [[0, 0], [3, 0], [4, 1], [8, 1], [9, 2], [12, 3], [20, 3]]) assert.equal(rowOf(starts, at), row, `${at}`);
});

test('the large result\'s keys move its caret by characters, rows, pages and ends, with Shift keeping the anchor', () => {
  // 'ab' + 'あい' cut after 'b' into two rows, then 'cd' and 'e' on lines of their own.
  const text = 'abあい\ncd\ne';
  const given = converted(text);
  const bytes = new TextEncoder().encode(text);
  const starts = Uint32Array.from([0, 2, 9, 12]);
  const rowString = (i) => rowText(given, starts, i);
  const key = (k, more = {}) => ({ key: k, shiftKey: false, ctrlKey: false, ...more });
  const cases = [
    // key, from (byte), to (byte)
    [key('ArrowRight'), 2, 5],  // over a 3-byte character
    [key('ArrowLeft'), 5, 2],
    [key('ArrowRight'), 8, 9],  // past the line feed onto the next line
    [key('ArrowDown'), 1, 5],  // the same column on the next row: one unit in
    [key('ArrowDown'), 8, 11],  // the row below is shorter: its end
    [key('ArrowUp'), 10, 5],
    [key('ArrowUp'), 1, 0],  // on the first row: the text's start
    [key('ArrowDown'), 12, 13],  // on the last row: the text's end
    [key('Home'), 7, 2],  // the row's start, where its line was cut
    [key('End'), 2, 8],  // the row's end, before the line feed
    [key('End'), 0, 2, 0],  // a row ending where its line is cut: the caret stays on it
    [key('Home', { ctrlKey: true }), 10, 0],
    [key('End', { ctrlKey: true }), 1, 13],
    [key('PageDown'), 0, 12],
    [key('PageUp'), 12, 0],
  ];
  const state = (focus, row = rowOf(starts, focus)) => ({ bytes, starts, focus, row, pageRows: 3, rowString });
  for (const [event, from, to, row = rowOf(starts, to)] of cases) {
    const move = caretMove(event, state(from));
    assert.deepEqual(move, { to, row, keep: false }, `${event.key}${event.ctrlKey ? ' with Ctrl' : ''} from ${from}`);
  }
  // Where the line is cut, the end of the first row: End leaves the caret on that row, and a
  // move up or down from there goes by that row's column.
  assert.deepEqual(caretMove(key('End'), state(0)), { to: 2, row: 0, keep: false });
  assert.deepEqual(caretMove(key('ArrowDown'), state(2, 0)), { to: 8, row: 1, keep: false });
  assert.deepEqual(caretMove(key('ArrowUp'), state(8, 1)), { to: 2, row: 0, keep: false });
  assert.deepEqual(caretMove(key('Home'), state(2, 0)), { to: 0, row: 0, keep: false });
  assert.deepEqual(caretMove(key('ArrowRight', { shiftKey: true }), state(0)), { to: 1, row: 0, keep: true });
  assert.equal(caretMove(key('a'), state(0)), null);
});
