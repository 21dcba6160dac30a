// The page's layout at every size and its result box by hand, in Chromium: no sideways scrolling
// from a 320 px wide screen up and at 200% and 400% zoom, with the code table, the character view
// and a long result shown; the two boxes of one height, side by side or one above the other;
// a small and a large result selected and copied as a user does it, by mouse and keyboard; the
// character view following a caret moved in the result; axe-core at each size.
//
//   QUILLAMOR_PAGE=build/wasm/web/Quillamor-1.03.html QUILLAMOR_QUILL=build/native-release/cli/quill \
//     node --test tests/web/page-layout.test.js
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
const shots = process.env.QUILLAMOR_SCREENSHOTS;  // a folder for a screenshot at each size
const pageUrl = pathToFileURL(pagePath).href;

let browser;
test.before(async () => {
  browser = await chromium.launch({ executablePath: process.env.QUILLAMOR_CHROMIUM || '/usr/bin/chromium' });
});
test.after(async () => {
  if (browser) await browser.close();
});

// A page in a context of its own, `viewport` CSS pixels with `scale` device pixels to each, the
// clipboard granted.
async function openPage(viewport, scale = 1) {
  const context = await browser.newContext({ locale: 'ja-JP', viewport, deviceScaleFactor: scale });
  await context.grantPermissions(['clipboard-read', 'clipboard-write']);
  const page = await context.newPage();
  const errors = [];
  page.on('pageerror', (error) => errors.push(error.message));
  await page.goto(pageUrl);
  await page.waitForSelector('html[data-ready=true]');
  assert.deepEqual(errors, []);
  return page;
}

// quill's Shift-JIS codes of `text`, a line of codes a line.
function encode(text) {
  const run = spawnSync(quillPath, ['encode', '-t', 'sjis'], { input: text });
  assert.equal(run.status, 0, run.stderr.toString());
  return run.stdout.toString('utf8');
}

// 200 lines of some 40 characters, the one at index 100 of 200: a result of more than 20,000
// bytes, which the page shows in its view of rows.
const LINES = Array.from({ length: 200 }, (_, i) => (i === 100 ? 'あいう漢字'.repeat(40) : `行${i} ` + 'かきくけこ'.repeat(8)));
const LARGE = LINES.join('\n');

const clipboard = (page) => page.evaluate(() => navigator.clipboard.readText());
// Ctrl+C, and what it put on the clipboard ('-' for nothing).
async function copyKeys(page) {
  await page.evaluate(() => navigator.clipboard.writeText('-'));
  await page.keyboard.press('Control+c');
  await page.waitForFunction(async () => (await navigator.clipboard.readText()) !== '-', null, { timeout: 1000 }).catch(() => {});
  return clipboard(page);
}
// Presses `key` until `done()` holds, at most `most` times; how many presses it took.
async function pressUntil(page, key, done, most = 400) {
  for (let presses = 1; presses <= most; presses++) {
    await page.keyboard.press(key);
    if (await done()) return presses;
  }
  throw new Error(`${key} pressed ${most} times`);
}
const facts = (page) => page.$$eval('#facts-rows tr', (rows) => rows.map((r) => r.cells[0].textContent));

// Types the Shift-JIS list of `text` into the input and waits for its result (a long input is
// converted once typing pauses).
async function decode(page, text) {
  await page.check('input[name=direction][value=decode]');
  await page.check('input[name=system][value=sjis]');
  await page.fill('#input', encode(text).replace(/\n$/, ''));
  await page.waitForFunction((text) => window.quillamor.resultText() === text, text);
}

// Browser zoom at 200% (or 400%) lays a 1280 x 800 window out as a viewport of 640 x 400 (320 x
// 200) CSS pixels, each drawn with 2 (4) device pixels: the context below is that viewport with
// that device scale, which is what the zoomed layout sees (its media queries, its width in CSS
// pixels).
const SIZES = [
  { name: '320 px', viewport: { width: 320, height: 640 } },
  { name: '390 px', viewport: { width: 390, height: 844 } },
  { name: '768 px', viewport: { width: 768, height: 1024 } },
  { name: '200% zoom', viewport: { width: 640, height: 400 }, scale: 2 },
  { name: '400% zoom', viewport: { width: 320, height: 200 }, scale: 4 },
  { name: '1100 px', viewport: { width: 1100, height: 800 } },
];

