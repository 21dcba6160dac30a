// The page in Chromium in each of its languages (the browser's as navigator.languages gives it,
// and the language choice, kept across a reload): every visible text and accessible name in
// that language, before and after a conversion with failing lines and a character shown; an
// engine's message with its translation beside it where its record carries one; every
// failing line converted, marked and listed, and the choice to stop at the first; the clipboard
// fallback keeping the focus and the caret; an accessibility check (axe-core) in each language.
//
//   QUILLAMOR_PAGE=build/wasm/web/Quillamor-1.03.html QUILLAMOR_QUILL=build/native-release/cli/quill \
//     node --test tests/web/page-languages.test.js
'use strict';
const test = require('node:test');
const assert = require('node:assert/strict');
const fs = require('node:fs');
const path = require('node:path');
const { spawnSync } = require('node:child_process');
const { pathToFileURL } = require('node:url');
const { chromium } = require('playwright-core');

const root = path.resolve(__dirname, '../..');
const pagePath = path.resolve(root, process.env.QUILLAMOR_PAGE || 'build/wasm/web/Quillamor-1.03.html');
const quillPath = path.resolve(root, process.env.QUILLAMOR_QUILL || 'build/native-release/cli/quill');
const pageUrl = pathToFileURL(pagePath).href;

let browser, TEXTS;

test.before(async () => {
  browser = await chromium.launch({ executablePath: process.env.QUILLAMOR_CHROMIUM || '/usr/bin/chromium' });
  ({ TEXTS } = await import(pathToFileURL(path.join(root, 'web/page/texts.js')).href));
});
test.after(async () => {
  if (browser) await browser.close();
});

// A page in a context of its own, whose browser prefers `locale`; `init` runs before the page's
// script.
async function openPage(locale, init) {
  const context = await browser.newContext({ locale, viewport: { width: 1100, height: 800 } });
  if (init) await context.addInitScript(init);
  const page = await context.newPage();
  const errors = [];
  page.on('pageerror', (error) => errors.push(error.message));
  await page.goto(pageUrl);
  await page.waitForSelector('html[data-ready=true]');
  assert.deepEqual(errors, []);
  return page;
}

// Every text a user sees or hears of the page, as [where, text]: the visible text nodes, the
// placeholders, titles and accessible names, and the document's title. Left out: the texts being
// converted and their characters (the boxes, the converted file's lines, the character and the
// glyphs of the code table) and what is marked as of another language (the engine's Japanese
// messages, the language choice's own names).
function pageTexts(page) {
  return page.evaluate(() => {
    const own = document.documentElement.lang;
    const data = '#input, #output-rows, #backdrop, .glyph, td.char, #file-head';
    const foreign = (e) => { const l = e.closest('[lang]'); return l && l.lang !== own; };
    const seen = [['title', document.title]];
    const walker = document.createTreeWalker(document.body, NodeFilter.SHOW_TEXT);
    for (let node = walker.nextNode(); node; node = walker.nextNode()) {
      const e = node.parentElement;
      if (!node.data.trim() || e.closest('script, style') || e.closest(data) || foreign(e)) continue;
      if (!e.checkVisibility()) continue;
      seen.push([e.id || e.tagName, node.data]);
    }
    for (const e of document.querySelectorAll('[placeholder], [title], [aria-label]')) {
      if (e.closest(data) || foreign(e)) continue;
      for (const name of ['placeholder', 'title', 'aria-label']) {
        let value = e.getAttribute(name);
        if (!value) continue;
        // A cell of the code table names its character, then its code.
        const glyph = e.querySelector('.glyph');
        if (glyph && glyph.textContent) value = value.replace(glyph.textContent, '');
        seen.push([`${e.id || e.tagName}[${name}]`, value]);
      }
    }
    return seen;
  });
}

// What may not appear in a language's texts: any Japanese or Chinese script or full-width form in
// English, kana (full- and half-width) in Chinese, and in Japanese the characters that only
// Simplified Chinese writes (as a sample: 这 换 码 编 转 语 选 复 录).
const FOREIGN = {
  en: /[\u3000-\u30ff\u3400-\u9fff\uff00-\uffef]/,
  zh: /[\u3040-\u30ff\uff66-\uff9f]/,
  ja: /[这换码编转语选复录]/,
};

function assertLanguage(language, texts, when) {
  const wrong = texts.filter(([, t]) => FOREIGN[language].test(t));
  assert.deepEqual(wrong, [], `${language} ${when}: texts in another language`);
}

// Each element that names its text by key shows that text of the language's table.
async function assertKeyedTexts(page, language) {
  const keyed = await page.$$eval('[data-t]', (es) => es.map((e) => [e.dataset.t, e.textContent]));
  assert.ok(keyed.length > 40);
  for (const [key, shown] of keyed) assert.equal(shown, TEXTS[language][key], `${language} ${key}`);
}

