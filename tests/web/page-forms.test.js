// The Japanese forms on the page, in Chromium: in the text-to-codes direction each character
// without a code is marked with its form, a click or Enter on a mark writes that form into the
// input, the button writes every form; the character view shows a form with its codes; and the
// module's forms against quill encode --japanese-forms.
//
//   QUILLAMOR_PAGE=build/wasm/web/Quillamor-1.03.html QUILLAMOR_QUILL=build/native-release/cli/quill \
//   QUILLAMOR_WASM=build/wasm/web/quillamor.wasm node --test tests/web/page-forms.test.js
'use strict';
const test = require('node:test');
const assert = require('node:assert/strict');
const fs = require('node:fs');
const path = require('node:path');
const { spawnSync } = require('node:child_process');
const { pathToFileURL } = require('node:url');
const { chromium } = require('playwright-core');
const { loadQuillamor } = require('../../web/loader.js');

const root = path.resolve(__dirname, '../..');
const pagePath = path.resolve(root, process.env.QUILLAMOR_PAGE || 'build/wasm/web/Quillamor-1.03.html');
const quillPath = path.resolve(root, process.env.QUILLAMOR_QUILL || 'build/native-release/cli/quill');
const wasmPath = path.resolve(root, process.env.QUILLAMOR_WASM || 'build/wasm/web/quillamor.wasm');

let browser, page;

test.before(async () => {
  browser = await chromium.launch({ executablePath: process.env.QUILLAMOR_CHROMIUM || '/usr/bin/chromium' });
  const context = await browser.newContext({ locale: 'ja-JP', viewport: { width: 1100, height: 800 } });
  page = await context.newPage();
  const errors = [];
  page.on('pageerror', (error) => errors.push(error.message));
  await page.goto(pathToFileURL(pagePath).href);
  await page.waitForSelector('html[data-ready=true]');
  assert.deepEqual(errors, []);
});
test.after(async () => {
  if (browser) await browser.close();
});

const choose = (name, value) => page.check(`input[name=${name}][value=${value}]`);
const output = () => page.inputValue('#output');
// The marks under the boxes: each its text and whether it can be clicked.
const marks = () => page.$$eval('#forms-marks button', (buttons) => buttons.map((b) => [b.textContent, !b.disabled]));

test('each character without a code is marked with its form; a click writes it into the input', async () => {
  await choose('direction', 'encode');
  await choose('system', 'fanuc');
  await page.fill('#input', 'あい');
  assert.equal(await page.isHidden('#forms'), true);
  await page.fill('#input', '主轴过热\n€剝');
  assert.equal(await page.isVisible('#forms'), true);
  assert.deepEqual(await marks(), [['轴 → 軸', true], ['过 → 過', true], ['热 → 熱', true], ['€', false], ['剝 → 剥', true]]);
  assert.equal(await page.getAttribute('#forms-marks button >> nth=0', 'aria-label'), '轴 を 軸 (7C34) に置き換えます');
  await page.click('#forms-marks button >> nth=1');
  assert.equal(await page.inputValue('#input'), '主轴過热\n€剝');
  assert.deepEqual(await marks(), [['轴 → 軸', true], ['热 → 熱', true], ['€', false], ['剝 → 剥', true]]);
  // Enter on the mark that has the focus.
  await page.focus('#forms-marks button >> nth=0');
  await page.keyboard.press('Enter');
  assert.equal(await page.inputValue('#input'), '主軸過热\n€剝');
  // The focus moves to the next mark: Enter again.
  await page.keyboard.press('Enter');
  assert.equal(await page.inputValue('#input'), '主軸過熱\n€剝');
  assert.equal(await output(), '7C67 7C34 7261 872E\n');
});

test('the button writes every form at once; a character without one stays marked', async () => {
  await choose('direction', 'encode');
  await choose('system', 'jis');
  // 𠮟 takes two UTF-16 units, 叱 one: the places after it move.
  await page.fill('#input', '𠮟る头发\n髙い');
  assert.deepEqual(await marks(), [['𠮟 → 叱', true], ['头 → 頭', true], ['发 → 髪', true], ['髙 → 高', true]]);
  await page.click('#forms-all');
  assert.equal(await page.inputValue('#input'), '叱る頭髪\n高い');
  assert.equal(await page.isHidden('#forms'), true);
  assert.equal(await output(), '3C38 246B 462C 4831\n3962 2424');
  // Shift-JIS has 髙: no mark for it there.
  await choose('system', 'sjis');
  await page.fill('#input', '髙€');
  assert.deepEqual(await marks(), [['€', false]]);
  assert.equal(await page.isDisabled('#forms-all'), true);
  // Decoding shows no marks.
  await choose('direction', 'decode');
  await page.fill('#input', 'G1');
  assert.equal(await page.isHidden('#forms'), true);
});

test('the character view shows a character\'s Japanese form with its codes', async () => {
  await choose('direction', 'encode');
  await choose('system', 'sjis');
  await page.fill('#input', '轴髙');
  await page.focus('#input');
  await page.keyboard.press('Control+Home');
  const row = () => page.$$eval('#facts-rows tr', (rows) => rows.map((r) => [...r.cells].map((c) => c.textContent)));
  assert.deepEqual(await row(), [['U+8F74 はコードページ932にない文字です.日本の字体 軸 U+8EF8: Shift-JIS 8EB2, JIS 3C34, FANUC 7C34']]);
  await page.keyboard.press('ArrowRight');
  const notes = await page.textContent('#facts-rows td.notes');
  assert.ok(notes.startsWith('日本の字体 高 U+9AD8: JIS 3962, FANUC 7962。'), notes);
});

// The module's forms against quill encode --japanese-forms: the same characters replaced, by the
// same forms, in every code system, on a text of every kind of case.
test('the module\'s forms are quill\'s', async () => {
  const engine = await loadQuillamor(fs.readFileSync(wasmPath));
  const lines = ['主轴过热，请检查冷却液', '剝 頰 塡 𠮟', '头发 发展 干燥 干涉', '髙橋 ⅰ €', '报警检查电机温度过高请确认冷却液'];
  for (const system of ['sjis', 'jis', 'fanuc']) {
    for (const line of lines) {
      const run = spawnSync(quillPath, ['encode', '-t', system, '-j', '-k'], { input: line + '\n' });
      // quill's replacement lines, and its error where a character has no form.
      const said = run.stderr.toString('utf8').split('\n').filter((l) => l.includes(' -> '))
        .map((l) => /^-:1:(\d+): (.+) -> (.+)$/.exec(l).slice(1));
      const forms = engine.forms(system, line);
      const characters = [...line];
      const columnOf = (start) => [...line.slice(0, start)].length + 1;
      const failed = run.status !== 0;
      // A line that fails lists no replacement; the module still names every form.
      const named = forms.filter((f) => f.form).map((f) => [String(columnOf(f.start)), f.char, f.form]);
      if (!failed) assert.deepEqual(named, said, `${system} ${line}`);
      for (const f of forms) assert.equal(characters[columnOf(f.start) - 1], f.char);
      // Each form's code is the one quill encode writes for it.
      const given = forms.filter((f) => f.form);
      const codes = spawnSync(quillPath, ['encode', '-t', system], { input: given.map((f) => f.form + '\n').join('') });
      assert.deepEqual(given.map((f) => f.code), codes.stdout.toString().split('\n').slice(0, -1), `${system} ${line}`);
      // A line without a character that lacks its form converts with -j.
      assert.equal(failed, forms.some((f) => !f.form), `${system} ${line}`);
    }
  }
});