for (const { name, viewport, scale } of SIZES) {
  test(`${name}: no sideways scrolling, the boxes one height, axe-core clean`, async () => {
    const page = await openPage(viewport, scale);
    try {
      // A long result (a line of 200 characters), the character view filled from a selection in
      // the input, the code table at a row.
      await decode(page, LINES.slice(99, 102).join('\n'));
      await page.focus('#input');
      await page.keyboard.press('Control+Home');
      await page.keyboard.press('Shift+End');
      assert.ok((await facts(page)).length >= 3);
      await page.selectOption('#row', '4');
      const fit = await page.evaluate(() => {
        const box = (id) => document.getElementById(id).getBoundingClientRect();
        const wide = [...document.querySelectorAll('body *')].filter((e) => e.getBoundingClientRect().right > innerWidth + 0.5 &&
          !e.closest('.facts-frame') && !e.closest('.visually-hidden'));
        return {
          scrollWidth: document.scrollingElement.scrollWidth, clientWidth: document.scrollingElement.clientWidth,
          wide: wide.map((e) => e.id || e.className || e.tagName).slice(0, 5),
          input: box('input'), output: box('output'),
          framed: document.querySelector('.facts-frame').scrollWidth > document.querySelector('.facts-frame').clientWidth,
          facts: box('facts').width,
        };
      });
      assert.ok(fit.scrollWidth <= fit.clientWidth, `scrollWidth ${fit.scrollWidth} > ${fit.clientWidth}: ${fit.wide}`);
      assert.deepEqual(fit.wide, []);
      assert.equal(fit.input.height, fit.output.height);
      if (viewport.width >= 768) assert.equal(fit.output.top, fit.input.top, 'side by side');
      else assert.ok(fit.output.top >= fit.input.bottom, 'one above the other');
      // The result wraps in its box: its text area scrolls down, never sideways.
      assert.equal(await page.$eval('#output', (e) => e.scrollWidth <= e.clientWidth), true);
      if (shots) await page.screenshot({ path: path.join(shots, `layout-${name.replace(/\W+/g, '-')}.png`), fullPage: true });

      await page.addScriptTag({ content: fs.readFileSync(require.resolve('axe-core/axe.min.js'), 'utf8') });
      const result = await page.evaluate(() => axe.run(document, { resultTypes: ['violations'] }));
      assert.deepEqual(result.violations.map((v) => `${v.id}: ${v.nodes.map((n) => n.target).join(', ')}`), []);

      // A large result in its view of rows fits the box too: its rows are cut to its width.
      await decode(page, LARGE);
      assert.equal(await page.isVisible('#output-view'), true);
      const view = await page.evaluate(() => {
        const v = document.getElementById('output-view');
        return { scrollWidth: v.scrollWidth, clientWidth: v.clientWidth, page: document.scrollingElement.scrollWidth <= document.scrollingElement.clientWidth,
                 rows: v.querySelectorAll('[data-row]').length };
      });
      assert.ok(view.rows > 0);
      assert.ok(view.scrollWidth <= view.clientWidth, `the view's rows ${view.scrollWidth} wide in ${view.clientWidth}`);
      assert.equal(view.page, true);
      assert.equal(await page.evaluate(() => quillamor.resultText()), LARGE);
    } finally {
      await page.context().close();
    }
  });
}

test('the code table folds to 8 cells a line on a narrow screen, and the arrows move by its lines', async () => {
  const page = await openPage({ width: 390, height: 844 });
  try {
    await page.selectOption('#row', '4');
    const lines = await page.$$eval('#cells button', (buttons) => new Set(buttons.map((b) => Math.round(b.getBoundingClientRect().top))).size);
    assert.equal(lines, 12);  // 94 cells from a line's second place, 8 a line
    await page.focus('#table-find');
    await page.keyboard.press('Tab');
    await page.keyboard.press('Home');
    await page.keyboard.press('ArrowRight');
    await page.keyboard.press('ArrowDown');
    assert.equal(await page.evaluate(() => document.activeElement.dataset.cell), '10');
  } finally {
    await page.context().close();
  }
});