async function axeViolations(page) {
  await page.addScriptTag({ content: fs.readFileSync(require.resolve('axe-core/axe.min.js'), 'utf8') });
  const result = await page.evaluate(() => axe.run(document, { resultTypes: ['violations'] }));
  return result.violations.map((v) => `${v.id}: ${v.nodes.map((n) => n.target).join(', ')}`);
}

const LANGUAGES = [
  // [browser locale, the page's language, its lang tag, a failing line's place]
  ['ja-JP', 'ja', 'ja', '1行 6列'],
  ['en-GB', 'en', 'en', 'Line 1, column 6'],
  ['zh-CN', 'zh', 'zh-Hans', '第 1 行第 6 列'],
];

for (const [locale, language, tag, place] of LANGUAGES) {
  test(`the page in ${language} for a browser in ${locale}: every text, after a failing line and a character shown`, async () => {
    const page = await openPage(locale);
    try {
      assert.equal(await page.getAttribute('html', 'lang'), tag);
      assert.equal(await page.inputValue('#language'), language);
      assert.equal(await page.title(), TEXTS[language]['page.title'].replace('{version}', await page.textContent('h1 .version')));
      await assertKeyedTexts(page, language);
      assertLanguage(language, await pageTexts(page), 'at the start');

      await page.check('input[name=system][value=jis]');
      await page.fill('#input', '2422 G1\n2424\n41 ZZ');
      assert.equal(await page.evaluate(() => window.quillamor.resultText()), 'あ\nい\nA');
      const entries = await page.locator('#error li').allTextContents();
      assert.equal(entries.length, 2);
      assert.ok(entries[0].startsWith(`${place}: G1: '0xG1' は整数ではありません.`), entries[0]);
      // The character view, from a character of the text.
      await page.check('input[name=direction][value=encode]');
      await page.check('input[name=system][value=sjis]');
      await page.fill('#input', '纊ⅰ');
      await page.focus('#input');
      await page.keyboard.press('Home');
      await page.waitForFunction(() => document.querySelectorAll('#facts-rows tr').length === 1);
      const kind = await page.textContent('#facts-rows td:nth-child(7)');
      assert.equal(kind, TEXTS[language]['kind.8']);
      assert.match(await page.textContent('#facts-rows td.notes'), /ED40/);
      // And a list with failing lines again, so that the error list is shown with the view.
      await page.check('input[name=direction][value=decode]');
      await page.fill('#input', '82A0 G1\nZZ');
      assert.equal(await page.locator('#error li').count(), 2);
      await assertKeyedTexts(page, language);
      assertLanguage(language, await pageTexts(page), 'after a conversion');
      assert.deepEqual(await axeViolations(page), []);
    } finally {
      await page.context().close();
    }
  });
}

test('a browser in none of the three languages gets Japanese; a traditional Chinese one too', async () => {
  for (const locale of ['fr-FR', 'zh-TW']) {
    const page = await openPage(locale);
    assert.equal(await page.getAttribute('html', 'lang'), 'ja', locale);
    await page.context().close();
  }
});

test('a change of language keeps the input and the result, makes every text anew, and is kept across a reload', async () => {
  const page = await openPage('ja-JP');
  try {
    await page.check('input[name=system][value=fanuc]');
    await page.fill('#input', '6422 G1\n6424');
    await page.selectOption('#language', 'en');
    assert.equal(await page.getAttribute('html', 'lang'), 'en');
    assert.equal(await page.inputValue('#input'), '6422 G1\n6424');
    assert.equal(await page.evaluate(() => window.quillamor.resultText()), 'あ\nい');
    assert.equal(await page.textContent('#input-label'), 'Code list (FANUC)');
    assert.equal(await page.getAttribute('#input', 'placeholder'), 'e.g. 6422 6424');
    assert.equal(await page.textContent('#error button'), 'Line 1, column 6');
    assert.equal(await page.textContent('#row option[value="4"]'), 'Row 4');
    assert.match(await page.title(), /code converter$/);
    assertLanguage('en', await pageTexts(page), 'after the change');
    await page.reload();
    await page.waitForSelector('html[data-ready=true]');
    assert.equal(await page.getAttribute('html', 'lang'), 'en');
    assert.equal(await page.inputValue('#language'), 'en');
    await page.selectOption('#language', 'zh');
    assert.equal(await page.getAttribute('html', 'lang'), 'zh-Hans');
    assert.equal(await page.textContent('#swap'), '⇄ 互换');

    // A record that carries translations shows the one of the language beside the Japanese
    // message, in that language; in Japanese, the message alone.
    await page.evaluate(() => {
      const engine = window.quillamor.engine, convert = engine.convert.bind(engine);
      engine.convert = (...args) => {
        const result = convert(...args);
        for (const e of result.errors) e.translations = { en: `not an integer (${e.line})`, zh: `不是整数 (${e.line})` };
        return result;
      };
    });
    await page.fill('#input', '41 G1\n42 ZZ');
    const entries = () => page.$$eval('#error li', (items) => items.map((li) =>
      [li.textContent, [...li.querySelectorAll('[lang]')].map((e) => e.lang)]));
    assert.deepEqual(await entries(), [
      ["第 1 行第 4 列: G1: '0xG1' は整数ではありません. (不是整数 (1))", ['ja', 'zh-Hans']],
      ["第 2 行第 4 列: ZZ: '0xZZ' は整数ではありません. (不是整数 (2))", ['ja', 'zh-Hans']],
    ]);
    await page.selectOption('#language', 'ja');
    assert.deepEqual((await entries())[0], ["1行 4列: G1: '0xG1' は整数ではありません.", ['ja']]);
  } finally {
    await page.context().close();
  }
});

