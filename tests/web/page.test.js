// The page in Chromium, worked as a user works it: typed lists and texts, a bad token, swap, the
// clipboard, the character view and the code table against quill show, a file opened through the chooser and its saved result against quill's output, no
// request to the network, and an accessibility check (axe-core).
//
//   QUILLAMOR_PAGE=build/wasm/web/Quillamor-1.03.html QUILLAMOR_QUILL=build/native-release/cli/quill \
//     node --test tests/web/page.test.js
'use strict';
const test = require('node:test');
const assert = require('node:assert/strict');
const fs = require('node:fs');
const os = require('node:os');
const path = require('node:path');
const { spawnSync } = require('node:child_process');
const { pathToFileURL } = require('node:url');
const { chromium } = require('playwright-core');

const root = path.resolve(__dirname, '../..');
const pagePath = path.resolve(root, process.env.QUILLAMOR_PAGE || 'build/wasm/web/Quillamor-1.03.html');
const quillPath = path.resolve(root, process.env.QUILLAMOR_QUILL || 'build/native-release/cli/quill');
const shotPath = process.env.QUILLAMOR_SCREENSHOT;
const scratch = fs.mkdtempSync(path.join(os.tmpdir(), 'quillamor-page-'));
const pageUrl = pathToFileURL(pagePath).href;

let browser, context, page;
const requests = [];

async function openPage() {
  page = await context.newPage();
  page.on('request', (request) => requests.push(request.url()));
  const errors = [];
  page.on('pageerror', (error) => errors.push(error.message));
  await page.goto(pageUrl);
  await page.waitForSelector('html[data-ready=true]');
  assert.deepEqual(errors, []);
}

test.before(async () => {
  browser = await chromium.launch({ executablePath: process.env.QUILLAMOR_CHROMIUM || '/usr/bin/chromium' });
  context = await browser.newContext({ acceptDownloads: true, locale: 'ja-JP', viewport: { width: 1100, height: 800 } });
  await context.grantPermissions(['clipboard-read', 'clipboard-write']);
  await openPage();
});
test.after(async () => {
  if (browser) await browser.close();
  fs.rmSync(scratch, { recursive: true, force: true });
});

const choose = (name, value) => page.check(`input[name=${name}][value=${value}]`);
// What the result box shows: a short result is the value of its text area.
const output = () => page.inputValue('#output');

test('a typed JIS list shows its text; a bad token its message and mark, and the text before it', async () => {
  await choose('direction', 'decode');
  await choose('system', 'jis');
  await page.fill('#input', '');
  await page.type('#input', '2422 2424 41');
  assert.equal(await output(), 'あいA');
  assert.equal(await page.textContent('#error'), '');
  await page.fill('#input', '2422 2424 G1 41');
  assert.equal(await output(), 'あい');
  assert.equal(await page.textContent('#error'), "1行 11列: G1: '0xG1' は整数ではありません.");
  assert.equal(await page.textContent('#backdrop mark'), 'G1');
  assert.equal(await page.getAttribute('#input', 'aria-invalid'), 'true');
  // The place in the message selects the token.
  await page.click('#error button');
  assert.deepEqual(await page.evaluate(() => [input.selectionStart, input.selectionEnd]), [10, 12]);
  // Several lines convert a line at a time.
  await page.fill('#input', '2422\n2424 41');
  assert.equal(await output(), 'あ\nいA');
  assert.equal(await page.locator('#backdrop mark').count(), 0);
});