test('the boxes scroll together, each line of the result beside the line it came from', async () => {
  const page = await openPage({ width: 1100, height: 800 });
  try {
    await decode(page, LINES.slice(0, 60).map((l) => l.slice(0, 12)).join('\n'));
    const style = await page.$$eval('#input, #output', (es) => es.map((e) => {
      const s = getComputedStyle(e);
      return [s.fontSize, s.lineHeight, s.paddingTop, s.borderTopWidth, e.getBoundingClientRect().top];
    }));
    assert.deepEqual(style[0], style[1]);
    await page.$eval('#input', (e) => { e.scrollTop = 240; });
    await page.waitForFunction(() => document.getElementById('output').scrollTop === 240);
  } finally {
    await page.context().close();
  }
});

test('a large result: selected and copied by keyboard and mouse as shown, Ctrl+A its text alone', async () => {
  const page = await openPage({ width: 1100, height: 800 });
  try {
    await decode(page, LARGE);
    assert.equal(await page.isVisible('#output-view'), true);
    assert.equal(await page.isHidden('#output'), true);
    // The long line takes two rows or more in the box.
    const rowsOfLine = await page.evaluate(() => {
      const view = document.getElementById('output-view');
      return Math.round(view.scrollHeight / parseFloat(getComputedStyle(view.querySelector('.result-rows')).lineHeight));
    });
    assert.ok(rowsOfLine > 201, `${rowsOfLine} rows`);

    // Ctrl+A in the box: all its text, and nothing of the page.
    await page.click('#output-view');
    await page.keyboard.press('Control+a');
    assert.equal(await page.evaluate(() => document.getSelection().toString()), '');
    assert.equal(await copyKeys(page), LARGE);

    // One character, by keyboard; the character view follows the caret.
    await page.keyboard.press('Control+Home');
    await page.keyboard.press('ArrowRight');
    assert.deepEqual(await facts(page), ['0']);  // the character after the caret: 行|0
    await page.keyboard.press('Shift+ArrowRight');
    assert.equal(await copyKeys(page), '0');

    // The line of 200 characters: down to its start (the caret scrolls the rows into view),
    // then over its rows to the next line's start; it copies as one line.
    await page.keyboard.press('Control+Home');
    await pressUntil(page, 'ArrowDown', async () => (await facts(page))[0] === 'あ');
    const caretAtLine = (start) => page.evaluate((start) => {
      const caret = document.querySelector('#output-rows .caret');
      return caret !== null && caret.previousSibling === null && caret.parentElement.textContent.startsWith(start);
    }, start);
    assert.equal(await caretAtLine('あいう'), true);
    const presses = await pressUntil(page, 'Shift+ArrowDown', () => caretAtLine('行101 '));
    assert.ok(presses >= 2, 'the line takes more than one row');
    assert.equal(await copyKeys(page), LINES[100] + '\n');
    // On to the end of the next line's first row.
    await page.keyboard.press('Shift+End');
    const firstRow = await page.$eval('#output-rows .caret', (c) => c.parentElement.textContent);
    assert.ok(firstRow.length > 0 && LINES[101].startsWith(firstRow), firstRow);
    assert.equal(await copyKeys(page), LINES[100] + '\n' + firstRow);

    // By mouse: from the first character of the top row to the start of the third line.
    await page.$eval('#output-view', (v) => { v.scrollTop = 0; });
    await page.waitForTimeout(50);
    const place = (row, character) => page.$eval(`#output-rows [data-row="${row}"]`, (r, character) => {
      const walker = document.createTreeWalker(r, NodeFilter.SHOW_TEXT);
      const node = walker.nextNode();
      const range = document.createRange();
      range.setStart(node, character);
      range.setEnd(node, character + 1);
      const b = range.getBoundingClientRect();
      return { left: b.left, x: b.left + b.width / 2, y: b.top + b.height / 2 };
    }, character);
    const line2 = await page.evaluate(() => [...document.querySelectorAll('#output-rows [data-row]')]
      .find((r) => r.textContent.startsWith('行2 ')).dataset.row);
    const from = await place(0, 0), to = await place(line2, 0);
    await page.mouse.move(from.left + 1, from.y);
    await page.mouse.down();
    await page.mouse.move(to.left + 1, to.y, { steps: 8 });
    await page.mouse.up();
    assert.equal(await copyKeys(page), LINES[0] + '\n' + LINES[1] + '\n');
    // The browser's own copy command, as its menu gives it, copies the same.
    await page.evaluate(() => navigator.clipboard.writeText('-'));
    await page.evaluate(() => document.execCommand('copy'));
    assert.equal(await clipboard(page), LINES[0] + '\n' + LINES[1] + '\n');
    // A click puts the caret: nothing is selected, and Ctrl+C copies nothing.
    await page.mouse.click(to.left + 1, to.y);
    assert.equal(await copyKeys(page), '-');

    // The mouse over a character of the top row shows that character.
    for (const [character, shown] of [[0, '行'], [3, 'か'], [5, 'く']]) {
      const at = await place(0, character);
      await page.mouse.move(at.x, at.y);
      assert.deepEqual(await facts(page), [shown]);
    }

    // The copy button, app.resultText and swap take the whole text.
    await page.click('#copy');
    await page.waitForFunction(() => document.getElementById('copied').textContent !== '');
    assert.equal(await clipboard(page), LARGE);
    await page.check('input[name=direction][value=decode]');
    await page.click('#swap');
    assert.equal(await page.inputValue('#input'), LARGE);
  } finally {
    await page.context().close();
  }
});