// A JIS list of 20 lines, lines 5 and 12 with a bad token.
const LIST = Array.from({ length: 20 }, (_, i) => (i === 4 ? '2422 ZZ 2424' : i === 11 ? '41 G1' : `2422 ${(0x2430 + i).toString(16)}`));

test('every failing line: all other lines converted, each failing token marked and listed, the entry selecting it', async () => {
  const page = await openPage('ja-JP');
  try {
    await page.check('input[name=system][value=jis]');
    const input = LIST.join('\n');
    await page.fill('#input', input);
    const want = spawnSync(quillPath, ['decode', '-f', 'jis', '-k'], { input }).stdout.toString('utf8').split('\n');
    const got = (await page.evaluate(() => window.quillamor.resultText())).split('\n');
    assert.equal(got.length, 20);
    got.forEach((line, i) => { if (i !== 4 && i !== 11) assert.equal(line, want[i], `line ${i + 1}`); });
    // A failing line keeps what converted before its failing token.
    assert.deepEqual([got[4], got[11]], ['あ', 'A']);
    assert.deepEqual(await page.locator('#backdrop mark').allTextContents(), ['ZZ', 'G1']);
    assert.deepEqual(await page.locator('#error li').allTextContents(),
      ["5行 6列: ZZ: '0xZZ' は整数ではありません.", "12行 4列: G1: '0xG1' は整数ではありません."]);
    assert.equal(await page.textContent('#error .error-count'), '2行が変換できません。');
    await page.click('#error li:nth-child(2) button');
    const at = input.indexOf('G1');
    assert.deepEqual(await page.evaluate(() => [document.activeElement.id, input.selectionStart, input.selectionEnd]),
      ['input', at, at + 2]);

    // Stopping at the first failing line, the choice kept across a reload.
    await page.check('#stop-first');
    assert.equal(await page.evaluate(() => window.quillamor.resultText()), want.slice(0, 4).join('\n') + '\nあ');
    assert.deepEqual(await page.locator('#backdrop mark').allTextContents(), ['ZZ']);
    assert.equal(await page.locator('#error li').count(), 1);
    await page.reload();
    await page.waitForSelector('html[data-ready=true]');
    assert.equal(await page.isChecked('#stop-first'), true);
    await page.uncheck('#stop-first');

    // Many failing lines: the first hundred listed, all counted and marked.
    await page.fill('#input', Array.from({ length: 250 }, (_, i) => (i % 2 ? '41' : 'G1')).join('\n'));
    assert.equal(await page.locator('#error li').count(), 100);
    assert.equal(await page.textContent('#error .error-count'), '125行が変換できません。最初の100行を示します。');
    assert.equal(await page.locator('#backdrop mark').count(), 125);
  } finally {
    await page.context().close();
  }
});

test('copy after every conversion where the clipboard is refused: typing goes on with the focus and the caret kept', async () => {
  // The asynchronous clipboard refused, and the copies through the copy command counted.
  const page = await openPage('en-US', () => {
    Object.defineProperty(navigator.clipboard, 'writeText', { value: () => Promise.reject(new DOMException('refused', 'NotAllowedError')) });
    window.copies = 0;
    document.addEventListener('copy', () => { window.copies += 1; });
  });
  try {
    await page.check('input[name=system][value=fanuc]');
    await page.check('#clip');
    await page.fill('#input', '');
    await page.type('#input', '6422 6424 7441');
    await page.waitForFunction(() => window.copies > 0);
    const state = () => page.evaluate(() => [input.value, document.activeElement.id, input.selectionStart, input.selectionEnd]);
    assert.deepEqual(await state(), ['6422 6424 7441', 'input', 14, 14]);
    // The caret within the text, and a selection, stay where they are.
    await page.keyboard.press('Home');
    await page.keyboard.type('6426 ');
    await page.waitForTimeout(50);
    assert.deepEqual(await state(), ['6426 6422 6424 7441', 'input', 5, 5]);
    await page.keyboard.press('Shift+ArrowRight');
    await page.keyboard.press('Shift+ArrowRight');
    await page.evaluate(() => window.quillamor.convertNow());
    await page.waitForTimeout(50);
    assert.deepEqual(await state(), ['6426 6422 6424 7441', 'input', 5, 7]);
    assert.equal(await page.evaluate(() => window.quillamor.resultText()), 'うあい漢');
  } finally {
    await page.context().close();
  }
});