test('the hexadecimal forms: a dump read and told, a form written, words swapped, back to code lists', async () => {
  await choose('direction', 'decode');
  await choose('system', 'sjis');
  // xxd's dump of あいA, the character column skipped; the page tells the form it read.
  await page.fill('#input', '00000000: 82a0 82a2 41                                ....A');
  assert.equal(await output(), 'あいA');
  assert.equal(await page.textContent('#hex-read'), 'ダンプとして読みました');
  await page.fill('#input', '82A0 41');
  assert.equal(await page.textContent('#hex-read'), 'コードリストとして読みました');
  // The window's reading asked for by name: a token's digits from the fifth on are ignored.
  await page.selectOption('#hex-form', 'list');
  await page.fill('#input', '82a082a241');
  assert.equal(await output(), 'あ');
  await page.selectOption('#hex-form', 'dump');
  assert.equal(await output(), 'あいA');
  // Swapped, the bytes read a0 82 a2 82 and an odd 41: what converts of them stays, as quill -k writes.
  await page.check('#hex-swap');
  assert.equal(await output(), 'い');
  assert.deepEqual((await page.locator('#error li').allTextContents()).map((entry) => entry.slice(0, entry.indexOf(': ', 8))),
    ['1行 3列: a0', '1行 5列: 82', '1行 9列: 41']);
  await page.fill('#input', 'a082a282');
  assert.equal(await output(), 'あい');
  await page.uncheck('#hex-swap');
  await choose('direction', 'encode');
  assert.deepEqual(await page.locator('#hex-form option').evaluateAll((options) => options.map((o) => o.value)),
    ['list', 'hex', 'c', 'escape', 'url']);
  await page.selectOption('#hex-form', 'url');
  await page.fill('#input', 'あいA');
  assert.equal(await output(), '%82%A0%82%A2A');
  await page.selectOption('#hex-form', 'list');
  await choose('direction', 'decode');
  await page.selectOption('#hex-form', 'auto');
});

test('encode, then swap carries the codes back and decodes them', async () => {
  await choose('direction', 'encode');
  await choose('system', 'fanuc');
  await page.fill('#input', 'アイ ｱｲ');
  assert.equal(await output(), '6522 6524 20 B1 B2');
  await page.fill('#input', 'あⅰ');
  assert.equal(await page.textContent('#error'), "1行 2列: ⅰ: 'ⅰ' (U+2170) はファナックコードにない文字です.");
  assert.equal(await output(), '6422');
  await page.fill('#input', 'アイ ｱｲ');
  await page.click('#swap');
  assert.equal(await page.isChecked('input[name=direction][value=decode]'), true);
  assert.equal(await page.inputValue('#input'), '6522 6524 20 B1 B2');
  assert.equal(await output(), 'アイ ｱｲ');
});

test('copy, and the clipboard choice kept across visits', async () => {
  await choose('direction', 'decode');
  await choose('system', 'sjis');
  await page.fill('#input', '82A0 41');
  await page.click('#copy');
  await page.waitForFunction(() => document.getElementById('copied').textContent !== '');
  assert.equal(await page.evaluate(() => navigator.clipboard.readText()), 'あA');

  await page.check('#clip');
  await page.reload();
  await page.waitForSelector('html[data-ready=true]');
  assert.equal(await page.isChecked('#clip'), true);
  await page.fill('#input', '82A2 42');
  await page.waitForFunction(async () => (await navigator.clipboard.readText()) === 'いB');
  // A failing list copies nothing.
  await page.fill('#input', '82A4 G1');
  await page.waitForTimeout(100);
  assert.equal(await page.evaluate(() => navigator.clipboard.readText()), 'いB');
  await page.uncheck('#clip');
});

test('the keyboard reaches every control, with a visible focus', async () => {
  await page.focus('input[name=direction]:checked');
  const seen = new Set();
  for (let i = 0; i < 40; i++) {
    await page.keyboard.press('Tab');
    const focus = await page.evaluate(() => {
      const e = document.activeElement;
      const style = getComputedStyle(e);
      const id = e.id || e.name || (e.closest('#cells') ? 'cells' : '');
      return { id, body: e === document.body, outline: style.outlineStyle !== 'none' && style.outlineWidth !== '0px' };
    });
    if (focus.body) break;  // past the last control
    seen.add(focus.id);
    assert.ok(focus.outline, `focus on ${focus.id} is visible`);
  }
  for (const id of ['system', 'input', 'output', 'swap', 'copy', 'clear', 'clip', 'stop-first', 'row-previous', 'row', 'row-next',
                    'table-search', 'table-find', 'cells', 'textcode', 'failing', 'open']) {
    assert.ok(seen.has(id), `${id} is reached by Tab`);
  }
  // The language choice stands before the direction.
  await page.focus('input[name=direction]:checked');
  await page.keyboard.press('Shift+Tab');
  assert.equal(await page.evaluate(() => document.activeElement.id), 'language');
});