test('a small result: the text area, selected and copied by hand, Ctrl+A its text alone, a caret by keyboard', async () => {
  const page = await openPage({ width: 1100, height: 800 });
  try {
    const lines = [LINES[0], LINES[100], '漢字'];
    await decode(page, lines.join('\n'));
    assert.equal(await page.isVisible('#output'), true);
    assert.equal(await page.isHidden('#output-view'), true);
    await page.click('#output');
    await page.keyboard.press('Control+a');
    assert.deepEqual(await page.$eval('#output', (e) => [e.selectionStart, e.selectionEnd, e.value.length]),
                     [0, lines.join('\n').length, lines.join('\n').length]);
    assert.equal(await copyKeys(page), lines.join('\n'));
    // The long line, wrapped in the box, selected from its start to the next line's start by
    // Shift+Down: one line, no break where it wraps.
    const caret = () => page.$eval('#output', (e) => e.selectionEnd);
    await page.keyboard.press('Control+Home');
    await pressUntil(page, 'ArrowDown', async () => await caret() >= lines[0].length + 1, 20);
    assert.equal(await caret(), lines[0].length + 1);
    assert.equal((await facts(page))[0], 'あ');
    const next = lines[0].length + 1 + lines[1].length + 1;
    const presses = await pressUntil(page, 'Shift+ArrowDown', async () => await caret() >= next, 20);
    assert.ok(presses >= 2, 'the line wraps');
    assert.equal(await copyKeys(page), lines[1] + '\n');
    // A caret moved by keyboard: the character view shows the character after it.
    await page.keyboard.press('Control+End');
    await page.keyboard.press('ArrowLeft');
    await page.keyboard.press('ArrowLeft');
    assert.deepEqual(await facts(page), ['漢']);
    await page.keyboard.press('Shift+ArrowRight');
    assert.equal(await copyKeys(page), '漢');
    // Nothing typed, deleted, cut or pasted changes it.
    for (const keys of ['x', 'Backspace', 'Delete', 'Enter', 'Control+x', 'Control+v']) await page.keyboard.press(keys);
    await page.keyboard.insertText('字');
    assert.equal(await page.inputValue('#output'), lines.join('\n'));
    assert.equal(await page.evaluate(() => quillamor.resultText()), lines.join('\n'));
  } finally {
    await page.context().close();
  }
});