// quill show --tsv's lines for the texts or codes `args`, the header line left out.
function show(args) {
  const run = spawnSync(quillPath, ['show', '--tsv', ...args]);
  return run.stdout.toString('utf8').split('\n').slice(1, -1);
}
// The page's names of the kinds that quill show names.
const KINDS = {
  'ASCII': 'ASCII', 'half-width katakana': '半角カタカナ', 'JIS X 0208 non-kanji': 'JIS X 0208 非漢字',
  'JIS X 0208 level 1 kanji': 'JIS X 0208 第1水準漢字', 'JIS X 0208 level 2 kanji': 'JIS X 0208 第2水準漢字',
  'NEC special character': 'NEC特殊文字', 'NEC-selected IBM extension': 'NEC選定IBM拡張文字', 'IBM extension': 'IBM拡張文字',
};
// The rows the character view shows, each its cells' texts.
const facts = () => page.$$eval('#facts-rows tr', (rows) => rows.map((r) => [...r.cells].map((c) => c.textContent)));
// A row of the view against quill show --tsv's line: character, Unicode, the three codes and
// row-cell as they are; the kind in the page's words; the bytes in the other encodings, the name
// and the Unihan facts as they are; the twins and the code Windows writes.
function assertFacts(shown, line) {
  const want = line.split('\t');
  assert.deepEqual(shown.slice(0, 6), want.slice(0, 6), line);
  assert.equal(shown[6], KINDS[want[6]], line);
  // EUC-JP, UTF-8, UTF-16, strokes, radical, name, meaning and readings as they are.
  assert.deepEqual(shown.slice(7, 15), want.slice(7, 15), line);
  const twins = [...want[15].matchAll(/([0-9A-F]{4}) \((\d\d-\d\d )?/g)].map((m) => m[1] + ' (' + (m[2] || ''));
  for (const twin of twins) assert.ok(shown[15].includes(twin), `${shown[15]} names ${twin}`);
  const windows = /Windows writes ([0-9A-F]+)/.exec(want[15]);
  assert.equal(windows ? shown[15].endsWith(`Windows が書くのは ${windows[1]}`) : !shown[15].includes('Windows'), true, line);
}

test('the character view: the character at the place in the text, as quill show lists it', async () => {
  await choose('direction', 'encode');
  await choose('system', 'sjis');
  const text = 'あ漢ｱ①纊髙';
  await page.fill('#input', text);
  const want = show([text]);
  assert.equal(want.length, 6);
  await page.focus('#input');
  await page.keyboard.press('Control+Home');
  for (const line of want) {
    const rows = await facts();
    assert.equal(rows.length, 1);
    assertFacts(rows[0], line);
    await page.keyboard.press('ArrowRight');
  }
  // At the end of the text: the character before the place.
  assertFacts((await facts())[0], want[5]);
  // A selection shows each of its characters.
  await page.evaluate(() => { input.setSelectionRange(3, 5); });
  await page.keyboard.press('Shift+ArrowRight');
  (await facts()).forEach((row, k) => assertFacts(row, want[3 + k]));
  assert.equal((await facts()).length, 3);
});

test('the character view: the code at the place in a list, pointed at in the result, and a code without a character', async () => {
  await choose('direction', 'decode');
  await choose('system', 'sjis');
  // 纊 and its IBM twin FA5C, 髙's two codes.
  const list = '82A0 ED40 FA5C EEE0 FBFC\n8540';
  await page.fill('#input', list);
  const want = show(['-f', 'sjis', ...list.split(/\s/)]);
  await page.focus('#input');
  await page.keyboard.press('Control+End');
  await page.keyboard.press('ArrowLeft');
  assert.deepEqual(await facts(), [[want[5]]]);  // the reason, as quill gives it
  await page.keyboard.press('Control+Home');
  await page.keyboard.press('Shift+Control+End');
  const rows = await facts();
  assert.equal(rows.length, 6);
  rows.slice(0, 5).forEach((row, k) => assertFacts(row, want[k]));
  // The result, pointed at with the mouse: its fourth character, 髙, whose place in the text
  // area is measured on a copy of its first line in the same font.
  await page.focus('#swap');
  const box = await page.evaluate(() => {
    const area = document.getElementById('output');
    const style = getComputedStyle(area);
    const width = (text) => {
      const probe = document.createElement('span');
      probe.style.font = style.font;
      probe.style.whiteSpace = 'pre';
      probe.textContent = text;
      document.body.append(probe);
      const w = probe.getBoundingClientRect().width;
      probe.remove();
      return w;
    };
    const r = area.getBoundingClientRect();
    const left = r.left + area.clientLeft + parseFloat(style.paddingLeft);
    const top = r.top + area.clientTop + parseFloat(style.paddingTop);
    return { x: left + width(area.value.slice(0, 3)) + width(area.value[3]) / 2, y: top + parseFloat(style.lineHeight) / 2 };
  });
  await page.mouse.move(box.x, box.y);
  const pointed = await facts();
  assert.equal(pointed.length, 1);
  assertFacts(pointed[0], show(['髙'])[0]);
});

// The code table's cells: each its glyph, its code and whether it is disabled.
const cells = () => page.$$eval('#cells button', (buttons) => buttons.map((b) =>
  [b.querySelector('.glyph').textContent, b.querySelector('.code').textContent, b.getAttribute('aria-disabled') === 'true']));

test('the code table: a row\'s 94 cells as quill show -f lists their codes, in the chosen system', async () => {
  for (const [system, row] of [['jis', 4], ['sjis', 13], ['fanuc', 89], ['fanuc', 13], ['jis', 9]]) {
    await choose('system', system);
    await page.selectOption('#row', String(row));
    const shown = await cells();
    assert.equal(shown.length, 94);
    const codes = shown.map((c) => c[1]);
    if (system === 'jis') {
      assert.deepEqual(codes, Array.from({ length: 94 }, (_, k) => ((0x20 + row) * 256 + 0x21 + k).toString(16).toUpperCase()));
    }
    const want = show(['-f', system, ...codes]);
    assert.equal(want.length, 94);
    shown.forEach(([glyph, , disabled], k) => {
      const fields = want[k].split('\t');
      // A line of one field is the reason the code has no character; in FANUC a character whose
      // FANUC code is not the cell's (row 13, rows 89-92) is not offered either.
      const offered = fields.length === 16 && (system !== 'fanuc' || fields[4] === codes[k]);
      assert.deepEqual([glyph, disabled], offered ? [fields[0], false] : ['', true], want[k]);
    });
  }
  // Row 4 cell 2 in FANUC: あ, 6422.
  await choose('system', 'fanuc');
  await page.selectOption('#row', '4');
  assert.deepEqual((await cells())[1], ['あ', '6422', false]);
});

test('the code table: a cell puts its code or its character into the input, the search jumps to a cell', async () => {
  await choose('direction', 'decode');
  await choose('system', 'jis');
  await page.fill('#input', '');
  await page.selectOption('#row', '4');
  await page.click('#cells button:nth-child(2)');
  await page.click('#cells button:nth-child(4)');
  assert.equal(await page.inputValue('#input'), '2422 2424');
  assert.equal(await output(), 'あい');
  // A cell without a character puts nothing.
  await page.selectOption('#row', '9');
  await page.click('#cells button:nth-child(1)', { force: true });
  assert.equal(await page.inputValue('#input'), '2422 2424');
  await choose('direction', 'encode');
  await page.fill('#input', '');
  await page.selectOption('#row', '20');
  await page.click('#cells button:nth-child(33)');
  assert.equal(await page.inputValue('#input'), '漢');
  assert.equal(await output(), '3441');

  await choose('system', 'sjis');
  for (const [looked, row, cell, char] of [['髙', 92, 66, '髙'], ['fa5c', 89, 1, '纊'], ['8ABF', 20, 33, '漢'], ['①', 13, 1, '①']]) {
    await page.fill('#table-search', looked);
    await page.press('#table-search', 'Enter');
    assert.equal(await page.inputValue('#row'), String(row), looked);
    const focused = await page.evaluate(() => [document.activeElement.dataset.cell, document.activeElement.className,
      document.activeElement.querySelector('.glyph').textContent]);
    assert.deepEqual(focused, [String(cell), 'found', char], looked);
    assert.equal((await facts())[0][0], char);
  }
  // Every kind of code the search takes, in each system; the placeholder's examples among them.
  const placeholder = await page.getAttribute('#table-search', 'placeholder');
  const examples = placeholder.replace(/^[^:：]*[:：]\s*/, '').split(' / ');
  assert.deepEqual(examples, ['漢', '20-33', 'U+6F22']);
  for (const system of ['sjis', 'jis', 'fanuc']) {
    await choose('system', system);
    for (const looked of [...examples, '20区33点', '区点2033', 'euc B4C1', 'utf8 E6BCA2', 'unicode 6F22', 'kuten 2033',
                          { sjis: '8ABF', jis: '3441', fanuc: '7441' }[system]]) {
      await page.selectOption('#row', '1');
      await page.fill('#table-search', looked);
      await page.press('#table-search', 'Enter');
      assert.deepEqual([await page.inputValue('#row'), await page.evaluate(() => document.activeElement.dataset.cell)],
        ['20', '33'], `${system}: ${looked}`);
      assert.equal((await facts())[0][0], '漢', `${system}: ${looked}`);
    }
  }
  // In FANUC, ① has no code: the search says so and the table does not offer it.
  await page.fill('#table-search', '①');
  await page.click('#table-find');
  assert.equal(await page.textContent('#table-status'), '① にはファナックコードがありません');
  await choose('system', 'sjis');
  await page.fill('#table-search', 'ｱ');
  await page.click('#table-find');
  assert.match(await page.textContent('#table-status'), /ｱ は表にない文字です/);
  await page.fill('#table-search', '8540');
  await page.click('#table-find');
  assert.equal(await page.textContent('#table-status'), show(['-f', 'sjis', '8540'])[0]);
});

test('the code table by keyboard: arrows move between cells, Enter puts one, PageDown the next row', async () => {
  await choose('direction', 'decode');
  await choose('system', 'sjis');
  await page.fill('#input', '');
  await page.selectOption('#row', '4');
  await page.mouse.move(0, 0);  // no cell under the mouse, which would show its own facts
  await page.focus('#table-find');
  await page.keyboard.press('Tab');
  const cell = () => page.evaluate(() => [document.activeElement.dataset.cell, document.activeElement.querySelector('.code').textContent]);
  await page.keyboard.press('Home');
  assert.deepEqual(await cell(), ['1', '829F']);
  await page.keyboard.press('ArrowRight');
  await page.keyboard.press('ArrowDown');
  assert.deepEqual(await cell(), ['18', '82B0']);
  assert.equal((await facts())[0][0], 'げ');
  await page.keyboard.press('Enter');
  assert.equal(await page.inputValue('#input'), '82B0');
  await page.keyboard.press('PageDown');
  assert.equal(await page.inputValue('#row'), '5');
  assert.deepEqual(await cell(), ['18', '8351']);
  await page.keyboard.press('End');
  assert.deepEqual(await cell(), ['94', '839E']);
  // Tab leaves the table from any cell; Shift+Tab comes back to the cell last in.
  await page.keyboard.press('Tab');
  await page.keyboard.press('Shift+Tab');
  assert.deepEqual(await cell(), ['94', '839E']);
});

// A JIS list of some 4 MB: 20 codes a line, one line with a bad token.
function makeList(file, badLine) {
  let seed = 7;
  const random = () => (seed = (seed * 1103515245 + 12345) % 2147483648) / 2147483648;
  const lines = [];
  for (let i = 1; i <= 40000; i++) {
    const codes = [];
    for (let j = 0; j < 20; j++) {
      codes.push(random() < 0.1 ? '41' : ((0x30 + Math.floor(random() * 0x1F)) * 256 + 0x21 + Math.floor(random() * 94)).toString(16).toUpperCase());
    }
    if (i === badLine) codes[5] = '30G1';
    lines.push(codes.join(' ') + (i % 3 === 0 ? '\r\n' : '\n'));
  }
  fs.writeFileSync(file, lines.join(''));
}

// quill under a Japanese locale: its messages are then the window's, as the page shows them.
function quill(args, file) {
  const env = { ...process.env, LC_ALL: 'ja_JP.UTF-8' };
  const run = spawnSync(quillPath, [...args, file], { maxBuffer: 1 << 30, env });
  return { output: run.stdout, errors: run.stderr.toString('utf8'), status: run.status };
}

async function convertFile(file, { keep, cp932 }) {
  await choose('failing', keep ? 'keep' : 'stop');
  await choose('textcode', cp932 ? 'cp932' : 'utf8');
  await page.setInputFiles('#file', file);
  await page.waitForSelector('#save:not([hidden])', { timeout: 60000 });
  const [download] = await Promise.all([page.waitForEvent('download'), page.click('#save')]);
  const saved = path.join(scratch, 'saved');
  await download.saveAs(saved);
  return { bytes: fs.readFileSync(saved), status: await page.textContent('#file-status'),
           errors: await page.locator('#file-errors li').allTextContents() };
}

test('a file opened through the chooser saves what quill writes, byte for byte', async () => {
  const list = path.join(scratch, 'list.txt');
  makeList(list, 23456);
  assert.ok(fs.statSync(list).size > 3_000_000);
  await choose('direction', 'decode');
  await choose('system', 'jis');
  for (const keep of [true, false]) {
    for (const cp932 of [false, true]) {
      const want = quill(['decode', '-f', 'jis', ...(keep ? ['-k'] : []), cp932 ? '--cp932' : '--utf8'], list);
      assert.equal(want.status, 1);
      const got = await convertFile(list, { keep, cp932 });
      assert.ok(got.bytes.equals(want.output), `saved bytes, keep-going ${keep}, cp932 ${cp932}`);
      // quill names the file and writes code page 932 with --cp932; the page shows the same places and messages.
      const shown = quill(['decode', '-f', 'jis', '-k'], list).errors.split('\n').filter(Boolean)
        .map((l) => l.slice(list.length + 1).replace(/^(\d+):(\d+): /, '$1行 $2列: '));
      assert.equal(shown.length, 1);
      assert.match(shown[0], /^23456行 \d+列: 30G1: '0xG1' は整数ではありません\.$/);
      assert.deepEqual(got.errors, shown);
      assert.match(got.status, keep ? /1行が変換できず/ : /23,456行目が変換できない/);
    }
  }
  // And back: the decoded text encoded again gives the list, with upper-case codes.
  const text = path.join(scratch, 'text.txt');
  fs.writeFileSync(text, quill(['decode', '-f', 'jis', '-k'], list).output);
  await choose('direction', 'encode');
  const want = quill(['encode', '-t', 'jis', '-k'], text);
  const got = await convertFile(text, { keep: true, cp932: false });
  assert.ok(got.bytes.equals(want.output), 'saved code lists');
  assert.match(got.status, /40,000行/);
});

test('a file dropped on the page is converted too', async () => {
  await choose('direction', 'decode');
  await choose('system', 'sjis');
  await page.evaluate(() => {
    const data = new DataTransfer();
    data.items.add(new File(['82A0 41\r\n82A2\n'], 'dropped.txt', { type: 'text/plain' }));
    for (const type of ['dragenter', 'dragover', 'drop']) {
      document.body.dispatchEvent(new DragEvent(type, { dataTransfer: data, bubbles: true, cancelable: true }));
    }
  });
  await page.waitForFunction(() => document.getElementById('file-status').textContent.startsWith('dropped.txt: 2行'));
  assert.equal(await page.isHidden('#drop'), true);
  const [download] = await Promise.all([page.waitForEvent('download'), page.click('#save')]);
  assert.equal(download.suggestedFilename(), 'dropped.text.txt');
  const saved = path.join(scratch, 'dropped');
  await download.saveAs(saved);
  assert.equal(fs.readFileSync(saved, 'utf8'), 'あA\r\nい\n');
});

test('the file\'s first lines are shown with its count of lines; the open button is in the first view', async () => {
  await page.evaluate(() => window.scrollTo(0, 0));
  const open = await page.locator('#open').boundingBox();
  assert.ok(open.y >= 0 && open.y + open.height <= 800, `the open button at ${open.y}`);
  await choose('direction', 'decode');
  await choose('system', 'jis');
  await choose('failing', 'keep');
  await choose('textcode', 'utf8');
  const lines = Array.from({ length: 30 }, (_, i) => (i === 3 ? '2422 G1' : `2422 ${(0x2421 + i).toString(16)}`));
  const list = path.join(scratch, 'thirty.txt');
  fs.writeFileSync(list, lines.join('\n') + '\n');
  const want = quill(['decode', '-f', 'jis', '-k'], list).output.toString('utf8').split('\n');
  await page.setInputFiles('#file', list);
  await page.waitForSelector('#file-preview:not([hidden])');
  assert.equal(await page.textContent('#file-head'), want.slice(0, 20).join('\n') + '\n');
  assert.equal(await page.textContent('#file-head-caption'), '最初の20行 (全30行)');
  // A file of fewer lines shows them all.
  await page.setInputFiles('#file', { name: 'two.txt', mimeType: 'text/plain', buffer: Buffer.from('2422\n2424') });
  await page.waitForFunction(() => document.getElementById('file-status').textContent.startsWith('two.txt: '));
  // quill ends the last line with a line feed.
  assert.equal(await page.textContent('#file-head'), 'あ\nい\n');
  assert.equal(await page.textContent('#file-head-caption'), '全2行');
  await choose('failing', 'stop');
});

test('a file is converted in the worker and can be cancelled', async () => {
  const big = path.join(scratch, 'big.txt');
  const line = '82A0 '.repeat(199) + '82A0\n';
  fs.writeFileSync(big, line.repeat(60000));  // 60 MB
  await choose('direction', 'decode');
  await choose('system', 'sjis');
  await page.setInputFiles('#file', big);
  await page.waitForSelector('#cancel:not([hidden])');
  // The page answers while the worker converts.
  await page.fill('#input', '82A2');
  assert.equal(await output(), 'い');
  await page.click('#cancel');
  assert.equal(await page.textContent('#file-status'), '中止しました');
  assert.equal(await page.isHidden('#progress-row'), true);
});

// The page made with the module whose memory may grow to 64 MB only (built for the tests): a
// file with a line larger than that stops with the line and quill's words, never an object's
// name, and the page converts the next file.
test('a line larger than the module\'s memory stops the file with its line and quill\'s words', async () => {
  const small = path.join(scratch, 'small.html');
  const made = spawnSync('python3', [path.join(root, 'web/make_page.py'),
    '--module', path.join(path.dirname(pagePath), 'quillamor-64mb.wasm'),
    '--version-header', path.join(root, 'res/Version.h'), '--out', small]);
  assert.equal(made.status, 0, made.stderr.toString());
  const smallPage = await context.newPage();
  try {
    await smallPage.goto(pathToFileURL(small).href);
    await smallPage.waitForSelector('html[data-ready=true]');
    await smallPage.check('input[name=direction][value=encode]');
    await smallPage.check('input[name=system][value=jis]');
    const long = path.join(scratch, 'long.txt');
    fs.writeFileSync(long, 'A\n' + '\u3042'.repeat(12_000_000) + '\n');  // a line of 36 MB
    await smallPage.setInputFiles('#file', long);
    await smallPage.waitForFunction(() => document.getElementById('file-status').textContent.includes('できませんでした'),
                                    null, { timeout: 60000 });
    assert.equal(await smallPage.textContent('#file-status'), 'long.txt: 変換できませんでした (2行目: Cannot allocate memory)');
    await smallPage.setInputFiles('#file', { name: 'next.txt', mimeType: 'text/plain', buffer: Buffer.from('\u3042A\n') });
    await smallPage.waitForFunction(() => document.getElementById('file-status').textContent.startsWith('next.txt: 1行'));
  } finally {
    await smallPage.close();
  }
});

test('the page works from a web server as from the disk', async () => {
  const http = require('node:http');
  const html = fs.readFileSync(pagePath);
  const server = http.createServer((request, response) => {
    response.writeHead(200, { 'Content-Type': 'text/html; charset=utf-8' });
    response.end(html);
  });
  await new Promise((resolve) => server.listen(0, '127.0.0.1', resolve));
  const served = await context.newPage();
  try {
    await served.goto(`http://127.0.0.1:${server.address().port}/Quillamor.html`);
    await served.waitForSelector('html[data-ready=true]');
    await served.check('input[name=system][value=jis]');
    await served.fill('#input', '2422 2424 41');
    assert.equal(await served.inputValue('#output'), 'あいA');
    // The worker starts there too.
    await served.setInputFiles('#file', { name: 'list.txt', mimeType: 'text/plain', buffer: Buffer.from('2422\n41 4\n') });
    await served.waitForSelector('#save:not([hidden])');
    assert.deepEqual(await served.locator('#file-errors li').allTextContents(), ["2行 4列: 4: '0x' は整数ではありません."]);
  } finally {
    await served.close();
    server.close();
  }
});

test('nothing is loaded from the network', async () => {
  const foreign = requests.filter((url) => !url.startsWith('file:') && !url.startsWith('blob:') && !url.startsWith('data:'));
  assert.deepEqual(foreign, []);
  const html = fs.readFileSync(pagePath, 'utf8');
  assert.doesNotMatch(html, /(src|href)=["']?(https?:)?\/\//i);
});

test('axe-core finds no accessibility violation', async () => {
  await page.fill('#input', '41 G1');  // with an error shown
  await page.addScriptTag({ content: fs.readFileSync(require.resolve('axe-core/axe.min.js'), 'utf8') });
  const result = await page.evaluate(() => axe.run(document, { resultTypes: ['violations'] }));
  assert.deepEqual(result.violations.map((v) => `${v.id}: ${v.nodes.map((n) => n.target).join(', ')}`), []);
});

test('a screenshot of the page', { skip: !shotPath }, async () => {
  await page.reload();
  await page.waitForSelector('html[data-ready=true]');
  await choose('direction', 'decode');
  await choose('system', 'jis');
  await page.fill('#input', '2422 2424 41\n3441 3b7a 2426 2448 2429\n2422 2424 G1');
  await page.screenshot({ path: shotPath, fullPage: true });
});
